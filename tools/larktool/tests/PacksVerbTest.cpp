// larktool's packs verb: cache folders of content packs written from JSON
// and dumped back.

#include <gtest/gtest.h>

#include <filesystem>

#include "game/onlinecore/PackDownload.h"
#include "game/onlinecore/PackFiles.h"
#include "master_libs/Kesto/stream/LibFormat.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/PacksVerb.h"

namespace {

using game::DLC::PackState;

// Parses a pack's state file whole. The check is an EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value, so after a failed parse the caller goes on with
// whatever the reader left in the state.
PackState ReadState(const std::string& path) {
    const std::string bytes = kesto_test::TempDir::Slurp(path);
    PackState state;
    EXPECT_TRUE(game::DLC::ReadPackState(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), state))
        << path;
    return state;
}

// Runs in stages on one cache folder: write it, check the files, then take files away or spoil
// them and dump again. The order matters, since each stage relies on what the stages before it
// left on disk.
TEST(PacksVerb, ACacheFolderIsWrittenAsDescribedAndDumpsAsWritten) {
    const kesto_test::TempDir dir;
    // The spec names this file by a relative path, so it has to stand in the same folder as the
    // spec before the write runs.
    dir.Put("tables/dlctemplate.data", std::string("table bytes"));
    const std::string spec = dir / "packs.json", cache = dir / "cache";
    // Three packs for three paths: castle leaves "packed" and "receivedBytes" to their defaults,
    // Plain sets both, and stray stays off the list and asks for its state file alone.
    ASSERT_TRUE(larktool::WriteFileBytes(spec, R"({"packs": [
        {"name": "castle", "version": 3, "id": 7, "kind": 2, "endDate": "2030-12-31",
         "entries": [{"name": "dlctemplate.data", "file": "tables/dlctemplate.data"},
                     {"name": "note.txt", "text": "hello", "pack": true}]},
        {"name": "Plain", "version": 12, "id": 9, "kind": 1, "endDate": "2029-01-05", "packed": 0,
         "installed": 0, "receivedBytes": 5, "entries": [{"name": "a", "text": "x"}]},
        {"name": "stray", "version": 1, "id": 1, "kind": 2, "endDate": "2029-01-05", "listed": false,
         "files": ["state"]}]})"));
    // The cache folder does not exist yet; the verb creates it.
    ASSERT_EQ(larktool::RunPacks({"cache", "write", spec, cache}), 0);

    const std::string list = kesto_test::TempDir::Slurp(cache + "/packs.dat");
    // The names come in the spec's order, and stray is absent because of "listed": false. The
    // parentheses around the vector keep the macro from splitting its arguments at the comma
    // inside the braces.
    EXPECT_EQ(game::DLC::ReadPackNames(std::vector<uint8_t>(list.begin(), list.end())),
              (std::vector<std::string>{"castle", "Plain"}));

    // The packed pack: its download unpacks to its library, which holds the entries.
    const PackState castle = ReadState(cache + "/castle.mtd");
    // The library's file name carries the version (3 here); the state and the download go by the
    // pack's name alone.
    const std::string library = kesto_test::TempDir::Slurp(cache + "/castle.3.pak");
    const std::string packed = kesto_test::TempDir::Slurp(cache + "/castle.lzm");
    // For a packed pack, size means the compressed download and not the library. With no
    // receivedBytes in the spec the whole download counts as received, hence downloaded is 1.
    EXPECT_EQ(castle.info.size, packed.size());
    EXPECT_EQ(castle.receivedBytes, packed.size());
    EXPECT_EQ(castle.downloaded, 1);
    EXPECT_EQ(castle.installed, 1);
    // The unpacker writes into a buffer of a size given beforehand, so the library on disk
    // supplies it.
    std::vector<uint8_t> unpacked(library.size());
    ASSERT_TRUE(kesto::stream::LzmaUnpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(),
                                          unpacked.data(), static_cast<uint32_t>(unpacked.size())));
    EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), library);
    std::vector<kesto::stream::LibEntry> entries;
    ASSERT_TRUE(kesto::stream::ReadLibraryIndex(reinterpret_cast<const uint8_t*>(library.data()),
                                                static_cast<uint32_t>(library.size()), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "dlctemplate.data");
    // An entry's offset counts from the start of the library, so it indexes the file's bytes
    // directly.
    EXPECT_EQ(library.substr(entries[0].offset, entries[0].length), "table bytes");
    uint32_t head = 0, tail = 0;
    // The two checksum words cover the compressed download, the same bytes that info.size counts.
    ASSERT_TRUE(game::DLC::ComputeFileChecksum(cache + "/castle.lzm", packed.size(), head, tail));
    EXPECT_EQ(castle.info.checksumHead, head);
    EXPECT_EQ(castle.info.checksumTail, tail);

    // The unpacked pack: its download is the library itself, with the name's capital kept.
    const PackState plain = ReadState(cache + "/Plain.mtd");
    EXPECT_EQ(plain.info.size, std::filesystem::file_size(cache + "/Plain.12.pak"));
    // Taken from the spec as it stands, where castle's was derived from the size of its download.
    EXPECT_EQ(plain.receivedBytes, 5u);
    EXPECT_EQ(plain.installed, 0);
    EXPECT_FALSE(std::filesystem::exists(cache + "/Plain.lzm"));
    // Only the files asked for.
    EXPECT_TRUE(std::filesystem::exists(cache + "/stray.mtd"));
    EXPECT_FALSE(std::filesystem::exists(cache + "/stray.1.pak"));
    EXPECT_FALSE(std::filesystem::exists(cache + "/stray.lzm"));

    // With the library gone, the state is the one file Plain has left, which the dump's file count
    // further down relies on.
    std::filesystem::remove(cache + "/Plain.12.pak");
    // The capture has to begin before the verb runs; fetching the text ends it, so the second dump
    // needs a capture of its own.
    testing::internal::CaptureStdout();
    ASSERT_EQ(larktool::RunPacks({"cache", "dump", cache}), 0);
    Json::Value dumped;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(testing::internal::GetCapturedStdout(), dumped, error)) << error;
    // The dump follows the list, not the folder: stray.mtd is still there but is not reported.
    ASSERT_EQ(dumped["packs"].size(), 2u);
    // This and the second reference point into dumped, so they must be read before the next
    // ParseJson call overwrites it.
    const Json::Value& first = dumped["packs"][0];
    EXPECT_EQ(first["name"].asString(), "castle");
    EXPECT_EQ(first["version"].asUInt(), 3u);
    EXPECT_EQ(first["id"].asUInt(), 7u);
    EXPECT_EQ(first["kind"].asUInt(), 2u);
    EXPECT_EQ(first["endDate"].asString(), "2030-12-31");
    EXPECT_EQ(first["packed"].asUInt(), 1u);
    EXPECT_EQ(first["size"].asUInt(), packed.size());
    // Two words of 8 hex digits, head first, and the closing null: 8 + 8 + 1 = 17.
    char checksum[17];
    std::snprintf(checksum, sizeof(checksum), "%08x%08x", head, tail);
    EXPECT_EQ(first["checksum"].asString(), checksum);
    // The state, the download and the library.
    EXPECT_EQ(first["files"].size(), 3u);
    const Json::Value& second = dumped["packs"][1];
    EXPECT_EQ(second["name"].asString(), "Plain");
    EXPECT_EQ(second["receivedBytes"].asUInt(), 5u);
    EXPECT_EQ(second["installed"].asUInt(), 0u);
    EXPECT_EQ(second["files"].size(), 1u);  // the state alone

    // A listed pack without a state, and one whose state is damaged.
    std::filesystem::remove(cache + "/castle.mtd");
    // Five bytes, which the state reader cannot parse.
    larktool::WriteFileBytes(cache + "/Plain.mtd", "short");
    testing::internal::CaptureStdout();
    // A missing or damaged state is told in the JSON, pack by pack; the exit code stays 0.
    ASSERT_EQ(larktool::RunPacks({"cache", "dump", cache}), 0);
    ASSERT_TRUE(larktool::ParseJson(testing::internal::GetCapturedStdout(), dumped, error)) << error;
    EXPECT_EQ(dumped["packs"][0]["state"].asString(), "missing");
    EXPECT_EQ(dumped["packs"][1]["state"].asString(), "damaged");
}

// The remote content file: its list names every pack with its descriptor,
// each pack's bytes stand at their offset and match their checksum words,
// and a download size pads the download to exactly that many bytes.
TEST(PacksVerb, AContentFileListsEveryPackAndHoldsItsBytesAtItsOffset) {
    const kesto_test::TempDir dir;
    const std::string spec = dir / "content.json", out = dir / "content.dat";
    ASSERT_TRUE(larktool::WriteFileBytes(spec, R"({"packs": [
        {"name": "castle", "version": 3, "id": 7, "kind": 2, "endDate": "2030-12-31", "requiredLevel": 9,
         "entries": [{"name": "note.txt", "text": "hello"}]},
        {"name": "Plain", "version": 12, "id": 9, "kind": 1, "endDate": "2029-01-05", "packed": 0,
         "downloadSize": 5000, "entries": [{"name": "a", "text": "x"}]}]})"));
    ASSERT_EQ(larktool::RunPacks({"content", spec, out}), 0);
    const std::string content = kesto_test::TempDir::Slurp(out);
    ASSERT_GE(content.size(), 4u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
    // The file opens with the list's size, lowest byte first: 10 01 00 00 in hex is 0x110, or 272.
    // The top byte is cast before its shift because a byte promotes to int, and 0x80 or more
    // shifted by 24 would not fit there.
    const uint32_t listSize =
        bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    const std::vector<game::DLC::ListedPack> packs =
        game::DLC::ReadPackList(bytes + 4, content.size() - 4, listSize);
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0].name, "castle");
    EXPECT_EQ(packs[0].info.requiredLevel, 9u);
    EXPECT_EQ(packs[0].info.packed, 1u);
    // Offsets count from the start of the file, past the 4 size bytes and the list: a list of 100
    // bytes puts the first pack at 104.
    EXPECT_EQ(packs[0].info.offset, 4 + listSize);
    EXPECT_EQ(packs[1].name, "Plain");
    EXPECT_EQ(packs[1].info.size, 5000u);
    // The packs follow one another with no gap, and nothing comes after the last one.
    EXPECT_EQ(packs[1].info.offset, packs[0].info.offset + packs[0].info.size);
    EXPECT_EQ(content.size(), packs[1].info.offset + packs[1].info.size);
    for (const game::DLC::ListedPack& pack : packs) {
        uint32_t head = 0, tail = 0;
        // Works on bytes in memory, where the cache test had the checksum taken from a file.
        game::DLC::ComputePackChecksum(bytes + pack.info.offset, pack.info.size, head, tail);
        EXPECT_EQ(head, pack.info.checksumHead) << pack.name;
        EXPECT_EQ(tail, pack.info.checksumTail) << pack.name;
    }
    // The stored pack's bytes are its library: its entries and the filler.
    std::vector<kesto::stream::LibEntry> entries;
    // Plain is stored with "packed": 0, so its bytes can be read as a library at once; castle's
    // would have to be unpacked first.
    ASSERT_TRUE(kesto::stream::ReadLibraryIndex(bytes + packs[1].info.offset, packs[1].info.size, entries));
    // The spec describes one entry; the second is the one added to bring the download up to 5000
    // bytes.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a");
    EXPECT_EQ(entries[1].name, "filler");
    EXPECT_EQ(larktool::RunPacks({"content", dir / "missing.json", out}), 1);
}

// The cases in turn: a thirteenth month, a date that is no date, a name that climbs out of the
// folder, a name starting with a dot, no version, an unknown key, an entry whose file does not
// exist, and an unknown kind of file.
TEST(PacksVerb, ADescriptionOutsideTheFormatWritesNothing) {
    const kesto_test::TempDir dir;
    const std::string spec = dir / "packs.json", cache = dir / "cache";
    for (
        const char* bad : {
            R"({"packs": [{"name": "x", "version": 1, "id": 1, "kind": 2, "endDate": "2030-13-01"}]})",
            R"({"packs": [{"name": "x", "version": 1, "id": 1, "kind": 2, "endDate": "soon"}]})",
            R"({"packs": [{"name": "../x", "version": 1, "id": 1, "kind": 2, "endDate": "2030-01-01"}]})",
            R"({"packs": [{"name": ".x", "version": 1, "id": 1, "kind": 2, "endDate": "2030-01-01"}]})",
            R"({"packs": [{"name": "x", "id": 1, "kind": 2, "endDate": "2030-01-01"}]})",
            R"({"packs": [{"name": "x", "version": 1, "id": 1, "kind": 2, "endDate": "2030-01-01", "colour": 1}]})",
            R"({"packs": [{"name": "x", "version": 1, "id": 1, "kind": 2, "endDate": "2030-01-01",
                            "entries": [{"name": "a", "file": "missing"}]}]})",
            R"({"packs": [{"name": "x", "version": 1, "id": 1, "kind": 2, "endDate": "2030-01-01",
                            "files": ["everything"]}]})",
        }) {
        // Each case overwrites the same spec and uses the same cache folder, so a list written by
        // one case would also fail the cases after it.
        ASSERT_TRUE(larktool::WriteFileBytes(spec, bad));
        testing::internal::CaptureStderr();
        EXPECT_EQ(larktool::RunPacks({"cache", "write", spec, cache}), 1) << bad;
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(std::filesystem::exists(cache + "/packs.dat")) << bad;
    }
    testing::internal::CaptureStderr();
    // Relies on the loop having left no packs.dat: the command is well formed but there is nothing
    // to dump, which gives 1. The next call lacks the word "cache", so the command line itself is
    // wrong, which gives 2.
    EXPECT_EQ(larktool::RunPacks({"cache", "dump", cache}), 1);  // no list
    EXPECT_EQ(larktool::RunPacks({"dump", cache}), 2);
    testing::internal::GetCapturedStderr();
}

}  // namespace
