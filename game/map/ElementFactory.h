#pragma once
// CElementFactory: the table of the element classes built from saved
// records, keyed by the record's type code (its four tag characters as a
// little-endian integer, "HOUS" 0x53554F48). Each element kind registers its
// maker for its code; CMapElement::Create looks the code up. Only the
// seventeen element codes take a maker; any other code builds nothing.

#include <cstdint>
#include <memory>

class CMapElementEntity;

namespace game {

class CGameMap;
class CMapElement;

// What a maker is given beside the record and the map.
struct SElementMakeContext {
    // Whether the player has not yet recorded the exploration minigame
    // (id 1193); creatures take it as their third argument.
    bool explorationNotRecorded = true;
};

using ElementMaker = std::unique_ptr<CMapElement> (*)(const CMapElementEntity& record, CGameMap* map,
                                                      const SElementMakeContext& context);

class CElementFactory {
public:
    static constexpr int kCodeCount = 17;
    // The element codes, in ascending order.
    static const std::uint32_t kCodes[kCodeCount];

    static bool IsElementCode(std::uint32_t code);
    // False for a code that is not an element code or already has a maker.
    static bool Register(std::uint32_t code, ElementMaker maker);
    // Null when the code has no maker.
    static ElementMaker Find(std::uint32_t code);
    // Forgets every maker.
    static void ResetForTests();
};

}  // namespace game
