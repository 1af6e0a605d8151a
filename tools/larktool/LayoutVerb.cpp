/*
 * Converts window layouts between a JSON description and the game's binary records, as the layout
 * command of larktool. A record is a row of 16-bit words: a header with type, id, position and
 * parameter count, then parameters whose meaning depends on the type. The table in Types drives
 * both directions, so LayoutFromJson and LayoutToJson agree on which word a member names. A build
 * goes from ReadJsonFile through an optional ApplyLayoutPatch to BuildLayoutBytes, and writes the
 * file last; a dump reads records and prints them. Words without a named member travel in a
 * "words" object.
 */
#include "tools/larktool/LayoutVerb.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kLayoutUsage =
    "    build SPEC.json OUT.layers [--untinted] [--patch PATCH.json]\n"
    "                                 write a window layout (--untinted: framed boxes\n"
    "                                 drawn in their frame's own colours, not tinted;\n"
    "                                 --patch: parameters set over elements by index,\n"
    "                                 a null removing one)\n"
    "    dump FILE.layers             print a window layout as JSON";

namespace {

using game::LayoutRecord;

// Says how a member is spelt in JSON and stored in the record; ReadField and LayoutToJson both
// switch on it. LayoutToJson prints a kind without a case as a plain number, but ReadField would
// store 0 for it, so a new kind needs a case there.
enum class Kind { Int, Bool, Ref, Anchor, Stretch, VAlign, HAlign, Colour, Animation };

struct Field {
    const char* name;
    Kind kind;
    // Index from the start of the whole record, header included. For a colour it repeats words[0],
    // which LayoutToJson relies on when it marks words as covered.
    int word;
    // Stored when the member is missing or null; a colour packs its default as 0xAARRGGBB.
    int fallback;
    int words[4];  // a colour's alpha, red, green, blue words
};

struct TypeInfo {
    const char* name;
    std::vector<Field> fields;
};

// The game's slot of the interface's frames (ui/ui_faces.bsprite).
constexpr int kFacesSlot = 95;

// An entry's position is the type number stored in the record: sprite is 0, text 1, frame 6.
// Reordering entries would change the meaning of existing files. The list is built once and lives
// on, so pointers into it stay valid. Field words must lie below LayoutMinimumWords of their type,
// because records are created at that length and indexed without a check.
const std::vector<TypeInfo>& Types() {
    static const std::vector<TypeInfo> types = {
        {"sprite",
         {{"slot", Kind::Int, 5, 0, {}},
          {"frame", Kind::Int, 6, 0, {}},
          {"animation", Kind::Animation, 7, -1, {}},
          {"visible", Kind::Bool, 8, 1, {}},
          {"option", Kind::Int, 9, 0, {}},
          {"clip", Kind::Ref, 12, 0, {}},
          {"alpha", Kind::Int, 13, 255, {}},
          {"anchor", Kind::Anchor, 14, 0, {}}}},
        {"text",
         {{"width", Kind::Int, 5, 0, {}},
          {"height", Kind::Int, 6, 0, {}},
          {"vAlign", Kind::VAlign, 7, 0, {}},
          {"hAlign", Kind::HAlign, 8, 0, {}},
          {"font", Kind::Int, 9, 0, {}},
          {"resetColour", Kind::Bool, 11, 0, {}},
          {"lineVAlign", Kind::VAlign, 17, 0, {}},
          {"lineHAlign", Kind::HAlign, 18, 0, {}},
          {"colour", Kind::Colour, 19, static_cast<int>(0xFFFFFFFFu), {19, 25, 26, 27}},
          {"anchor", Kind::Anchor, 23, 0, {}},
          {"stretch", Kind::Stretch, 24, 0, {}},
          {"colour2", Kind::Colour, 28, 0, {28, 29, 30, 31}},
          {"size", Kind::Int, 32, 1000, {}},
          {"wrap", Kind::Bool, 33, 0, {}},
          {"shrink", Kind::Bool, 34, 0, {}}}},
        {"box",
         {{"width", Kind::Int, 5, 0, {}},
          {"height", Kind::Int, 6, 0, {}},
          {"anchor", Kind::Anchor, 7, 0, {}},
          {"stretch", Kind::Stretch, 8, 0, {}}}},
        {"colour",
         {{"width", Kind::Int, 5, 0, {}},
          {"height", Kind::Int, 6, 0, {}},
          {"colour", Kind::Colour, 7, static_cast<int>(0xFFFFFFFFu), {7, 8, 9, 10}},
          {"visible", Kind::Bool, 11, 1, {}},
          {"anchor", Kind::Anchor, 13, 0, {}},
          {"stretch", Kind::Stretch, 14, 0, {}}}},
        {"nested", {{"layout", Kind::Int, 5, 0, {}}, {"visible", Kind::Bool, 6, 1, {}}}},
        {"zone",
         {{"width", Kind::Int, 5, 0, {}},
          {"height", Kind::Int, 6, 0, {}},
          {"silent", Kind::Bool, 7, 0, {}},
          {"anchor", Kind::Anchor, 8, 0, {}},
          {"enabled", Kind::Int, 9, 1, {}},
          {"resettable", Kind::Bool, 10, 0, {}},
          {"normal", Kind::Ref, 11, 0, {}},
          {"pressed", Kind::Ref, 12, 0, {}},
          {"stretch", Kind::Stretch, 13, 0, {}}}},
        // A colour box's words, its colour the stand-in where the sprite is
        // missing, then a sprite frame drawn over the box in nine pieces and
        // another (an icon, none when negative) at its left.
        {"frame",
         {{"width", Kind::Int, 5, 0, {}},
          {"height", Kind::Int, 6, 0, {}},
          {"colour", Kind::Colour, 7, static_cast<int>(0xFFFFFFFFu), {7, 8, 9, 10}},
          {"visible", Kind::Bool, 11, 1, {}},
          {"slot", Kind::Int, 12, kFacesSlot, {}},
          {"anchor", Kind::Anchor, 13, 0, {}},
          {"stretch", Kind::Stretch, 14, 0, {}},
          {"frame", Kind::Int, 15, 0, {}},
          {"border", Kind::Int, 16, 0, {}},
          {"icon", Kind::Int, 17, -1, {}}}},
    };
    return types;
}

// A name's position is the number stored. The anchors form a 3 by 3 grid read row by row, so
// "centre" is 4 and "bottomRight" is 8.
const char* const kAnchors[9] = {"topLeft", "top",        "topRight", "left",       "centre",
                                 "right",   "bottomLeft", "bottom",   "bottomRight"};
const char* const kVAligns[3] = {"top", "middle", "bottom"};
const char* const kHAligns[3] = {"left", "centre", "right"};
// Horizontal stretch bits 1, 2, 3 and vertical 4, 8, 12: the edge kept.
const char* const kHStretch[4] = {"none", "right", "left", "centre"};
const char* const kVStretch[4] = {"none", "bottom", "top", "middle"};
const char* const kPlays[3] = {"loop", "once", "onceHide"};

// The value must be a string, since asString throws on an array or object; callers test isString
// first. Without a match, out keeps its value.
bool NameIndex(const Json::Value& v, const char* const* names, int count, int& out) {
    for (int i = 0; i < count; ++i) {
        if (v.asString() == names[i]) {
            out = i;
            return true;
        }
    }
    return false;
}

// Accepts what fits one 16-bit word, so the narrowing casts made later lose nothing.
bool Word(const Json::Value& v, int& out) {
    if (!IntIn(v, INT16_MIN, INT16_MAX)) return false;
    out = v.asInt();
    return true;
}

// Gives "#AARRGGBB" as one number, 0xAARRGGBB. Shorter forms such as "#RRGGBB" fail the length
// test, and the test of end refuses text where strtoul stopped early, such as "#FF00ZZ00".
bool ParseColour(const Json::Value& v, std::uint32_t& out) {
    if (!v.isString()) return false;
    const std::string text = v.asString();
    if (text.size() != 9 || text[0] != '#') return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (end != text.c_str() + text.size()) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// Checks one member and stores it in the record. The kinds that fill a single word leave their
// result in value for the shared store at the end; a colour writes its four words itself and
// returns early.
bool ReadField(const Field& field, const Json::Value& v, const std::map<std::string, int>& ids,
               LayoutRecord& r, const std::string& path, std::string& error) {
    const std::string where = Member(path, field.name);
    int value = 0;
    switch (field.kind) {
        case Kind::Int:
            if (!Word(v, value)) return Fail(error, where, "expected an integer from -32768 to 32767");
            break;
        case Kind::Bool:
            if (!v.isBool()) return Fail(error, where, "expected true or false");
            value = v.asBool() ? 1 : 0;
            break;
        case Kind::Ref:
            if (v.isString()) {
                auto it = ids.find(v.asString());
                if (it == ids.end()) return Fail(error, where, "no element with an id has that name");
                value = it->second;
            } else if (!Word(v, value)) {
                return Fail(error, where, "expected an element name or id");
            }
            break;
        case Kind::Anchor:
            if (!(v.isString() && NameIndex(v, kAnchors, 9, value)) && !Word(v, value))
                return Fail(error, where, "expected an anchor name or number");
            break;
        case Kind::VAlign:
        case Kind::HAlign:
            if (!(v.isString() && NameIndex(v, field.kind == Kind::VAlign ? kVAligns : kHAligns, 3, value)) &&
                !Word(v, value)) {
                return Fail(error, where, "expected an alignment name or number");
            }
            break;
        case Kind::Stretch: {
            if (Word(v, value)) break;
            if (!v.isObject()) return Fail(error, where, "expected {\"h\": ..., \"v\": ...} or a number");
            if (!CheckMembers(v, where, {"h", "v"}, error)) return false;
            int h = 0, vert = 0;
            if (!v["h"].isNull() && !(v["h"].isString() && NameIndex(v["h"], kHStretch, 4, h)))
                return Fail(error, Member(where, "h"), "expected none, right, left or centre");
            if (!v["v"].isNull() && !(v["v"].isString() && NameIndex(v["v"], kVStretch, 4, vert)))
                return Fail(error, Member(where, "v"), "expected none, bottom, top or middle");
            // The horizontal choice takes the low two bits and the vertical one the next two.
            // "left" is 2 and "top" is 2, so together they store 2 | (2 << 2) = 10. A missing axis
            // stays 0, "none".
            value = h | (vert << 2);
            break;
        }
        case Kind::Colour: {
            std::uint32_t argb = 0;
            if (!ParseColour(v, argb)) return Fail(error, where, "expected a colour \"#AARRGGBB\"");
            // Takes the bytes from the top down: "#80FF2000" stores 128, 255, 32 and 0 as alpha,
            // red, green and blue. The words need not be adjacent; a text's colour has alpha in
            // word 19 and the rest in 25 to 27.
            for (int i = 0; i < 4; ++i)
                r[field.words[i]] = static_cast<std::int16_t>((argb >> (24 - 8 * i)) & 0xFF);
            return true;
        }
        case Kind::Animation:
            if (!Word(v, value)) return Fail(error, where, "expected an animation number (negative: none)");
            break;
    }
    r[field.word] = static_cast<std::int16_t>(value);
    return true;
}

void SetDefault(const Field& field, LayoutRecord& r) {
    if (field.kind == Kind::Colour) {
        const auto argb = static_cast<std::uint32_t>(field.fallback);
        for (int i = 0; i < 4; ++i)
            r[field.words[i]] = static_cast<std::int16_t>((argb >> (24 - 8 * i)) & 0xFF);
    } else {
        r[field.word] = static_cast<std::int16_t>(field.fallback);
    }
}

// A name yields its position in Types, while a number is passed on as it stands. An element can so
// have a numeric type outside the table, with its parameters given through "words".
int TypeOf(const Json::Value& type) {
    const std::vector<TypeInfo>& types = Types();
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (type.isString() && type.asString() == types[i].name) return static_cast<int>(i);
    }
    return type.isInt() ? type.asInt() : -1000;
}

}  // namespace

bool LayoutFromJson(const Json::Value& json, std::vector<LayoutRecord>& records, std::string& error) {
    records.clear();
    if (!CheckMembers(json, "", {"elements"}, error)) return false;
    const Json::Value& list = json["elements"];
    if (!list.isArray()) return Fail(error, "elements", "expected an array");
    // Names of elements with an id, for references.
    std::map<std::string, int> ids;
    // This needs its own pass so that a reference can name an element further down. emplace keeps
    // the first of two elements with the same name, and an element without an id from 1 to 32767
    // cannot be referred to by name. Entries that are not objects are passed over here and
    // reported by the second pass.
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& e = list[i];
        if (e.isObject() && e["name"].isString() && IntIn(e["id"], 1, INT16_MAX))
            ids.emplace(e["name"].asString(), e["id"].asInt());
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& e = list[i];
        std::string path = "elements[" + std::to_string(i) + "]";
        if (!e.isObject()) return Fail(error, path, "expected an object");
        if (e["name"].isString()) path += " (" + e["name"].asString() + ")";
        const int type = TypeOf(e["type"]);
        if (type < INT16_MIN || type > INT16_MAX)
            return Fail(error, Member(path, "type"),
                        "expected sprite, text, box, colour, nested, zone, frame or a number");
        const std::vector<Field>* fields =
            type >= 0 && type < static_cast<int>(Types().size()) ? &Types()[type].fields : nullptr;
        // The type's own members are added to the common ones, so a member that belongs to another
        // type is an error instead of being silently lost. "play" passes here for any type and is
        // refused further down unless the element is a sprite.
        std::vector<std::string> allowedNames = {"name", "type", "id", "x", "y", "play", "words"};
        if (fields != nullptr) {
            for (const Field& f : *fields) allowedNames.push_back(f.name);
        }
        for (const std::string& member : e.getMemberNames()) {
            bool known = false;
            for (const std::string& a : allowedNames) known = known || a == member;
            if (!known) return Fail(error, Member(path, member.c_str()), "unknown member for this type");
        }
        // Starts at the type's minimum length, filled with zeros, so a word that nothing below
        // sets is written as 0.
        LayoutRecord r(static_cast<std::size_t>(game::LayoutMinimumWords(type)), 0);
        r[game::kLayoutWordType] = static_cast<std::int16_t>(type);
        // The key's first letter picks the header word, so a key added here must extend that
        // choice too. Missing ones are stored as 0.
        for (const char* key : {"id", "x", "y"}) {
            int value = 0;
            if (!e[key].isNull() && !Word(e[key], value))
                return Fail(error, Member(path, key), "expected an integer from -32768 to 32767");
            r[key[0] == 'i'   ? game::kLayoutWordId
              : key[0] == 'x' ? game::kLayoutWordX
                              : game::kLayoutWordY] = static_cast<std::int16_t>(value);
        }
        if (fields != nullptr) {
            for (const Field& f : *fields) {
                if (e[f.name].isNull()) {
                    SetDefault(f, r);
                } else if (!ReadField(f, e[f.name], ids, r, path, error)) {
                    return false;
                }
            }
        }
        if (!e["play"].isNull()) {
            int play = 0;
            if (type != game::kLayoutSprite || !e["play"].isString() ||
                !NameIndex(e["play"], kPlays, 3, play))
                return Fail(error, Member(path, "play"), "expected loop, once or onceHide on a sprite");
            // Word 7 is the sprite's animation, which the field loop must have stored before the
            // play bits are added. Animation 3 with "once" becomes 3 | 0x200 = 515; "loop" adds
            // nothing. A negative number means no animation and is left alone.
            if (r[7] >= 0)
                r[7] = static_cast<std::int16_t>(r[7] | (play == 1 ? 0x200 : play == 2 ? 0x400 : 0));
        }
        // Applied after the named members, so a raw word wins over a member that sets the same
        // one. Keys count from the start of the record, but header words are refused.
        const Json::Value& words = e["words"];
        if (!words.isNull()) {
            if (!words.isObject()) return Fail(error, Member(path, "words"), "expected {\"<word>\": value}");
            for (const std::string& key : words.getMemberNames()) {
                char* end = nullptr;
                const long index = std::strtol(key.c_str(), &end, 10);
                int value = 0;
                // The upper limit keeps the parameter count within 16 bits: the largest index
                // allowed makes a record of exactly 32767 parameters.
                if (key.empty() || *end != '\0' || index < game::kLayoutHeaderWords ||
                    index >= game::kLayoutHeaderWords + INT16_MAX)
                    return Fail(error, Member(Member(path, "words"), key.c_str()),
                                "expected a parameter word number");
                if (!Word(words[key], value))
                    return Fail(error, Member(Member(path, "words"), key.c_str()),
                                "expected an integer from -32768 to 32767");
                // The gap up to the new index is filled with zeros: key "12" on a record of 10
                // words makes it 13 long.
                if (static_cast<std::size_t>(index) >= r.size())
                    r.resize(static_cast<std::size_t>(index) + 1, 0);
                r[static_cast<std::size_t>(index)] = static_cast<std::int16_t>(value);
            }
        }
        // Has to wait until here, as "words" may have lengthened the record. The header is not
        // counted.
        r[game::kLayoutWordCount] = static_cast<std::int16_t>(r.size() - game::kLayoutHeaderWords);
        records.push_back(std::move(r));
    }
    return true;
}

// Turns records into a description of the form LayoutFromJson reads. Each record must hold at
// least its type's minimum words, as fields are read without a bounds check. Names are made from
// the position because a record holds none, and references are printed as plain ids.
Json::Value LayoutToJson(const std::vector<LayoutRecord>& records) {
    Json::Value json(Json::objectValue);
    json["elements"] = Json::Value(Json::arrayValue);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const LayoutRecord& r = records[i];
        const int type = r[game::kLayoutWordType];
        const bool known = type >= 0 && type < static_cast<int>(Types().size());
        Json::Value e(Json::objectValue);
        e["name"] = "element" + std::to_string(i);
        e["type"] = known ? Json::Value(Types()[type].name) : Json::Value(type);
        e["id"] = r[game::kLayoutWordId];
        e["x"] = r[game::kLayoutWordX];
        e["y"] = r[game::kLayoutWordY];
        // Marks the words that the header or a named member already describes; what stays unmarked
        // can go out under "words".
        std::vector<bool> covered(r.size(), false);
        for (int w = 0; w < game::kLayoutHeaderWords; ++w) covered[w] = true;
        if (known) {
            for (const Field& f : Types()[type].fields) {
                const int v = r[f.word];
                covered[f.word] = true;
                switch (f.kind) {
                    case Kind::Bool:
                        // A flag word other than 0 or 1 has no true-or-false form. It is unmarked
                        // again and printed as a number under "words", which a build applies over
                        // the member's default.
                        if (v == 0 || v == 1)
                            e[f.name] = v == 1;
                        else
                            covered[f.word] = false;
                        break;
                    case Kind::Anchor:
                        e[f.name] = v >= 0 && v < 9 ? Json::Value(kAnchors[v]) : Json::Value(v);
                        break;
                    case Kind::VAlign:
                    case Kind::HAlign:
                        e[f.name] = v >= 0 && v < 3
                                        ? Json::Value((f.kind == Kind::VAlign ? kVAligns : kHAligns)[v])
                                        : Json::Value(v);
                        break;
                    case Kind::Stretch:
                        // The reverse of ReadField's packing: for 10, 10 & 3 = 2 is "left" and 10
                        // >> 2 = 2 is "top". Other values have no pair of names and stay numbers.
                        if (v >= 0 && v < 16) {
                            Json::Value s(Json::objectValue);
                            s["h"] = kHStretch[v & 3];
                            s["v"] = kVStretch[v >> 2];
                            e[f.name] = s;
                        } else {
                            e[f.name] = v;
                        }
                        break;
                    case Kind::Colour: {
                        std::uint32_t argb = 0;
                        bool bytes = true;
                        // Shifts the words in from alpha to blue, so 255, 18, 52 and 86 become
                        // "#FF123456". The mask keeps a word outside 0 to 255 from spilling into
                        // its neighbours while the flag records that it was seen.
                        for (int k = 0; k < 4; ++k) {
                            const int c = r[f.words[k]];
                            bytes = bytes && c >= 0 && c <= 255;
                            argb = (argb << 8) | static_cast<std::uint32_t>(c & 0xFF);
                        }
                        if (bytes) {
                            char text[16];
                            std::snprintf(text, sizeof(text), "#%08X", argb);
                            e[f.name] = text;
                            for (int k = 0; k < 4; ++k) covered[f.words[k]] = true;
                        } else {
                            covered[f.word] = false;
                        }
                        break;
                    }
                    case Kind::Animation:
                        // Splits the play bits from the number: 515 is 0x203, printed as animation
                        // 3 with play "once". When both bits are set no play name fits, so the
                        // number is printed whole, as is a negative one.
                        if (v >= 0 && (v & 0x600) != 0x600) {
                            e[f.name] = v & ~0x600;
                            e["play"] = kPlays[(v & 0x200) ? 1 : (v & 0x400) ? 2 : 0];
                        } else {
                            e[f.name] = v;
                        }
                        break;
                    default:
                        e[f.name] = v;
                        break;
                }
            }
        }
        Json::Value words(Json::objectValue);
        for (std::size_t w = 0; w < r.size(); ++w) {
            // Unmarked zeros are left out, except for the last word of a record longer than its
            // type's minimum. That one keeps the length: with a minimum of 15, a record of 18
            // words ending in 0 still prints key "17", and a build grows back to 18.
            const bool last =
                w + 1 == r.size() && r.size() > static_cast<std::size_t>(game::LayoutMinimumWords(type));
            if (!covered[w] && (r[w] != 0 || last)) words[std::to_string(w)] = r[w];
        }
        if (!words.empty()) e["words"] = words;
        json["elements"].append(e);
    }
    return json;
}

bool BuildLayoutBytes(const Json::Value& json, std::vector<std::uint8_t>& bytes, std::string& error,
                      bool untinted) {
    std::vector<LayoutRecord> records;
    if (!LayoutFromJson(json, records, error)) return false;
    if (untinted) {
        // The play set's frames keep their own colours: white tints, the alpha kept.
        for (LayoutRecord& r : records) {
            if (r[game::kLayoutWordType] != game::kLayoutFrame) continue;
            // These are the red, green and blue words of the "frame" entry in Types, so the two
            // must change together. As this runs on finished records, it also overrides colours
            // set through "words".
            for (int word : {8, 9, 10}) r[static_cast<std::size_t>(word)] = 0xFF;
        }
    }
    if (!game::WriteLayoutRecords(records, bytes)) {
        error = "a record does not fit the format";
        return false;
    }
    return true;
}

// Lays the patch's members over elements picked by position: {"elements": {"2": {"x": 10}}} sets x
// on the third element. A member is replaced whole, so a patch's "words" object takes the place of
// the old one instead of merging with it. Member names are not checked here; LayoutFromJson does
// that in the build that follows.
bool ApplyLayoutPatch(Json::Value& json, const Json::Value& patch, std::string& error) {
    // Asked in this order: jsoncpp throws on a member of what is not an object.
    if (!patch.isObject() || !patch["elements"].isObject() || !json.isObject() ||
        !json["elements"].isArray()) {
        error = "a patch is {\"elements\": {\"INDEX\": {parameters}}}";
        return false;
    }
    const Json::Value& changes = patch["elements"];
    // The changes go into a copy, so a patch refused halfway leaves json as it was.
    Json::Value patched = json;
    Json::Value& elements = patched["elements"];
    for (const std::string& key : changes.getMemberNames()) {
        char* end = nullptr;
        const long index = std::strtol(key.c_str(), &end, 10);
        if (key.empty() || end == nullptr || *end != 0 || index < 0 ||
            index >= static_cast<long>(elements.size()) || !changes[key].isObject()) {
            error = "the patch's element \"" + key + "\" is not an element of the layout";
            return false;
        }
        Json::Value& element = elements[static_cast<Json::ArrayIndex>(index)];
        // A null removes the parameter, so an element can change its kind.
        for (const std::string& name : changes[key].getMemberNames()) {
            // Storing the null would not do, because LayoutFromJson checks member names whatever
            // their value: a leftover "frame" would be refused once the type is "box".
            if (changes[key][name].isNull())
                element.removeMember(name);
            else
                element[name] = changes[key][name];
        }
    }
    json = patched;
    return true;
}

// Returns 0 on success, 1 when a file or its contents fail, and 2 with the usage text when the
// arguments do not fit.
int RunLayout(const std::vector<std::string>& args) {
    std::string error;
    bool untinted = false;
    std::string patchPath;
    // Stays true while the arguments can still be a build with valid options. It is false for
    // fewer than three, so the test for "build" does not touch args[0] of an empty list.
    bool options = args.size() >= 3;
    for (std::size_t i = 3; i < args.size() && options; ++i) {
        if (args[i] == "--untinted") {
            untinted = true;
        } else if (args[i] == "--patch" && i + 1 < args.size()) {
            patchPath = args[++i];
        } else {
            options = false;
        }
    }
    if (options && args[0] == "build") {
        Json::Value spec;
        Json::Value patch;
        std::vector<std::uint8_t> bytes;
        // The steps run from left to right and stop at the first failure, whose message is then in
        // error. The output is opened after this, so a bad description or patch leaves an existing
        // file untouched.
        if (!ReadJsonFile(args[1], spec, error) ||
            (!patchPath.empty() &&
             (!ReadJsonFile(patchPath, patch, error) || !ApplyLayoutPatch(spec, patch, error))) ||
            !BuildLayoutBytes(spec, bytes, error, untinted)) {
            std::fprintf(stderr, "larktool layout build: %s\n", OneLine(error).c_str());
            return 1;
        }
        if (!WriteFileBytes(args[2], bytes.data(), bytes.size())) {
            std::fprintf(stderr, "larktool layout build: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        std::vector<LayoutRecord> records;
        if (!ReadFileBytes(args[1], bytes)) {
            std::fprintf(stderr, "larktool layout dump: cannot read %s\n", args[1].c_str());
            return 1;
        }
        if (!game::ReadLayoutRecords(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                     records, error)) {
            std::fprintf(stderr, "larktool layout dump: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        std::fputs(WriteJson(LayoutToJson(records)).c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: larktool layout\n%s\n", kLayoutUsage);
    return 2;
}

}  // namespace larktool
