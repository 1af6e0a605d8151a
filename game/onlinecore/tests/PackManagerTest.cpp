// The pack manager over cache folders written by the cache writer: its list
// and state files, verification, completion and unpacking, mounting, texts,
// and loading a table from every valid pack and the base data.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "datarecords/entities/DLCTemplateManager.h"
#include "game/onlinecore/InstallManager.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/testing/PackTestSupport.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::DLC::Pack;
using game::DLC::PackContent;
using game::DLC::PackManager;
using packtest::MakePack;

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

using packtest::RecordingHost;

// Counts milliseconds, as the tracking test shows by expecting 25 seconds from 25500. It lives
// outside the fixture because TestClock is a plain function without arguments.
uint64_t g_now = 0;
uint64_t TestClock() {
    return g_now;
}

// The members are public because the case lambdas reach them through a PackManagerTest reference.
// Each TEST_F body belongs to a derived class, which could not use protected members through a
// reference to the base.
class PackManagerTest : public ::testing::Test {
public:
    void SetUp() override {
        kesto::stream::StreamManager::ResetForTests();
        Pack::SetTodaySource(&packtest::FixedToday);
        PackManager::SetClockForTests(&TestClock);
        // The start must not be 0: a test passes g_now as the start of a download run, and a run
        // start of 0 means that no run is open.
        g_now = 1000000;
        m_cache = m_dir / "cache/";
        std::filesystem::create_directories(m_cache);
    }
    // The managers go first, while the fixed day, the test clock and the stream manager they were
    // created with are still in place.
    void TearDown() override {
        PackManager::DestroyInstance();
        TDLCTemplateManager::DestroyInstance();
        Pack::SetTodaySource(nullptr);
        PackManager::SetClockForTests(nullptr);
        kesto::stream::StreamManager::ResetForTests();
    }

    // A table of two records, id 1 and `ownId`, both naming `source`.
    static std::vector<uint8_t> Table(const std::string& source, int ownId) {
        // Record 1 is in every table, so the string it ends up with tells which source won. The
        // record with ownId belongs to one table alone and tells whether that table was read at
        // all.
        CDLCTemplateEntity shared, own;
        shared.SetId(1);
        shared.SetString1(source);
        own.SetId(ownId);
        own.SetString1(source);
        return packtest::TableBytes({&shared, &own});
    }
    // Acts as a restart of the game over the same cache folder. The returned reference is good
    // until the next Start or DestroyInstance; the stream manager and the host's records are not
    // reset here.
    PackManager& Start() {
        PackManager::DestroyInstance();
        return *new PackManager(m_cache, &m_host);
    }
    std::vector<std::string> Names(const PackManager& packs) const {
        std::vector<std::string> names;
        for (const Pack& pack : packs.GetPacks()) names.push_back(pack.name);
        return names;
    }
    std::string Path(const std::string& file) const { return m_cache + file; }
    bool Exists(const std::string& file) const { return std::filesystem::exists(Path(file)); }
    // The entry `entry` of the stream group `group`, or "(none)".
    static std::string Read(const std::string& group, const std::string& entry) {
        // The "(none)" result keeps an entry that cannot be opened apart from one that is empty.
        // The stream is closed through the same group it was opened from.
        kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
        kesto::stream::IStream* stream = streams.Open(kesto::String(group), kesto::String(entry));
        if (stream == nullptr) return "(none)";
        std::string bytes(stream->Size(), '\0');
        stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        streams.Close(kesto::String(group), stream);
        return bytes;
    }
    // A pack all received but not yet unpacked.
    static PackContent Received(PackContent pack) {
        // Clears both flags and leaves out the library, so the next start has to verify and unpack
        // the download. The received byte count stays as it was.
        pack.state.downloaded = pack.state.installed = 0;
        pack.writeLibrary = false;
        return pack;
    }
    // Replaces the packed download, the state's size and checksum following it.
    void ReplaceDownload(const std::string& name, const std::string& bytes) {
        // Size, received count and checksum all follow the new bytes, so the replaced download
        // passes verification and a test reaches the steps after it. A manager already running is
        // not told; it knows the old values until the next start.
        game::DLC::PackState state = State(name);
        state.info.size = static_cast<uint32_t>(bytes.size());
        state.receivedBytes = state.info.size;
        game::DLC::ComputePackChecksum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                       state.info.checksumHead, state.info.checksumTail);
        m_dir.Put("cache/" + name + ".lzm", bytes);
        m_dir.Put("cache/" + name + ".mtd", game::DLC::WritePackState(state));
    }
    game::DLC::PackState State(const std::string& name) const {
        const std::string bytes = kesto_test::TempDir::Slurp(Path(name + ".mtd"));
        game::DLC::PackState state;
        // An ASSERT cannot be used in a function that returns a value. After a failure here the
        // caller goes on with whatever the reader left in the state.
        EXPECT_TRUE(
            game::DLC::ReadPackState(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), state));
        return state;
    }
    // Collects the first value of each event with this id, in the order sent. For the pack status
    // event that value is the error, and 0 means success.
    std::vector<int> EventErrors(int eventId) const {
        std::vector<int> errors;
        for (const auto& event : m_host.tracking.events) {
            if (event.first == eventId) errors.push_back(static_cast<int>(event.second[0].integer));
        }
        return errors;
    }

    // One case of a table, each over an empty cache folder and stream manager.
    struct Case {
        const char* what;
        // Takes the fixture as an argument, so the lambdas capture nothing and a table of cases
        // can be built before any of them runs.
        std::function<void(PackManagerTest&)> run;
    };
    // SetUp runs once for the whole test, so each case gets its fresh start here. The manager is
    // destroyed before its folder is removed. A failed ASSERT leaves only the lambda it is in, and
    // the cases after it still run. Folders beside the cache and the test clock are not reset.
    void RunEach(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            PackManager::DestroyInstance();
            std::filesystem::remove_all(m_cache);
            std::filesystem::create_directories(m_cache);
            kesto::stream::StreamManager::ResetForTests();
            m_host.Reset();
            c.run(*this);
            PackManager::DestroyInstance();
        }
    }

    kesto_test::TempDir m_dir;
    std::string m_cache;
    // Start hands its address to the manager, so no manager may outlive the fixture; TearDown
    // destroys the last one while this member still exists.
    RecordingHost m_host;
};

TEST_F(PackManagerTest, TheListReadsInDescendingIdAndTheValidPacksMountAtStart) {
    PackContent expired = MakePack("old", 9, 1, Pack::kLive);
    expired.state.info.endDate = packtest::FixedToday();  // today: no longer valid
    PackContent tomorrow = MakePack("fresh", 2, 1, Pack::kLive);
    tomorrow.state.info.endDate = game::DLC::PackDate{2027, 3, 16};
    packtest::WriteCache(m_cache, {MakePack("a", 3, 1, Pack::kLive), MakePack("b", 9, 1, Pack::kStartup),
                                   MakePack("c", 3, 1, Pack::kLive), expired, tomorrow});
    PackManager& packs = Start();
    EXPECT_EQ(PackManager::GetInstance(), &packs);
    // The ids are 9, 9, 3, 3 and 2. Both b and a stand before the pack with the same id that
    // follows them in the file, which takes a stable sort.
    EXPECT_EQ(Names(packs),
              (std::vector<std::string>{"b", "old", "a", "c", "fresh"}));  // equal ids keep order
    // Each valid pack mounts as it is read, in the file's order.
    EXPECT_EQ(m_host.mounted, (std::vector<std::string>{"a", "b", "c", "fresh"}));
    Pack pack;
    ASSERT_TRUE(packs.FindPack("old", pack));
    EXPECT_FALSE(pack.IsValid());
    EXPECT_FALSE(pack.mounted);
    ASSERT_TRUE(packs.FindPack("fresh", pack));
    EXPECT_TRUE(pack.IsValid());
    EXPECT_FALSE(packs.FindPack("A", pack));  // names are exact
    EXPECT_TRUE(packs.HasMountedStartupPack());
    // Id 9 belongs to b, which is mounted, and to old, which is not; one mounted pack with the id
    // is enough.
    EXPECT_TRUE(packs.IsPackMounted(9));
    EXPECT_FALSE(packs.IsPackMounted(4));
    // The expired pack does not count as incomplete although it is not mounted.
    EXPECT_TRUE(packs.AreAllPacksComplete());
    EXPECT_TRUE(packs.GetIncompletePacks().empty());
}

TEST_F(PackManagerTest, EdgeCasesOfTheListStatesAndDownloads) {
    const std::vector<Case> cases = {
        {"a missing list is created empty",
         [](PackManagerTest& t) {
             PackManager& packs = t.Start();
             EXPECT_TRUE(packs.GetPacks().empty());
             EXPECT_TRUE(t.Exists("packs.dat"));
             // The list has no header: each name is a length byte and its characters, so no names
             // means no bytes.
             EXPECT_EQ(std::filesystem::file_size(t.Path("packs.dat")), 0u);
         }},
        {"two packs with one record id: the higher id wins and the base fills the rest",
         [](PackManagerTest& t) {
             // This folder lies beside the cache, so RunEach does not remove it. Its group does
             // have to be added in each case that uses it, because the stream manager is reset
             // between cases.
             t.m_dir.Put("main/dlctemplate.data", Table("main", 1000));
             ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
                 kesto::stream::StreamManager::GetMainGroup(), t.m_dir / "main", kesto::ci_string()));
             packtest::WriteCache(
                 t.m_cache,
                 {MakePack("low", 3, 1, Pack::kLive, {{"dlctemplate.data", Table("low", 100)}}),
                  MakePack("high", 7, 1, Pack::kLive, {{"dlctemplate.data", Table("high", 101)}})});
             PackManager& packs = t.Start();
             // The table manager must exist before the load; without one LoadFromAllPacks does
             // nothing.
             TDLCTemplateManager& table = *TDLCTemplateManager::CreateInstance();
             packs.LoadFromAllPacks<TDLCTemplateManager>("dlctemplate.data");
             // The packs are read in descending id and then the base, and the first record with an
             // id stays. Record 1 therefore comes from high (id 7), while 100 from low and 1000
             // from main only fill gaps.
             EXPECT_EQ(table.GetItemById(1)->GetString1(), "high");
             EXPECT_EQ(table.GetItemById(100)->GetString1(), "low");
             EXPECT_EQ(table.GetItemById(1000)->GetString1(), "main");
             TDLCTemplateManager::DestroyInstance();
         }},
        {"a second startup pack finishing while one is mounted waits for the reload",
         [](PackManagerTest& t) {
             PackContent second = Received(MakePack("second", 2, 1, Pack::kStartup));
             second.receivedAll = false;
             // One byte received keeps the pack incomplete at the start, so only first can mount
             // then.
             second.state.receivedBytes = 1;
             packtest::WriteCache(t.m_cache, {MakePack("first", 5, 1, Pack::kStartup), second});
             PackManager& packs = t.Start();
             EXPECT_EQ(t.m_host.mounted, std::vector<std::string>{"first"});
             Pack pack;
             ASSERT_TRUE(packs.FindPack("second", pack));
             // Only the count is raised here and no file is written: the download in the cache is
             // already whole, or the pack could not become valid below.
             ASSERT_TRUE(packs.SetReceivedBytes("second", pack.size));
             packs.CheckPacks();
             // FindPack fills a copy, so the pack has to be fetched again to see what CheckPacks
             // changed.
             ASSERT_TRUE(packs.FindPack("second", pack));
             EXPECT_TRUE(pack.IsValid());
             EXPECT_FALSE(pack.mounted);
             EXPECT_EQ(t.m_host.mounted, std::vector<std::string>{"first"});
             // The finished pack is valid on disk but must not join the running game, so the
             // manager notes a restart and tells the host once that a pack is waiting.
             EXPECT_TRUE(packs.IsRestartPending());
             EXPECT_EQ(t.m_host.waiting, 1);
         }},
        {"a state of format 2 and descriptor size 40 is left in place",
         [](PackManagerTest& t) {
             packtest::WriteCache(t.m_cache, {MakePack("odd", 5, 1, Pack::kLive)});
             std::string state = kesto_test::TempDir::Slurp(t.Path("odd.mtd"));
             // Byte 2 is the low byte of the descriptor size, which is 44 in a state file of this
             // layout.
             state[2] = 40;
             t.m_dir.Put("cache/odd.mtd", state);
             EXPECT_TRUE(t.Start().GetPacks().empty());
             // The pack is not listed, yet its state file must stay byte for byte, unlike a state
             // file without its download, which is deleted.
             EXPECT_EQ(kesto_test::TempDir::Slurp(t.Path("odd.mtd")), state);
         }},
        {"fox 14 is refused with its three files deleted, 15 loads",
         [](PackManagerTest& t) {
             // Both packs are one version below the lowest that loads: fox needs 15 and pets needs
             // 12. The second half of the case writes just those versions.
             packtest::WriteCache(
                 t.m_cache, {MakePack("fox", 5, 14, Pack::kLive), MakePack("pets", 4, 11, Pack::kLive)});
             EXPECT_TRUE(t.Start().GetPacks().empty());
             // The files are looked at, and the cache written again, only when no manager is
             // working on the folder.
             PackManager::DestroyInstance();
             for (const char* file :
                  {"fox.mtd", "fox.lzm", "fox.14.pak", "pets.mtd", "pets.lzm", "pets.11.pak"})
                 EXPECT_FALSE(t.Exists(file)) << file;
             packtest::WriteCache(
                 t.m_cache, {MakePack("fox", 5, 15, Pack::kLive), MakePack("pets", 4, 12, Pack::kLive)});
             EXPECT_EQ(t.Names(t.Start()), (std::vector<std::string>{"fox", "pets"}));
         }},
        {"listed again: at the same version complete nothing, at a higher one reset",
         [](PackManagerTest& t) {
             packtest::WriteCache(t.m_cache, {MakePack("castle", 5, 3, Pack::kLive)});
             PackManager& packs = t.Start();
             game::DLC::PackInfo info = t.State("castle").info;
             // False means there is nothing to download. The descriptor comes from the pack's own
             // state file, so the version is equal and the pack already complete.
             EXPECT_FALSE(packs.AddOrUpdatePack("castle", info));
             info.version = 4;
             // A single step in the version is enough to drop the received count and both flags,
             // in memory and in the state file.
             EXPECT_TRUE(packs.AddOrUpdatePack("castle", info));
             Pack pack;
             ASSERT_TRUE(packs.FindPack("castle", pack));
             EXPECT_EQ(pack.version, 4u);
             EXPECT_EQ(pack.receivedBytes, 0u);
             EXPECT_EQ(pack.downloaded + pack.installed, 0);
             EXPECT_EQ(t.State("castle").info.version, 4u);
             EXPECT_TRUE(t.Exists("castle.3.pak"));  // the old library keeps its name
             EXPECT_FALSE(packs.AreAllPacksComplete());
         }},
        {"a listed pack whose end date has come holds no run back; one still valid does",
         [](PackManagerTest& t) {
             PackManager& packs = t.Start();
             game::DLC::PackInfo info;
             info.id = 4;
             info.size = 10;
             // A checksum head of 0 counts as no checksum and is refused, so any other value will
             // do; no bytes are ever compared with it here.
             info.checksumHead = 1;
             info.endDate = packtest::FixedToday();
             EXPECT_TRUE(packs.AddOrUpdatePack("ended", info));
             // An end date equal to today has already come. The pack is listed all the same, and
             // only the completeness check passes over it.
             EXPECT_TRUE(packs.AreAllPacksComplete());
             info.endDate = game::DLC::PackDate{2027, 3, 16};
             EXPECT_TRUE(packs.AddOrUpdatePack("valid", info));
             EXPECT_FALSE(packs.AreAllPacksComplete());
         }},
        {"a new pack is listed and needs its download; withdrawn, too high a level, lang or no checksum are "
         "ignored",
         [](PackManagerTest& t) {
             PackManager& packs = t.Start();
             game::DLC::PackInfo info;
             info.id = 4;
             info.size = 10;
             info.checksumHead = 1;
             info.endDate = game::DLC::PackDate{2100, 1, 1};
             EXPECT_TRUE(packs.AddOrUpdatePack("new", info));
             // Listing it twice returns true again because its bytes are still missing, and it
             // must not add a second entry, as the list below shows.
             EXPECT_TRUE(packs.AddOrUpdatePack("new", info));  // still incomplete
             // Each refused descriptor is a copy of the one just accepted with a single field
             // changed, so the refusal can only come from that field.
             game::DLC::PackInfo bad = info;
             bad.withdrawn = 1;
             EXPECT_FALSE(packs.AddOrUpdatePack("w", bad));
             bad = info;
             bad.requiredLevel = 9;
             EXPECT_FALSE(packs.AddOrUpdatePack("l", bad));
             // The descriptor is a good one, so the name alone is refused here. A pack of this
             // name that already lies in the cache does load, as the table test further down
             // relies on.
             EXPECT_FALSE(packs.AddOrUpdatePack("lang", info));
             bad = info;
             bad.checksumHead = 0;
             EXPECT_FALSE(packs.AddOrUpdatePack("c", bad));
             EXPECT_EQ(t.Names(packs), std::vector<std::string>{"new"});
             const std::string list = kesto_test::TempDir::Slurp(t.Path("packs.dat"));
             // The file is read back as well, since the names in memory alone would not show that
             // refused packs stayed out of it.
             EXPECT_EQ(game::DLC::ReadPackNames(Bytes(list)), std::vector<std::string>{"new"});
             EXPECT_FALSE(t.Exists("new.mtd"));  // written with its first bytes
         }},
        {"a download of size + 1 bytes is accepted, of size + 2 the pack is reset",
         [](PackManagerTest& t) {
             packtest::WriteCache(t.m_cache,
                                  {MakePack("one", 5, 1, Pack::kLive), MakePack("two", 4, 1, Pack::kLive)});
             std::string one = kesto_test::TempDir::Slurp(t.Path("one.lzm"));
             std::string two = kesto_test::TempDir::Slurp(t.Path("two.lzm"));
             // The state files keep the original sizes, so the downloads are now one and two bytes
             // longer than the states say. The extra byte of one does not stop it from mounting.
             t.m_dir.Put("cache/one.lzm", one + "x");
             t.m_dir.Put("cache/two.lzm", two + "xy");
             PackManager& packs = t.Start();
             Pack pack;
             ASSERT_TRUE(packs.FindPack("one", pack));
             EXPECT_TRUE(pack.mounted);
             ASSERT_TRUE(packs.FindPack("two", pack));
             EXPECT_FALSE(pack.mounted);
             EXPECT_EQ(pack.receivedBytes, 0u);
             // The reset has to reach the state file too, or the next start would take the
             // overlong download for complete again.
             EXPECT_EQ(t.State("two").receivedBytes, 0u);
         }},
        {"the paths of castle 3",
         [](PackManagerTest& t) {
             // The installer works out the paths from the folder, name and version alone; no pack
             // has to exist for it.
             const game::DLC::PackInstaller installer(t.m_cache);
             Pack castle;
             castle.name = "castle";
             castle.version = 3;
             EXPECT_EQ(installer.GetStatePath("castle"), t.m_cache + "castle.mtd");
             EXPECT_EQ(installer.GetPackedPath("castle"), t.m_cache + "castle.lzm");
             EXPECT_EQ(installer.GetLibraryPath(castle), t.m_cache + "castle.3.pak");
         }},
        {"an unpack whose header claims more than its stream fails",
         [](PackManagerTest& t) {
             packtest::WriteCache(t.m_cache,
                                  {Received(MakePack("short", 5, 1, Pack::kLive, {{"a", Bytes("abc")}}))});
             std::string packed = kesto_test::TempDir::Slurp(t.Path("short.lzm"));
             // In an LZMA header one property byte and four bytes of dictionary size come first,
             // so byte 5 is the lowest byte of the unpacked size.
             packed[5] = static_cast<char>(packed[5] + 100);
             // The checksum is computed again over the changed header, so verification passes and
             // the failure has to come from the unpacking.
             t.ReplaceDownload("short", packed);
             PackManager& packs = t.Start();
             Pack pack;
             ASSERT_TRUE(packs.FindPack("short", pack));
             EXPECT_FALSE(pack.IsValid());
             EXPECT_EQ(pack.receivedBytes, 0u);
             // A failed unpack must not leave a library behind, since a file under that name would
             // look like an installed one.
             EXPECT_FALSE(t.Exists("short.1.pak"));
             EXPECT_EQ(t.EventErrors(game::DLC::kPackStatusEvent),
                       std::vector<int>{game::DLC::kPackErrorUnpack});
         }},
        {"a state file without its download is deleted",
         [](PackManagerTest& t) {
             PackContent lone = MakePack("lone", 5, 1, Pack::kLive);
             // The state still says downloaded and installed, and the library is written too. The
             // missing download alone makes the manager drop the pack.
             lone.writeDownload = false;
             packtest::WriteCache(t.m_cache, {lone});
             EXPECT_TRUE(t.Start().GetPacks().empty());
             EXPECT_FALSE(t.Exists("lone.mtd"));
         }},
    };
    RunEach(cases);
}

TEST_F(PackManagerTest, TheMendsOfNamesChecksumsUnpackingAndIndexes) {
    const std::vector<Case> cases = {
        {"names outside the plain set create nothing",
         [](PackManagerTest& t) {
             auto listing = [&t] {
                 std::set<std::string> files;
                 // Walks the whole temporary folder and not just the cache, because a name such as
                 // "../x" would create its files beside the cache.
                 for (const auto& entry : std::filesystem::recursive_directory_iterator(t.m_dir.Path()))
                     files.insert(entry.path().string());
                 return files;
             };
             PackManager& packs = t.Start();
             // Taken after the start, which itself creates packs.dat.
             const std::set<std::string> before = listing();
             game::DLC::PackInfo info;
             info.size = 10;
             info.checksumHead = 1;
             info.endDate = game::DLC::PackDate{2100, 1, 1};
             // The explicit length 3 keeps the zero byte inside the name; without it the string
             // would end at "a", a valid name. The 65 letters are one more than the longest name
             // allowed.
             for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string("a\0b", 3),
                                             std::string(65, 'n'), std::string(".hidden")}) {
                 EXPECT_FALSE(packs.AddOrUpdatePack(name, info)) << name;
                 EXPECT_FALSE(packs.SetReceivedBytes(name, 4)) << name;
             }
             EXPECT_TRUE(packs.GetPacks().empty());
             PackManager::DestroyInstance();
             // Listed in the file, they are dropped as well.
             std::vector<uint8_t> list = {4, '.', '.', '/', 'x', 3,   'a', '/', 'b',
                                          7, '.', 'h', 'i', 'd', 'd', 'e', 'n'};
             // The length bytes 4, 3 and 7 match their names, so the list is well formed and only
             // the name check can drop the entries.
             t.m_dir.Put("cache/packs.dat", list);
             EXPECT_TRUE(t.Start().GetPacks().empty());
             PackManager::DestroyInstance();
             // Only the paths are compared, so packs.dat, overwritten above, counts as unchanged
             // while any new file would show.
             EXPECT_EQ(listing(), before);
         }},
        {"a name with capitals unpacks, verifies and mounts",
         [](PackManagerTest& t) {
             packtest::WriteCache(t.m_cache,
                                  {Received(MakePack("Castle", 5, 2, Pack::kLive, {{"a", Bytes("tower")}}))});
             PackManager& packs = t.Start();
             EXPECT_TRUE(t.Exists("Castle.2.pak"));
             // Guards against a path built from a lowered name. It needs a file system that tells
             // capitals from small letters.
             EXPECT_FALSE(t.Exists("castle.2.pak"));
             EXPECT_TRUE(packs.IsPackMounted(5));
             EXPECT_EQ(Read("Castle", "a"), "tower");
             EXPECT_EQ(t.State("Castle").installed, 1);
             // One status event with error 0: the install is reported once, as a success.
             EXPECT_EQ(t.EventErrors(game::DLC::kPackStatusEvent), std::vector<int>{0});
         }},
        {"a checksum mismatch resets with 49963 and mounts nothing",
         [](PackManagerTest& t) {
             packtest::WriteCache(t.m_cache,
                                  {Received(MakePack("bad", 5, 2, Pack::kLive, {{"a", Bytes("tower")}}))});
             std::string state = kesto_test::TempDir::Slurp(t.Path("bad.mtd"));
             // The descriptor begins at byte 4 of the state file and its checksum head 24 bytes
             // later, at byte 28. Flipping the lowest bit always gives another value, whatever the
             // checksum was.
             state[4 + 24] = static_cast<char>(state[4 + 24] ^ 1);
             t.m_dir.Put("cache/bad.mtd", state);
             // The last failed attempt in the system's seconds (the game clock runs faster).
             kesto::SystemImpl::SetTimeSource([]() -> std::int64_t { return 77000; });
             // The host's clock reads 924 here. Taking the time of the failure from it would give
             // 924 below instead of 77.
             t.m_host.gameTime = 77 * 12;
             PackManager& packs = t.Start();
             kesto::SystemImpl::SetTimeSource(nullptr);  // before any check can leave
             EXPECT_FALSE(packs.IsPackMounted(5));
             EXPECT_FALSE(t.Exists("bad.2.pak"));
             EXPECT_EQ(t.State("bad").receivedBytes, 0u);
             // A checksum mismatch is reported with the same error as a failed unpack, so the
             // event does not tell the two apart.
             EXPECT_EQ(t.EventErrors(game::DLC::kPackStatusEvent),
                       std::vector<int>{game::DLC::kPackErrorUnpack});
             EXPECT_TRUE(t.m_host.mounted.empty());
             EXPECT_EQ(packs.GetLastFailedAttempt(), 77u);
             EXPECT_TRUE(packs.IsInterruptionTimerRunning());
         }},
        {"a header claiming 4 GiB is refused without allocating it",
         [](PackManagerTest& t) {
             packtest::WriteCache(t.m_cache,
                                  {Received(MakePack("huge", 5, 2, Pack::kLive, {{"a", Bytes("tower")}}))});
             std::string packed = kesto_test::TempDir::Slurp(t.Path("huge.lzm"));
             // Clears the eight bytes of the unpacked size, 5 to 12. Byte 9 is the fifth of them,
             // so setting it to 1 claims 4294967296 bytes; a size cut to 32 bits would read as 0.
             for (int i = 5; i < 13; ++i) packed[i] = 0;
             packed[9] = 1;  // 1 << 32
             t.ReplaceDownload("huge", packed);
             PackManager& packs = t.Start();
             EXPECT_FALSE(packs.IsPackMounted(5));
             EXPECT_FALSE(t.Exists("huge.2.pak"));
             // The refusal has to come before the output is begun, or at least leave no temporary
             // file behind.
             EXPECT_FALSE(t.Exists("huge.2.pak.tmp"));
         }},
        {"a header claiming more than 64 times the pack is refused",
         [](PackManagerTest& t) {
             std::vector<uint8_t> zeros(200000, 0);
             packtest::WriteCache(t.m_cache,
                                  {Received(MakePack("zeros", 5, 2, Pack::kLive, {{"a", zeros}}))});
             // Makes sure the case tests what it says: 200000 / 64 is 3125, so the packed file
             // must be smaller than 3125 bytes. The header is truthful here, and the ratio alone
             // makes the unpack fail.
             ASSERT_LT(std::filesystem::file_size(t.Path("zeros.lzm")) * 64, 200000u);
             EXPECT_FALSE(t.Start().IsPackMounted(5));
             EXPECT_FALSE(t.Exists("zeros.2.pak"));
         }},
        {"a library failing the index check is never mounted",
         [](PackManagerTest& t) {
             packtest::WriteCache(t.m_cache, {Received(MakePack("junk", 5, 2, Pack::kLive))});
             std::string junk;
             ASSERT_TRUE(
                 kesto::stream::LzmaPack(reinterpret_cast<const uint8_t*>("\xff\xff\xff\x7f junk"), 9, junk));
             t.ReplaceDownload("junk", junk);
             PackManager& packs = t.Start();
             // The size, the checksum and the unpacking are all in order, so only the check of the
             // library's index can keep this pack from mounting.
             EXPECT_FALSE(packs.IsPackMounted(5));
             EXPECT_TRUE(t.m_host.mounted.empty());
             // Installed earlier and damaged since: unpacked again from the
             // checked download before it is mounted.
             PackManager::DestroyInstance();
             packtest::WriteCache(t.m_cache, {MakePack("later", 6, 2, Pack::kLive, {{"a", Bytes("x")}})});
             // The state still says installed and the download is untouched. A start that trusted
             // the flag would mount the damaged library or reset a pack it could repair by itself.
             t.m_dir.Put("cache/later.2.pak", std::string("\xff\xff\xff\x7f damaged"));
             EXPECT_TRUE(t.Start().IsPackMounted(6));
             EXPECT_EQ(Read("later", "a"), "x");
             EXPECT_EQ(t.m_host.mounted, std::vector<std::string>{"later"});
         }},
        {"a pack downloaded unpacked becomes valid and survives a restart",
         [](PackManagerTest& t) {
             PackContent plain = MakePack("plain", 5, 2, Pack::kLive, {{"a", Bytes("flat")}});
             // With packed at 0 the download is the library file itself, so nothing is unpacked
             // and plain.2.pak is what gets verified.
             plain.state.info.packed = 0;
             plain.state.downloaded = plain.state.installed = 0;
             packtest::WriteCache(t.m_cache, {plain});
             // The last ranged chunk brought one byte more.
             t.m_dir.Put("cache/plain.2.pak", kesto_test::TempDir::Slurp(t.Path("plain.2.pak")) + "+");
             // The extra byte must not spoil the checksum, so only as many bytes as the
             // descriptor's size may go into it.
             EXPECT_TRUE(t.Start().IsPackMounted(5));
             EXPECT_EQ(Read("plain", "a"), "flat");
             EXPECT_EQ(t.State("plain").installed, 1);
             kesto::stream::StreamManager::ResetForTests();
             // The stream groups are cleared first, so the entry read next can only come from a
             // mount made by this second start.
             EXPECT_TRUE(t.Start().IsPackMounted(5));
             EXPECT_EQ(Read("plain", "a"), "flat");
         }},
    };
    RunEach(cases);
}

TEST_F(PackManagerTest, AReaderKeepsTheOldBytesOfALibraryUnpackedAgainAndTheNextMountSeesTheNew) {
    packtest::WriteCache(m_cache, {MakePack("castle", 5, 2, Pack::kLive, {{"a", Bytes("old bytes")}})});
    PackManager& packs = Start();
    ASSERT_TRUE(packs.IsPackMounted(5));
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    // This stream stays open while the library under it is replaced, and is closed only at the end
    // of the test.
    kesto::stream::IStream* reader = streams.Open("castle", "a");
    ASSERT_NE(reader, nullptr);

    // The same version arrives again with other bytes and is unpacked over the library.
    kesto_test::TempDir other;
    // Written to a folder of its own, so the new download can be made without touching the library
    // that is mounted now. Both texts are nine bytes long, so only their content tells them apart.
    packtest::WriteCache(other.Path() + "/",
                         {MakePack("castle", 5, 2, Pack::kLive, {{"a", Bytes("new bytes")}})});
    ReplaceDownload("castle", kesto_test::TempDir::Slurp(other / "castle.lzm"));
    Pack pack;
    ASSERT_TRUE(packs.FindPack("castle", pack));
    // The manager has not read the state that ReplaceDownload wrote, so its copy still carries the
    // old size and the new one is set by hand.
    pack.size = State("castle").info.size;
    // Not with less free space than the library needs.
    uint64_t asked = 0;
    // The installer passes the bytes it needs to this function and gives up when the answer is
    // false, before it changes the library.
    EXPECT_FALSE(packs.Installer().Unpack(pack, [&asked](uint64_t bytes) {
        asked = bytes;
        return false;
    }));
    // The library holds an index besides the nine bytes of "new bytes", so it must ask for more
    // than 9.
    EXPECT_GT(asked, 9u);
    // A null function leaves out the check for free space.
    ASSERT_TRUE(packs.Installer().Unpack(pack, nullptr));

    std::string bytes(reader->Size(), '\0');
    reader->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing into the mounted file in place would change what this reader sees. The new library
    // has to take over the name while the old file stays readable for those who hold it open.
    EXPECT_EQ(bytes, "old bytes");
    EXPECT_EQ(Read("castle", "a"), "old bytes");  // still the mounted library
    PackManager::DestroyInstance();
    // Only a new mount opens the file now found under the name, so the new bytes appear after the
    // restart and not before.
    EXPECT_TRUE(Start().IsPackMounted(5));
    EXPECT_EQ(Read("castle", "a"), "new bytes");
    streams.Close("castle", reader);
}

TEST_F(PackManagerTest, TheTrackingEventsCarryThePackAndTheRunLessTheBackground) {
    packtest::WriteCache(m_cache, {Received(MakePack("castle", 5, 2, Pack::kLive))});
    m_host.gameTime = 50;
    PackManager& packs = Start();
    // The one event comes from the start itself, which verifies and unpacks the received pack.
    ASSERT_EQ(m_host.tracking.events.size(), 1u);
    // The leading 0 is the error, 0 for success, and the 50 is the host's game time set above.
    const std::vector<game::TrackingValue> installed = {
        0, std::string("castle"), 100, game::DLC::kPackStatusInstalled, 116500, 50, 12};
    EXPECT_EQ(m_host.tracking.events[0].second, installed);
    EXPECT_EQ(m_host.tracking.events[0].first, game::DLC::kPackStatusEvent);

    // All packs complete with a download run open: its length, less a stay in
    // the background inside it.
    packs.SetDownloadRunStart(g_now);
    m_host.paused = g_now + 2000;
    m_host.resumed = g_now + 7000;
    g_now += 30500;
    packs.CheckPacks();
    ASSERT_EQ(m_host.tracking.events.size(), 2u);
    EXPECT_EQ(m_host.tracking.events[1].first, game::DLC::kPackTimingEvent);
    // 30500 ms have passed and 5000 of them in the background, which leaves 25500 ms; the event
    // carries whole seconds, so 25.
    const std::vector<game::TrackingValue> timing = {game::DLC::kPackTimingAllComplete, 25, 12};
    EXPECT_EQ(m_host.tracking.events[1].second, timing);
    // Sending the event closes the run by setting its start back to 0. This is why the next
    // CheckPacks, with all packs still complete, sends no second one.
    EXPECT_EQ(packs.GetDownloadRunStart(), 0u);
    packs.CheckPacks();  // no run open: nothing more
    EXPECT_EQ(m_host.tracking.events.size(), 2u);
    // A stay in the background that began before the start is not subtracted.
    EXPECT_EQ(packs.SecondsSince(g_now - 10000), 10u);
}

TEST_F(PackManagerTest, MountingFollowsTheKindsAndTheFullReloadMountsEveryValidPack) {
    PackContent late = Received(MakePack("late", 2, 1, Pack::kStartup));
    // With nothing received, late and live are skipped by the first start, so CheckPacks has one
    // pack of each kind to finish later.
    late.receivedAll = false;
    late.state.receivedBytes = 0;
    PackContent live = Received(MakePack("live", 1, 1, Pack::kLive));
    live.receivedAll = false;
    live.state.receivedBytes = 0;
    packtest::WriteCache(m_cache, {MakePack("start", 5, 1, Pack::kStartup), late, live});
    PackManager& packs = Start();
    EXPECT_EQ(m_host.mounted, std::vector<std::string>{"start"});
    EXPECT_EQ(packs.GetIncompletePacks().size(), 2u);
    for (const char* name : {"late", "live"}) {
        Pack pack;
        ASSERT_TRUE(packs.FindPack(name, pack));
        // The size comes from the manager's own copy of the pack, so the count set here is exactly
        // the full download.
        packs.SetReceivedBytes(name, pack.size);
    }
    packs.CheckPacks();
    // The live pack mounts at once with its reload, the startup pack waits.
    EXPECT_EQ(m_host.mounted, (std::vector<std::string>{"start", "live+"}));
    EXPECT_EQ(m_host.waiting, 1);
    // Without the second flag the waiting startup pack stays unmounted, however often this is
    // called.
    packs.MountPacks(true, false);
    EXPECT_EQ(m_host.mounted.size(), 2u);
    packs.MountPacks(true, true);  // the game's full reload
    // Only late is new: the full reload does not mount again what is mounted already.
    EXPECT_EQ(m_host.mounted, (std::vector<std::string>{"start", "live+", "late+"}));
}

// All calls go into one list, so a test sees their order across the different methods. Entries
// from packs begin with the group name and those of the base data with "main:".
struct TextRecorder : game::DLC::ITextTable {
    void Clear() override { calls.push_back("clear"); }
    bool LoadTextFileFromFolder(const kesto::String& group, const kesto::String& file) override {
        calls.push_back(std::string(group.c_str()) + ":" + file.c_str());
        return true;
    }
    bool LoadTextFile(const kesto::String& file) override {
        calls.push_back(std::string("main:") + file.c_str());
        return true;
    }
    void SetLanguage(int language) override { calls.push_back("language " + std::to_string(language)); }
    std::vector<std::string> calls;
};

TEST_F(PackManagerTest, TextsComeFromEveryValidPackInListOrderThenTheBaseData) {
    PackContent expired = MakePack("old", 9, 1, Pack::kLive);
    expired.state.info.endDate = packtest::FixedToday();
    packtest::WriteCache(
        m_cache, {MakePack("low", 2, 1, Pack::kLive), expired, MakePack("high", 5, 1, Pack::kStartup)});
    PackManager& packs = Start();
    TextRecorder texts;
    packs.SetTextTable(&texts);
    packs.LoadTexts(4);
    // The expired pack has the highest id and is still left out; high (id 5) comes before low (id
    // 2). The clear must come first, or it would wipe the texts just loaded, and the language is
    // set last.
    EXPECT_EQ(texts.calls, (std::vector<std::string>{"clear", "high:texts_de", "low:texts_de",
                                                     "main:texts_de", "language 4"}));
    texts.calls.clear();
    packs.LoadTexts(10);  // beyond the tables: English
    // Only the file name falls back to English. The table is still given the number 10 as it was
    // asked for.
    EXPECT_EQ(texts.calls, (std::vector<std::string>{"clear", "high:texts_en", "low:texts_en",
                                                     "main:texts_en", "language 10"}));
    EXPECT_STREQ(PackManager::GetTextFileName(0), "texts_en");
    EXPECT_STREQ(PackManager::GetTextFileName(9), "texts_ru");
}

// Which packs a table is read from: the sources whose records reach the table
// and the source of the record of id 1 that both the packs and the base hold.
struct SourceCase {
    const char* what;
    // Written without tables; the test adds one to each pack, named after the pack, before it
    // fills the cache.
    std::vector<PackContent> packs;
    std::set<std::string> sources;
    std::string winner;
};

// Works on its own copy, so a case can wrap a freshly made pack in place.
PackContent Expired(PackContent pack) {
    pack.state.info.endDate = packtest::FixedToday();
    return pack;
}

TEST_F(PackManagerTest, ATableComesFromEveryValidPackThenTheBaseWithLanguageAndSoundRedirection) {
    // Kind 3 is used for the packs that are not loadable. Such a pack is read as itself even when
    // its name would otherwise send the read to another pack.
    const uint32_t kStart = Pack::kStartup, kLive = Pack::kLive, kOther = 3;
    // The winner is the first source read. With lang (9), middle (5) and zz_lang_2 (2), the turn
    // of lang reads the table of zz_lang_2, so that one beats middle in spite of its low id, and
    // lang is no source at all. With equal versions lang reads a_lang_2, and b_lang_2 is still
    // read as itself.
    const std::vector<SourceCase> cases = {
        {"no packs", {}, {"main"}, "main"},
        {"higher id wins",
         {MakePack("a", 3, 9, kOther), MakePack("b", 7, 1, kOther)},
         {"a", "b", "main"},
         "b"},
        {"an invalid pack is not read",
         {MakePack("a", 3, 1, kOther), Expired(MakePack("b", 7, 1, kOther))},
         {"a", "main"},
         "a"},
        {"lang_2 names read the newest lang_2",
         {MakePack("lang_2", 8, 2, kLive), MakePack("new_lang_2", 4, 5, kLive)},
         {"new_lang_2", "main"},
         "new_lang_2"},
        {"extra_sound and extra_sound_2 read the newest extra_sound_2",
         {MakePack("extra_sound", 9, 1, kLive), MakePack("extra_sound_2", 8, 1, kLive),
          MakePack("extra_sound_2b", 2, 4, kLive)},
         {"extra_sound_2b", "main"},
         "extra_sound_2b"},
        {"equal versions: the higher id is the source",
         {MakePack("lang", 9, 1, kLive), MakePack("a_lang_2", 5, 3, kLive),
          MakePack("b_lang_2", 4, 3, kLive)},
         {"a_lang_2", "b_lang_2", "main"},
         "a_lang_2"},
        {"a pack that is not loadable reads itself",
         {MakePack("lang", 9, 1, kOther), MakePack("x_lang_2", 4, 1, kLive)},
         {"lang", "x_lang_2", "main"},
         "lang"},
        {"a startup pack after a mounted one reads itself",
         {MakePack("first", 10, 1, kStart), MakePack("lang", 9, 1, kStart),
          MakePack("x_lang_2", 4, 1, kLive)},
         {"first", "lang", "x_lang_2", "main"},
         "first"},
        {"lang_3 reads itself",
         {MakePack("lang_3", 9, 1, kLive), MakePack("x_lang_2", 4, 1, kLive)},
         {"lang_3", "x_lang_2", "main"},
         "lang_3"},
        {"the source is read at the redirected pack's turn",
         {MakePack("lang", 9, 1, kLive), MakePack("middle", 5, 1, kOther),
          MakePack("zz_lang_2", 2, 1, kLive)},
         {"zz_lang_2", "middle", "main"},
         "zz_lang_2"},
        {"a source need not be loadable itself",
         {MakePack("lang", 9, 1, kLive), MakePack("old_lang_2", 3, 1, kOther)},
         {"old_lang_2", "main"},
         "old_lang_2"},
        {"an invalid lang_2 is no source",
         {MakePack("lang", 9, 1, kLive), Expired(MakePack("new_lang_2", 3, 5, kLive))},
         {"lang", "main"},
         "lang"},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        PackManager::DestroyInstance();
        std::filesystem::remove_all(m_cache);
        std::filesystem::create_directories(m_cache);
        kesto::stream::StreamManager::ResetForTests();
        m_dir.Put("main/dlctemplate.data", Table("main", 1000));
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), m_dir / "main", kesto::ci_string()));
        // A copy, because the cases are constant and each pack still has to be given its table.
        std::vector<PackContent> packs = c.packs;
        // Each pack gets an id of its own, 100, 101 and so on, well below the 1000 of the base. A
        // pack that is redirected leaves no record, so its name is missing from the sources found.
        int ownId = 100;
        for (PackContent& pack : packs) {
            const std::vector<uint8_t> table = Table(pack.name, ownId++);
            pack.entries.push_back({"dlctemplate.data", std::string(table.begin(), table.end()), false});
        }
        packtest::WriteCache(m_cache, packs);
        PackManager& manager = Start();
        // Also drops the table filled by the case before, whose records would otherwise count as
        // sources here.
        TDLCTemplateManager::DestroyInstance();
        manager.LoadFromAllPacks<TDLCTemplateManager>("dlctemplate.data");  // no manager: nothing happens
        TDLCTemplateManager& table = *TDLCTemplateManager::CreateInstance();
        manager.LoadFromAllPacks<TDLCTemplateManager>("dlctemplate.data");
        // The names are gathered from the records themselves, so a table that was read by mistake
        // shows up as well as one that was missed.
        std::set<std::string> sources;
        for (const auto& entry : table.GetItems()) sources.insert(entry.second->GetString1());
        EXPECT_EQ(sources, c.sources);
        // Checked with ASSERT because the next line uses the pointer.
        ASSERT_NE(table.GetItemById(1), nullptr);
        EXPECT_EQ(table.GetItemById(1)->GetString1(), c.winner);

        // A second call changes nothing.
        const auto before = table.GetItems();
        manager.LoadFromAllPacks<TDLCTemplateManager>("dlctemplate.data");
        EXPECT_EQ(table.GetItems(), before);
    }
}

}  // namespace
