#pragma once
// Named, typed settings and counters. Persistent properties (flag bit 0) are
// written as text to "properties.bin" in base folder 1 whenever one changes,
// one line per property: name, type name, flags without bit 0, value.

#include <cstdint>
#include <map>
#include <string>

namespace ovf {

class PropertyMap {
public:
    enum Type : std::uint32_t {
        kAny = 0,
        kInt32 = 1,
        kInt64 = 2,
        kFloat = 3,
        kBool = 4,
        kString = 5,
        kInvalid = 6
    };
    enum Flags : std::uint32_t { kPersistent = 0x1 };
    enum Result { kFound = 0, kOtherType = 1, kNotFound = 2 };

    static constexpr const char* kFileName = "properties.bin";

    struct Value {
        std::uint32_t flags = 0;
        std::uint32_t type = kInvalid;
        union Data {
            std::int32_t int32;
            std::int64_t int64;
            float real;
            bool boolean;
        } data = {.int64 = 0};
        std::string text;

        static Value Int32(std::int32_t value);
        static Value Int64(std::int64_t value);
        static Value Float(float value);
        static Value Bool(bool value);
        static Value String(const std::string& value);
    };

    struct Lookup {
        int result = kNotFound;
        Value value;
    };

    // The process-wide instance (null until one is set); not owned.
    static PropertyMap* GetInstance();
    static void SetInstance(PropertyMap* instance);

    PropertyMap();

    // Stores the value. A new name takes the given flags; an existing one
    // keeps its stored flags. Persistent properties are saved. False (nothing
    // stored) for an empty name, a name with white space, or a text value with
    // a line break: the file could not give them back.
    bool SetProperty(const std::string& name, const Value& value, std::uint32_t flags);
    // Type kAny accepts every type.
    Lookup GetProperty(const std::string& name, std::uint32_t type) const;
    int GetIntProperty(const std::string& name, int defaultValue) const;
    bool SetIntProperty(const std::string& name, int value, std::uint32_t flags);

    // Writes every persistent property when saving is switched on; false when
    // the file did not open (the properties in memory stay as set).
    bool Save();
    // Reads "properties.bin" back; its properties are persistent. Lines that
    // do not parse are skipped. False when the file did not open.
    bool Load();

    // The value as the file has it, optionally preceded by "(type) ".
    static std::string ValueToString(const Value& value, bool withTypePrefix);
    static const char* TypeName(std::uint32_t type);

    void SetVerbose(bool verbose) { m_verbose = verbose; }
    void SetSaveEnabled(bool save) { m_save = save; }
    std::size_t GetCount() const { return m_properties.size(); }

private:
    std::uint32_t m_reserved;
    std::map<std::string, Value> m_properties;
    bool m_verbose;
    bool m_save;
};

}  // namespace ovf
