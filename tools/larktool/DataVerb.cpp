/*
 * Turns a JSON description into a table file and back, and reports through its exit code: 0 for
 * done, 1 for a failure told on stderr, 2 for arguments it can't place. Building reads the
 * description, lays an optional patch over it in memory, encodes the result and then writes the
 * output. Because the patch lands on the JSON before encoding, patched values go through the same
 * encoder as values in the description itself.
 */
#include "tools/larktool/DataVerb.h"

#include <cstdio>
#include <map>

#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kDataUsage =
    "    build DESCRIPTION.json OUT.data [--patch PATCH.json]\n"
    "                                      write the template table a description gives\n"
    "                                      (--patch: fields set over records by their Id)\n"
    "    dump FILE.data                    print a template table as its description";

bool ApplyTablePatch(Json::Value& json, const Json::Value& patch, std::string& error) {
    // Asked in this order: jsoncpp throws on a member of what is not an object.
    if (!patch.isObject() || !patch["records"].isObject() || !json.isObject() || !json["records"].isArray()) {
        error = "a patch is {\"records\": {\"ID\": {fields}}}";
        return false;
    }
    // Changes go to a copy, so a refusal halfway through the patch leaves the caller's table
    // without the fields already set.
    Json::Value patched = json;
    Json::Value& records = patched["records"];
    // The records by their Id; an Id two records share names neither.
    std::map<std::string, Json::ArrayIndex> byId;
    std::map<std::string, int> seen;
    for (Json::ArrayIndex i = 0; i < records.size(); ++i) {
        // Records without a whole-number Id are passed over, not refused; a patch has no name to
        // reach them by.
        if (!records[i].isObject() || !records[i]["fields"].isObject()) continue;
        const Json::Value& id = records[i]["fields"]["Id"];
        if (!id.isIntegral()) continue;
        // Patch names are JSON text, so the number is spelled out to match: Id 1 answers to "1",
        // while "01" finds nothing.
        const std::string key = std::to_string(id.asLargestInt());
        byId[key] = i;
        ++seen[key];
    }
    const Json::Value& changes = patch["records"];
    for (const std::string& key : changes.getMemberNames()) {
        const auto found = byId.find(key);
        if (found == byId.end() || seen[key] != 1 || !changes[key].isObject()) {
            error = "the patch's record \"" + key + "\" is not one record of the table";
            return false;
        }
        Json::Value& fields = records[found->second]["fields"];
        for (const std::string& name : changes[key].getMemberNames()) {
            // A field the source leaves at its fresh value may be set; one
            // its entity lacks is refused by the build.
            if (name == "Id") {
                error = "the patch's record \"" + key + "\" changes its Id";
                return false;
            }
            // The whole value is replaced, with no merging inside a nested object or array.
            fields[name] = changes[key][name];
        }
    }
    json = patched;
    return true;
}

int RunData(const std::vector<std::string>& args) {
    std::string error;
    const bool patched = args.size() == 5 && args[3] == "--patch";
    if ((args.size() == 3 || patched) && args[0] == "build") {
        Json::Value spec;
        Json::Value patch;
        std::vector<uint8_t> bytes;
        // The order of the || terms matters: the patch needs a parsed description, and the encoder
        // must see the patched one. The first failure stops the chain with its message in error,
        // before the output is touched.
        if (!ReadJsonFile(args[1], spec, error) ||
            (patched && (!ReadJsonFile(args[4], patch, error) || !ApplyTablePatch(spec, patch, error))) ||
            !EntitiesFromJson(spec, bytes, error)) {
            std::fprintf(stderr, "larktool data build: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        if (!WriteFileBytes(args[2], std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "larktool data build: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        if (!ReadFileBytes(args[1], bytes)) {
            std::fprintf(stderr, "larktool data dump: cannot read %s\n", args[1].c_str());
            return 1;
        }
        Json::Value json;
        if (!EntitiesToJson(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), json, error,
                            true)) {
            std::fprintf(stderr, "larktool data dump: %s\n", OneLine(error).c_str());
            return 1;
        }
        WriteJson(json, stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: larktool data\n%s\n", kDataUsage);
    return 2;
}

}  // namespace larktool
