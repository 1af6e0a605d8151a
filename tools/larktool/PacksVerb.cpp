/*
 * Turns a JSON description of content packs into a cache folder or a remote content file, and
 * prints a cache folder back as JSON. Both writing verbs parse the spec with PacksFromJson and
 * pass the resulting PackContent list to a writer, so no output is begun until the complete spec
 * has been accepted. The readers stop at the first bad member and leave a message with its JSON
 * path, which RunPacks prints. A dump runs the other way: names come from packs.dat, then
 * PackToJson reads each pack's state file. The exit code is 0 on success, 1 for a failed operation
 * and 2 for arguments that match no verb.
 */
#include "tools/larktool/PacksVerb.h"

#include <cstdio>
#include <filesystem>

#include "game/onlinecore/PackCache.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kPacksUsage =
    "    cache write SPEC.json DIR   write a cache folder of content packs\n"
    "    cache dump DIR              print a cache folder's packs as JSON\n"
    "    content SPEC.json OUT       write the server's remote content file of the packs";

namespace {

using game::DLC::PackContent;

// The order is fixed: PacksFromJson compares by index and PackToJson picks 0, 1 or 2 for the
// state, library and packed file.
const char* const kFileKinds[] = {"state", "library", "download"};

// The trailing %c catches leftover text: "2030-12-31" converts three items and passes,
// "2030-12-31x" converts four and is refused, "2030-12" only two. The date is written only after
// the checks, so a failure leaves it as it was.
bool ReadDate(const Json::Value& p, const std::string& path, game::DLC::PackDate& date, std::string& error) {
    int year = 0, month = 0, day = 0;
    char rest = 0;
    if (!p["endDate"].isString() ||
        std::sscanf(p["endDate"].asCString(), "%d-%d-%d%c", &year, &month, &day, &rest) != 3 || year < 0 ||
        year > 0xFFFF || month < 1 || month > 12 || day < 1 || day > 31) {
        return Fail(error, Member(path, "endDate"), "expected a date YYYY-MM-DD");
    }
    date = game::DLC::PackDate{year, month, day};
    return true;
}

// Appends to the entries in list order; a missing list means a pack without entries. A "file" is
// joined to base, and an absolute path replaces base, as path's operator/ does.
bool ReadEntries(const Json::Value& list, const std::string& path, const std::string& base,
                 std::vector<kesto::stream::LibSource>& entries, std::string& error) {
    if (list.isNull()) return true;
    if (!list.isArray()) return Fail(error, path, "expected an array");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& e = list[i];
        const std::string at = path + "[" + std::to_string(i) + "]";
        if (!CheckMembers(e, at, {"name", "file", "text", "pack"}, error)) return false;
        kesto::stream::LibSource entry;
        if (!e["name"].isString() || e["name"].asString().empty())
            return Fail(error, Member(at, "name"), "expected a name");
        entry.name = e["name"].asString();
        // Equal answers mean that both members are strings or neither is, so one comparison
        // refuses both cases.
        if (e["file"].isString() == e["text"].isString())
            return Fail(error, at, "expected one of \"file\" and \"text\"");
        if (e["text"].isString()) {
            entry.bytes = e["text"].asString();
        } else if (!ReadFileBytes((std::filesystem::path(base) / e["file"].asString()).string(),
                                  entry.bytes)) {
            return Fail(error, Member(at, "file"), "cannot read " + e["file"].asString());
        }
        if (!ReadBool(e, "pack", entry.pack, at, error)) return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

// Packs are appended as they are accepted, so after a failure the vector may hold the earlier
// ones; callers must use it only when this returns true.
bool PacksFromJson(const Json::Value& json, const std::string& base, std::vector<PackContent>& packs,
                   std::string& error) {
    if (!CheckMembers(json, "", {"packs"}, error)) return false;
    const Json::Value& list = json["packs"];
    if (!list.isArray()) return Fail(error, "packs", "expected an array");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& p = list[i];
        const std::string path = "packs[" + std::to_string(i) + "]";
        if (!CheckMembers(
                p, path,
                {"name", "version", "id", "kind", "endDate", "packed", "requiredLevel", "withdrawn", "offset",
                 "downloaded", "installed", "receivedBytes", "entries", "files", "listed", "downloadSize"},
                error)) {
            return false;
        }
        PackContent pack;
        // Set before the optional members are read, so a spec that leaves them out describes a
        // packed, downloaded and installed pack.
        pack.state.info.packed = 1;
        pack.state.downloaded = 1;
        pack.state.installed = 1;
        if (!p["name"].isString()) return Fail(error, Member(path, "name"), "expected a name");
        pack.name = p["name"].asString();
        game::DLC::PackInfo& info = pack.state.info;
        // The chain stops at the first failure, so the error names the first bad member in this
        // order. The trailing true marks the members a spec must have.
        if (!ReadInt(p, "version", 0, UINT32_MAX, info.version, path, error, true) ||
            !ReadInt(p, "id", 0, UINT32_MAX, info.id, path, error, true) ||
            !ReadInt(p, "kind", 0, UINT32_MAX, info.kind, path, error, true) ||
            !ReadDate(p, path, info.endDate, error) ||
            !ReadInt(p, "packed", 0, UINT32_MAX, info.packed, path, error) ||
            !ReadInt(p, "requiredLevel", 0, UINT32_MAX, info.requiredLevel, path, error) ||
            !ReadInt(p, "withdrawn", 0, UINT32_MAX, info.withdrawn, path, error) ||
            !ReadInt(p, "offset", 0, UINT32_MAX, info.offset, path, error) ||
            !ReadInt(p, "downloaded", 0, UINT16_MAX, pack.state.downloaded, path, error) ||
            !ReadInt(p, "installed", 0, UINT16_MAX, pack.state.installed, path, error) ||
            !ReadInt(p, "receivedBytes", 0, UINT32_MAX, pack.state.receivedBytes, path, error) ||
            !ReadBool(p, "listed", pack.listed, path, error) ||
            !ReadInt(p, "downloadSize", 0, UINT32_MAX, pack.downloadSize, path, error) ||
            !ReadEntries(p["entries"], Member(path, "entries"), base, pack.entries, error)) {
            return false;
        }
        // Absent and zero differ here: without the member the pack counts as fully received, while
        // an explicit 0 clears receivedAll.
        pack.receivedAll = p["receivedBytes"].isNull();
        if (!p["files"].isNull()) {
            const Json::Value& files = p["files"];
            if (!files.isArray()) return Fail(error, Member(path, "files"), "expected an array");
            // A given list is complete: the flags are cleared first, so ["state"] turns the
            // library and the download off and an empty list turns off all three.
            pack.writeState = pack.writeLibrary = pack.writeDownload = false;
            for (const Json::Value& file : files) {
                const std::string kind = file.isString() ? file.asString() : "";
                if (kind == kFileKinds[0]) {
                    pack.writeState = true;
                } else if (kind == kFileKinds[1]) {
                    pack.writeLibrary = true;
                } else if (kind == kFileKinds[2]) {
                    pack.writeDownload = true;
                } else {
                    return Fail(error, Member(path, "files"),
                                "expected \"state\", \"library\" or \"download\"");
                }
            }
        }
        packs.push_back(std::move(pack));
    }
    return true;
}

// A pack whose state cannot be read still gets an object, holding only its name and a "state" of
// "damaged" or "missing", so one bad pack does not stop the dump.
Json::Value PackToJson(const std::string& folder, const std::string& name) {
    Json::Value p(Json::objectValue);
    p["name"] = name;
    std::string bytes;
    game::DLC::PackState state;
    // Version 0 stands in here because the real version is known only after the state file has
    // been read; the paths are asked for again below with that version.
    const game::DLC::PackPaths paths = game::DLC::GetPackPaths(folder, name, 0);
    if (!ReadFileBytes(paths.state, bytes) ||
        !game::DLC::ReadPackState(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), state)) {
        p["state"] = std::filesystem::exists(paths.state) ? "damaged" : "missing";
        return p;
    }
    const game::DLC::PackInfo& info = state.info;
    p["version"] = info.version;
    p["id"] = info.id;
    p["kind"] = info.kind;
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", info.endDate.year, info.endDate.month,
                  info.endDate.day);
    p["endDate"] = text;
    p["packed"] = info.packed;
    p["requiredLevel"] = info.requiredLevel;
    p["withdrawn"] = info.withdrawn;
    p["offset"] = info.offset;
    p["size"] = info.size;
    // Eight padded digits per word keep the join unambiguous: 0x1 and 0xab print as
    // 00000001000000ab.
    std::snprintf(text, sizeof(text), "%08x%08x", info.checksumHead, info.checksumTail);
    p["checksum"] = text;
    p["downloaded"] = state.downloaded;
    p["installed"] = state.installed;
    p["receivedBytes"] = state.receivedBytes;
    const game::DLC::PackPaths files = game::DLC::GetPackPaths(folder, name, info.version);
    p["files"] = Json::Value(Json::arrayValue);
    for (const std::string* file : {&files.state, &files.library, &files.packed}) {
        if (std::filesystem::exists(*file))
            p["files"].append(kFileKinds[file == &files.state ? 0 : file == &files.library ? 1 : 2]);
    }
    return p;
}

// Callers append file names directly, so the slash must be there. An empty folder stays empty:
// adding a slash would turn the working directory into the root.
std::string Folder(const std::string& dir) {
    return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

}  // namespace

int RunPacks(const std::vector<std::string>& args) {
    std::string error;
    if (args.size() == 4 && args[0] == "cache" && args[1] == "write") {
        Json::Value spec;
        std::vector<PackContent> packs;
        // Entry files are found relative to the spec's own folder, whatever directory the tool is
        // started from.
        const std::string base = std::filesystem::path(args[2]).parent_path().string();
        if (!ReadJsonFile(args[2], spec, error) || !PacksFromJson(spec, base, packs, error)) {
            std::fprintf(stderr, "larktool packs cache write: %s\n", OneLine(error).c_str());
            return 1;
        }
        // The error_code overload keeps create_directories from throwing; its result is dropped,
        // and WritePackCache decides whether the verb succeeds.
        std::error_code ignored;
        std::filesystem::create_directories(args[3], ignored);
        if (!game::DLC::WritePackCache(Folder(args[3]), packs, error)) {
            std::fprintf(stderr, "larktool packs cache write: %s\n", OneLine(error).c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 3 && args[0] == "content") {
        Json::Value spec;
        std::vector<PackContent> packs;
        std::string content;
        const std::string base = std::filesystem::path(args[1]).parent_path().string();
        if (!ReadJsonFile(args[1], spec, error) || !PacksFromJson(spec, base, packs, error) ||
            !game::DLC::WriteContentFile(packs, content, error)) {
            std::fprintf(stderr, "larktool packs content: %s\n", OneLine(error).c_str());
            return 1;
        }
        if (!WriteFileBytes(args[2], content)) {
            std::fprintf(stderr, "larktool packs content: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 3 && args[0] == "cache" && args[1] == "dump") {
        const std::string folder = Folder(args[2]);
        std::string bytes;
        if (!ReadFileBytes(folder + "packs.dat", bytes)) {
            std::fprintf(stderr, "larktool packs cache dump: cannot read %spacks.dat\n", folder.c_str());
            return 1;
        }
        Json::Value json(Json::objectValue);
        json["packs"] = Json::Value(Json::arrayValue);
        for (const std::string& name :
             game::DLC::ReadPackNames(std::vector<uint8_t>(bytes.begin(), bytes.end())))
            json["packs"].append(PackToJson(folder, name));
        std::fputs(WriteJson(json).c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: larktool packs\n%s\n", kPacksUsage);
    return 2;
}

}  // namespace larktool
