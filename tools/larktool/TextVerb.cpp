/*
 * Converts between the "#$#" text table format and a JSON list of key and text pairs, with
 * TextEntries as the form in the middle. A build goes from JSON through EntriesFromJson to
 * WriteTextTable, and a dump goes from bytes through ReadTextTable to EntriesToJson. The writer
 * depends on the reader: it parses its own output again and refuses entries that come back
 * changed. Entries stay in a vector throughout, so their order and repeated keys survive both
 * directions.
 */
#include "tools/larktool/TextVerb.h"

#include <cstdio>

#include "master_libs/Kesto/core/StringUtil.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kTextUsage =
    "    build SPEC.json OUT       write a text table (\"#$#\" file)\n"
    "    dump FILE                 print a text table as JSON";

namespace {

const std::string kSeparator = "#$#";

bool EntriesFromJson(const Json::Value& json, TextEntries& entries, std::string& error) {
    if (!CheckMembers(json, "", {"texts"}, error)) return false;
    const Json::Value& list = json["texts"];
    if (!list.isArray()) return Fail(error, "texts", "expected an array");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& e = list[i];
        // The index counts from 0, so a fault in the second entry is reported under "texts[1]".
        const std::string path = "texts[" + std::to_string(i) + "]";
        if (!CheckMembers(e, path, {"key", "text"}, error)) return false;
        if (!e["key"].isString() || e["key"].asString().empty())
            return Fail(error, Member(path, "key"), "expected a key");
        if (!e["text"].isString()) return Fail(error, Member(path, "text"), "expected a text");
        entries.emplace_back(e["key"].asString(), e["text"].asString());
    }
    return true;
}

Json::Value EntriesToJson(const TextEntries& entries) {
    Json::Value json(Json::objectValue);
    // Set as an array even before the first entry, so that an empty table prints as an empty list,
    // which EntriesFromJson accepts, and not as null.
    json["texts"] = Json::Value(Json::arrayValue);
    for (const auto& [key, text] : entries) {
        Json::Value e(Json::objectValue);
        e["key"] = key;
        e["text"] = text;
        json["texts"].append(e);
    }
    return json;
}

}  // namespace

TextEntries ReadTextTable(const std::string& bytes) {
    TextEntries entries;
    for (auto& [key, text] : kesto::core::SplitTextTable(bytes)) {
        // One line feed is taken off, the one WriteTextTable adds after each text. A text that
        // itself ends in a line feed keeps it: "Hi\n\n" in the file gives "Hi\n".
        if (!text.empty() && text.back() == '\n') text.pop_back();
        entries.emplace_back(std::move(key), std::move(text));
    }
    return entries;
}

bool WriteTextTable(const TextEntries& entries, std::string& bytes, std::string& error) {
    bytes.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [key, text] = entries[i];
        const std::string path = "texts[" + std::to_string(i) + "]";
        // Tested here as well as in EntriesFromJson, because this function can be called with
        // entries that did not come from JSON.
        if (key.empty()) return Fail(error, Member(path, "key"), "expected a key");
        for (const std::string* part : {&key, &text}) {
            // A separator inside a key or text would split it into extra pieces and shift the
            // pairs after it.
            if (part->find('\0') != std::string::npos || part->find(kSeparator) != std::string::npos)
                return Fail(error, Member(path, part == &key ? "key" : "text"),
                            "holds \"#$#\" or a zero byte");
        }
        // The separator goes between entries as well as inside them: A with "x" and B with "y"
        // become "A#$#x\n#$#B#$#y\n".
        if (i > 0) bytes += kSeparator;
        bytes += key + kSeparator + text + "\n";
    }
    // Whatever joins or trims differently (a key ending in "#$", a first key
    // opening with white space or '#') would read back as something else.
    if (ReadTextTable(bytes) != entries) {
        bytes.clear();
        return Fail(error, "texts",
                    "an entry would not read back as written (separator characters or white "
                    "space at a key's or text's edge)");
    }
    return true;
}

int RunText(const std::vector<std::string>& args) {
    std::string error;
    if (args.size() == 3 && args[0] == "build") {
        Json::Value spec;
        TextEntries entries;
        std::string bytes;
        if (!ReadJsonFile(args[1], spec, error) || !EntriesFromJson(spec, entries, error) ||
            !WriteTextTable(entries, bytes, error)) {
            std::fprintf(stderr, "larktool text build: %s\n", OneLine(error).c_str());
            return 1;
        }
        if (!WriteFileBytes(args[2], bytes)) {
            std::fprintf(stderr, "larktool text build: cannot write %s\n", Printable(args[2]).c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        if (!ReadFileBytes(args[1], bytes)) {
            std::fprintf(stderr, "larktool text dump: cannot read %s\n", Printable(args[1]).c_str());
            return 1;
        }
        // ReadTextTable has no failure result, so a dump fails only when the file cannot be read.
        std::fputs(WriteJson(EntriesToJson(ReadTextTable(bytes))).c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: larktool text\n%s\n", kTextUsage);
    return 2;
}

}  // namespace larktool
