/*
 * Turns entities and their written records into short strings, so that a test can compare many
 * fields with one literal. One path reads bytes: DecodeFields steps over the header and walks the
 * body with a single reader, which ValueText advances by one value at a time, so the order of
 * reads is the order of the bytes. The other path reads live members through the type's field
 * table: FieldsText splits a list of names and asks FieldText for the value behind each. Both
 * paths share Number, which gives floating-point values one spelling.
 */
#include "datarecords/entities/tests/CatalogueTestSupport.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "datarecords/entities/EntityList.h"
#include "datarecords/entities/EntityTypeInfo.h"
#include "datarecords/entities/record/EntityFieldReader.h"
#include "datarecords/entities/record/EntityRecordHeader.h"

namespace {

std::string Number(double v) {
    char buf[64];
    // "%g" keeps six significant digits and drops trailing zeros: 2.5 gives "2.5", 1234567 gives
    // "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// One value of wire type `wire` as text; false when it does not read.
bool ValueText(CEntityFieldReader& reader, uint8_t wire, std::string& out) {
    switch (wire) {
        case 0: {
            int8_t v = 0;
            if (!reader.ReadByte(v)) return false;
            out = std::to_string(v);
            return true;
        }
        case 1: {
            int16_t v = 0;
            if (!reader.ReadShort(v)) return false;
            out = std::to_string(v);
            return true;
        }
        case 2: {
            int32_t v = 0;
            if (!reader.ReadInt(v)) return false;
            out = std::to_string(v);
            return true;
        }
        case 3: {
            float v = 0;
            if (!reader.ReadFloat(v)) return false;
            out = Number(v);
            return true;
        }
        case 4: {
            int64_t v = 0;
            if (!reader.ReadInt64(v)) return false;
            out = std::to_string(v);
            return true;
        }
        case 5:
            // The text goes out raw, without quotes, so an empty string leaves nothing after the
            // "=".
            return reader.ReadString(out);
        case 7: {
            // Skipping consumes the whole nested record, which leaves the reader at the next key;
            // the braces stay empty because nothing inside is decoded.
            if (!reader.SkipEntity()) return false;
            out = "{}";
            return true;
        }
        default:
            // Wire type 6 ends here too, so a list whose elements are lists counts as damaged.
            return false;
    }
}

}  // namespace

std::string DecodeFields(const Bytes& record) {
    // The header takes 13 bytes; this check must precede the subtraction below, which would
    // otherwise give a negative length.
    if (record.size() < 13) return "damaged";
    CRecordBufferInput in(record.data() + 13, static_cast<int>(record.size()) - 13);
    CEntityFieldReader reader(in);
    std::string text;
    while (!reader.AtEnd()) {
        uint8_t wire = 0;
        int index = 0;
        if (!reader.ReadFieldKey(wire, index)) return "damaged";
        std::string value;
        // List elements carry no keys of their own: the list header names one wire type, and
        // ValueText reads every element with it.
        if (wire == 6) {
            uint8_t elementWire = 0;
            uint32_t length = 0;
            int count = 0;
            if (!reader.ReadListHeader(elementWire, length, count)) return "damaged";
            value = "[";
            for (int i = 0; i < count; ++i) {
                std::string element;
                if (!ValueText(reader, elementWire, element)) return "damaged";
                // The comma depends on the position, not on the text so far, so two empty strings
                // still show as "[,]".
                value += (i == 0 ? "" : ",") + element;
            }
            reader.EndList();
            value += "]";
        } else if (!ValueText(reader, wire, value)) {
            return "damaged";
        }
        // An int of 9 at index 0 becomes "2/0=9".
        text += (text.empty() ? "" : " ") + std::to_string(wire) + "/" + std::to_string(index) + "=" + value;
    }
    return text;
}

std::string FieldText(CEntity& entity, const std::string& name) {
    const CEntityTypeInfo* info = entity.GetTypeInfo();
    if (info == nullptr) return "?";
    for (int i = 0; i < info->FieldCount; ++i) {
        const SEntityField& field = info->Fields[i];
        if (name != field.Name) continue;
        // The kind picks the C++ type the member is read as, so both must agree; a kind without a
        // case ends in "?".
        switch (field.Kind) {
            case EFieldKind::Byte:
                return std::to_string(FieldMember<int8_t>(entity, field));
            case EFieldKind::Short:
                return std::to_string(FieldMember<int16_t>(entity, field));
            case EFieldKind::Int:
                return std::to_string(FieldMember<int32_t>(entity, field));
            case EFieldKind::Float:
                return Number(FieldMember<float>(entity, field));
            case EFieldKind::Int64:
                return std::to_string(FieldMember<int64_t>(entity, field));
            case EFieldKind::Double:
                return Number(FieldMember<double>(entity, field));
            case EFieldKind::String:
                return FieldMember<std::string>(entity, field);
            case EFieldKind::IntList: {
                std::string out = "[";
                // A printed number is never empty, so a length above 1 means an element precedes.
                for (int32_t v : FieldMember<std::vector<int32_t>>(entity, field))
                    out += (out.size() > 1 ? "," : "") + std::to_string(v);
                return out + "]";
            }
            case EFieldKind::StringList: {
                std::string out = "[";
                // Strings can be empty, so the length of the output can't tell the first element
                // here.
                bool first = true;
                for (const std::string& s : FieldMember<std::vector<std::string>>(entity, field)) {
                    out += (first ? "" : ",") + s;
                    first = false;
                }
                return out + "]";
            }
            case EFieldKind::Entity: {
                // The entity keeps ownership; this pointer is just borrowed.
                CEntity* nested = FieldMember<std::unique_ptr<CEntity>>(entity, field).get();
                return nested != nullptr ? "{" + EntityTagText(nested->GetType()) + "}" : "null";
            }
            case EFieldKind::EntityList: {
                const CEntityListBase& list = FieldMember<CEntityListBase>(entity, field);
                std::string out = "[";
                for (size_t k = 0; k < list.size(); ++k)
                    out += (k == 0 ? "{" : ",{") + EntityTagText(list.EntityAt(k)->GetType()) + "}";
                return out + "]";
            }
        }
    }
    return "?";
}

std::string FieldsText(CEntity& entity, const std::string& names) {
    std::istringstream in(names);
    std::string name, out;
    while (in >> name) out += (out.empty() ? "" : " ") + name + "=" + FieldText(entity, name);
    return out;
}
