#include "tools/larktool/PacksVerb.h"

#include <cstdio>

#include "game/online/PackList.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kPacksUsage =
    "    build SPEC.json OUT.dat   write a content-pack list\n"
    "    dump FILE.dat             print a content-pack list as JSON";

namespace {

using game::DLC::Pack;

bool PacksFromJson(const Json::Value& json, std::vector<Pack>& packs, std::string& error) {
    if (!CheckMembers(json, "", {"packs"}, error)) return false;
    const Json::Value& list = json["packs"];
    if (!list.isArray()) return Fail(error, "packs", "expected an array");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& p = list[i];
        const std::string path = "packs[" + std::to_string(i) + "]";
        if (!CheckMembers(p, path, {"name", "version", "id", "kind", "endDate", "installed", "enabled"},
                          error)) {
            return false;
        }
        Pack pack;
        if (!p["name"].isString() || p["name"].asString().empty())
            return Fail(error, Member(path, "name"), "expected a name");
        pack.name = p["name"].asString();
        if (!ReadInt(p, "version", 0, UINT32_MAX, pack.version, path, error) ||
            !ReadInt(p, "id", INT32_MIN, INT32_MAX, pack.id, path, error, true) ||
            !ReadInt(p, "kind", INT32_MIN, INT32_MAX, pack.kind, path, error)) {
            return false;
        }
        int year = 0, month = 0, day = 0;
        char rest = 0;
        if (!p["endDate"].isString() ||
            std::sscanf(p["endDate"].asCString(), "%d-%d-%d%c", &year, &month, &day, &rest) != 3) {
            return Fail(error, Member(path, "endDate"), "expected a date YYYY-MM-DD");
        }
        pack.endDate = game::DLC::PackDate{year, month, day};
        for (const char* flag : {"installed", "enabled"}) {
            if (!p[flag].isNull() && !p[flag].isBool())
                return Fail(error, Member(path, flag), "expected true or false");
        }
        pack.installed = p["installed"].asBool();
        pack.enabled = p["enabled"].asBool();
        packs.push_back(pack);
    }
    return true;
}

Json::Value PacksToJson(const std::vector<Pack>& packs) {
    Json::Value json(Json::objectValue);
    json["packs"] = Json::Value(Json::arrayValue);
    for (const Pack& pack : packs) {
        Json::Value p(Json::objectValue);
        p["name"] = pack.name;
        p["version"] = pack.version;
        p["id"] = pack.id;
        p["kind"] = pack.kind;
        char date[32];
        std::snprintf(date, sizeof(date), "%04d-%02d-%02d", pack.endDate.year, pack.endDate.month,
                      pack.endDate.day);
        p["endDate"] = date;
        p["installed"] = pack.installed;
        p["enabled"] = pack.enabled;
        json["packs"].append(p);
    }
    return json;
}

}  // namespace

int RunPacks(const std::vector<std::string>& args) {
    std::string error;
    if (args.size() == 3 && args[0] == "build") {
        Json::Value spec;
        std::vector<Pack> packs;
        std::vector<uint8_t> bytes;
        if (!ReadJsonFile(args[1], spec, error) || !PacksFromJson(spec, packs, error)) {
            std::fprintf(stderr, "larktool packs build: %s\n", OneLine(error).c_str());
            return 1;
        }
        if (!game::DLC::WritePackList(packs, bytes)) {
            std::fprintf(stderr, "larktool packs build: a pack name or end date does not fit the list\n");
            return 1;
        }
        if (!WriteFileBytes(args[2], std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "larktool packs build: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        std::vector<Pack> packs;
        if (!ReadFileBytes(args[1], bytes)) {
            std::fprintf(stderr, "larktool packs dump: cannot read %s\n", args[1].c_str());
            return 1;
        }
        if (!game::DLC::ReadPackList(std::vector<uint8_t>(bytes.begin(), bytes.end()), packs)) {
            std::fprintf(stderr, "larktool packs dump: %s is not a content-pack list\n", args[1].c_str());
            return 1;
        }
        std::fputs(WriteJson(PacksToJson(packs)).c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: larktool packs\n%s\n", kPacksUsage);
    return 2;
}

}  // namespace larktool
