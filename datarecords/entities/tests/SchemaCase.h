#pragma once
// One generated round-trip case per schema type (EntitySchemaCases.cpp): how
// to fill every member of a fresh entity through its accessors, how to check
// them, and the exact records of the fresh and the filled entity, encoded by
// the generator straight from the schema.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CEntity;

// Collects the names of the members whose check failed.
class CSchemaCaseReport {
public:
    void Expect(bool ok, const char* member) {
        if (!ok) Failed.push_back(member);
    }
    std::vector<std::string> Failed;
};

struct SSchemaCase {
    const char* Tag;
    uint32_t TagValue;
    void (*Fill)(CEntity& entity);
    void (*Check)(const CEntity& entity, CSchemaCaseReport& report);
    const uint8_t* Fresh;  // record of a fresh entity, head id 4
    size_t FreshSize;
    const uint8_t* Filled;  // record after Fill, head id 4
    size_t FilledSize;
};

extern const SSchemaCase kSchemaCases[];
extern const int kSchemaCaseCount;
