#include "tools/larktool/DataVerb.h"

#include <cstdio>

#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kDataUsage =
    "    build DESCRIPTION.json OUT.data   write the template table a description gives\n"
    "    dump FILE.data                    print a template table as its description";

int RunData(const std::vector<std::string>& args) {
    std::string error;
    if (args.size() == 3 && args[0] == "build") {
        Json::Value spec;
        std::vector<uint8_t> bytes;
        if (!ReadJsonFile(args[1], spec, error) || !EntitiesFromJson(spec, bytes, error)) {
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
