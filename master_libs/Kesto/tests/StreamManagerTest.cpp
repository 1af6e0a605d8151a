/*
 * Checks how stream groups find, open, read and release files on disk. The fixture tests go
 * through the one StreamManager of the process, which asks the sources of a group in the order
 * they were added; the plain tests drive a DirStreamFactory directly. A stream goes from Open
 * through Start, Read and Finish back to Close, and Close has to go to the group or factory that
 * opened it. Folders are listed when added, so several tests change the disk afterwards to
 * separate what is listed from what can still be read. Descriptor counts show that streams that
 * were never started do not exhaust the process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "master_libs/Kesto/stream/DirStreamFactory.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/IStreamFactory.h"
#include "master_libs/Kesto/stream/MMapStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using kesto::ci_string;
using kesto::String;
using kesto::stream::IStream;
using kesto::stream::MMapStream;
using kesto::stream::StreamManager;
using kesto_test::TempDir;

// Size is asked after Start, because a stream has its bytes only between Start and Finish. The
// string is cut to the count Read returns, so a short read shows up as shorter text. The stream
// still belongs to the caller, who must Close it.
std::string ReadWhole(IStream* s) {
    s->Start();
    std::string out(s->Size(), '\0');
    out.resize(s->Read(out.data(), static_cast<uint32_t>(out.size())));
    s->Finish();
    return out;
}

// The manager outlives each test, so it is reset on both sides: a folder left in "main" would
// otherwise answer for names in the next test, and its temporary directory would be gone by then.
class StreamManagerTest : public ::testing::Test {
protected:
    void SetUp() override { StreamManager::ResetForTests(); }
    void TearDown() override { StreamManager::ResetForTests(); }
    // Bound when the fixture is built, before SetUp runs, so the instance has to stay at the same
    // address across ResetForTests.
    StreamManager& manager = StreamManager::GetInstance();
};

TEST_F(StreamManagerTest, FirstRegisteredFolderServesAName) {
    TempDir first, second;
    first.Put("shared.txt", "from first");
    second.Put("shared.txt", "from second");
    second.Put("only.txt", "second only");
    ASSERT_TRUE(manager.AddFolder("main", first.Path(), "*"));
    // Group names ignore case, so this folder joins "main" as its second source. The trailing
    // slash and the empty filter mean the same as the plain path and "*" above.
    ASSERT_TRUE(manager.AddFolder("MAIN", second.Path() + "/", ""));

    IStream* s = manager.Open(StreamManager::GetMainGroup(), "SHARED.TXT");
    ASSERT_NE(s, nullptr);
    // String compares without regard to case, so this holds for either spelling; the c_str check
    // below is the one that sees the actual letters.
    EXPECT_EQ(s->GetName(), String("shared.txt"));
    EXPECT_STREQ(s->GetName().c_str(), "SHARED.TXT");  // named as asked
    EXPECT_EQ(ReadWhole(s), "from first");
    EXPECT_FALSE(s->IsOpen());  // mapped only between Start and Finish
    manager.Close("main", s);

    // The first folder does not list this name, so the search goes on to the second.
    IStream* t = manager.Open("main", "Only.Txt");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ReadWhole(t), "second only");
    manager.Close("main", t);
}

TEST_F(StreamManagerTest, MissingGroupsNamesAndPathsGiveNothing) {
    TempDir dir;
    dir.Put("a.txt", "a");
    // A folder that cannot be listed is refused, and the group named with it still opens nothing
    // further down.
    EXPECT_FALSE(manager.AddFolder("extra", dir / "missing", "*"));
    ASSERT_TRUE(manager.AddFolder("main", dir.Path(), "*"));
    EXPECT_EQ(manager.Open("nogroup", "a.txt"), nullptr);
    EXPECT_EQ(manager.Open("extra", "a.txt"), nullptr);
    EXPECT_EQ(manager.Open("main", "b.txt"), nullptr);
    // Closing null is accepted, so callers may hand back the result of a failed Open.
    manager.Close("main", nullptr);
}

TEST_F(StreamManagerTest, FileWithCapitalsOnDiskIsListedButNotOpened) {
    // Opening lower-cases the file-name part, so content is stored lower-case.
    TempDir dir;
    dir.Put("Upper.txt", "u");
    ASSERT_TRUE(manager.AddFolder("main", dir.Path(), "*"));
    // The listing matches without regard to case and has the name, but the path then opened ends
    // in "upper.txt", which a case-sensitive file system does not have.
    EXPECT_EQ(manager.Open("main", "Upper.txt"), nullptr);
}

TEST_F(StreamManagerTest, ClosingThroughAnotherGroupLeavesTheStreamAlive) {
    TempDir a, b;
    a.Put("x.txt", "xa");
    b.Put("x.txt", "xb");
    ASSERT_TRUE(manager.AddFolder("main", a.Path(), "*"));
    ASSERT_TRUE(manager.AddFolder("pets", b.Path(), "*"));
    IStream* s = manager.Open("main", "x.txt");
    ASSERT_NE(s, nullptr);
    // Neither a group that has a file of the same name nor a group that does not exist may release
    // a stream it did not open.
    manager.Close("pets", s);
    manager.Close("unknown", s);
    EXPECT_EQ(ReadWhole(s), "xa");  // still alive: ASan would flag a freed stream
    manager.Close("main", s);
}

TEST_F(StreamManagerTest, CurrentGroupIsSettableAndResetToMain) {
    EXPECT_EQ(StreamManager::GetCurrentGroup(), String("main"));
    StreamManager::SetCurrentGroup("pets");
    EXPECT_EQ(StreamManager::GetCurrentGroup(), String("pets"));
    // The current group is static state like the folders, so a reset has to bring it back as well.
    StreamManager::ResetForTests();
    EXPECT_EQ(StreamManager::GetCurrentGroup(), StreamManager::GetMainGroup());
}

TEST(DirStreamFactory, ListsFilesOnlyAndFiltersByExtension) {
    TempDir dir;
    dir.Put("a.png", "1");
    dir.Put("b.xml", "2");
    dir.Put("noext", "3");
    dir.Put("sub/c.png", "4");
    kesto::stream::DirStreamFactory factory(ci_string(dir.Path().c_str()), "");
    EXPECT_EQ(factory.GetExtension(), "*");
    EXPECT_EQ(factory.GetPath().back(), '/');
    // a.png, b.xml and noext are counted; the folder "sub" and the file inside it are not.
    EXPECT_EQ(factory.GetFileCount(), 3u);
    EXPECT_FALSE(factory.HasFile("sub"));

    // The filter is an extension and not a pattern: "PNG" finds a.png in any case, a name without
    // a dot counts as its own extension, and "*.*" matches nothing.
    struct Case {
        const char* filter;
        std::vector<ci_string> names;
    } cases[] = {
        {"", {"a.png", "b.xml", "noext"}},
        {"*", {"a.png", "b.xml", "noext"}},
        {"PNG", {"a.png"}},
        {"noext", {"noext"}},
        {"*.*", {}},
    };
    for (const Case& c : cases) {
        // The leftover entry must be gone afterwards: the list is replaced, not appended to.
        std::vector<ci_string> names = {"stale"};
        factory.GetFileList(names, c.filter);
        // Directory order is not defined, so both sides are compared sorted.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << c.filter;
    }

    dir.Put("late.txt", "5");
    // The listing is a snapshot, and a file added later stays unknown until Refresh.
    EXPECT_FALSE(factory.HasFile("late.txt"));
    factory.Refresh();
    EXPECT_TRUE(factory.HasFile("LATE.TXT"));
}

// Iterating the directory takes a descriptor itself, which is counted too. It is in every count
// alike, so differences between two calls are exact.
int OpenDescriptors() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Streams opened and never started (a resource may keep one for long) hold
// at most kHeldLimit descriptors between them, and every one is closed again.
TEST(DirStreamFactory, StreamsNeverStartedHoldFewDescriptorsAndCloseThemAll) {
    // Three times the limit, so that two thirds of the streams must manage without a kept
    // descriptor.
    constexpr int kFiles = 3 * MMapStream::kHeldLimit;
    TempDir dir;
    // Length and letter together identify a file: f1 and f27 both hold 'b', but 11 and 37 of them.
    for (int i = 0; i < kFiles; ++i) dir.Put("f" + std::to_string(i), std::string(10 + i, 'a' + i % 26));
    kesto::stream::DirStreamFactory factory(ci_string(dir.Path().c_str()), "");
    const int before = OpenDescriptors();

    // Going round again would show a held count that was not given back, since the next round
    // would then keep fewer than kHeldLimit.
    for (int round = 0; round < 3; ++round) {
        std::vector<IStream*> streams;
        for (int i = 0; i < kFiles; ++i) {
            streams.push_back(factory.Open(String("F" + std::to_string(i))));
            ASSERT_NE(streams.back(), nullptr);
        }
        EXPECT_EQ(OpenDescriptors(), before + MMapStream::kHeldLimit);
        if (round == 0) {
            // Handed back unstarted.
            for (IStream* s : streams) EXPECT_TRUE(factory.Close(s));
        } else {
            // Started and finished: each reads its own file, with or without a kept descriptor.
            for (int i = 0; i < kFiles; ++i) {
                if (round == 1) {
                    EXPECT_EQ(ReadWhole(streams[i]), std::string(10 + i, 'a' + i % 26)) << i;
                } else {
                    streams[i]->Finish();  // a Finish with no Start lets go of it too
                }
            }
            // Counted before any Close: Finish alone has to let go of the descriptors.
            EXPECT_EQ(OpenDescriptors(), before);
            for (IStream* s : streams) EXPECT_TRUE(factory.Close(s));
        }
        EXPECT_EQ(OpenDescriptors(), before) << round;
    }

    // Looking again keeps one descriptor, not two.
    MMapStream looked(dir / "f1");
    ASSERT_TRUE(looked.Look());
    ASSERT_TRUE(looked.Look());
    EXPECT_EQ(OpenDescriptors(), before + 1);
}

TEST_F(StreamManagerTest, OpenAndCloseFromSeveralThreads) {
    TempDir dir;
    for (int i = 0; i < 8; ++i) dir.Put("f" + std::to_string(i) + ".txt", std::string(100 + i, 'a' + i));
    ASSERT_TRUE(manager.AddFolder("main", dir.Path(), "*"));
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; what is captured by
        // reference lives until the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                const int i = (t + round) % 8;
                IStream* s =
                    StreamManager::GetInstance().Open("main", String("F" + std::to_string(i) + ".TXT"));
                // A failed Open is only skipped here, and shows as a total below 4 * 50 = 200
                // after the joins.
                if (s == nullptr) continue;
                if (ReadWhole(s) == std::string(100 + i, 'a' + i)) ++good;
                StreamManager::GetInstance().Close("main", s);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(good.load(), 200);
}

std::string WholeText(const kesto::stream::WholeFile& whole) {
    return std::string(reinterpret_cast<const char*>(whole.bytes.get()), whole.size);
}

// A listed file read whole gives what a stream of the factory started on it
// gives, and where a stream would give nothing, so does the whole read.
TEST(DirStreamFactory, AWholeReadGivesWhatAStartedStreamWould) {
    using kesto::stream::WholeRead;
    // One size on each side of the boundary: exactly kReadLimit bytes are still read whole, one
    // more is left to a stream.
    const std::string limit(MMapStream::kReadLimit, 'l');
    const std::string large(MMapStream::kReadLimit + 1, 'L');
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> change;  // after the folder is listed
        WholeRead read;
        std::string bytes;
    } cases[] = {
        {"small", [](const TempDir&) {}, WholeRead::kRead, "first"},
        {"at the read limit", [&](const TempDir& d) { d.Put("t.bin", limit); }, WholeRead::kRead, limit},
        {"over the read limit", [&](const TempDir& d) { d.Put("t.bin", large); }, WholeRead::kAsStream,
         large},
        {"emptied", [](const TempDir& d) { d.Put("t.bin", ""); }, WholeRead::kFailed, ""},
        {"removed", [](const TempDir& d) { ASSERT_TRUE(d.Remove("t.bin")); }, WholeRead::kFailed, ""},
        {"a folder in its place",
         [](const TempDir& d) {
             ASSERT_TRUE(d.Remove("t.bin"));
             ASSERT_EQ(::mkdir((d / "t.bin").c_str(), 0700), 0);
         },
         WholeRead::kFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Put("t.bin", "first");
        kesto::stream::DirStreamFactory factory(ci_string(dir.Path().c_str()), "");
        // The factory has listed t.bin by now, so each change meets a listing that is out of date.
        c.change(dir);
        kesto::stream::WholeFile whole;
        EXPECT_EQ(factory.ReadWhole("T.BIN", whole), c.read);
        // Only kRead fills the result. For kAsStream it stays empty, and the caller has to open a
        // stream for the bytes.
        EXPECT_EQ(WholeText(whole), c.read == WholeRead::kRead ? c.bytes : "");
        IStream* s = factory.Open("t.bin");
        if (c.read == WholeRead::kFailed) {
            // A file that cannot be served may show either as a null stream or as one that does
            // not open at Start; both are accepted.
            if (s != nullptr) {
                s->Start();
                EXPECT_FALSE(s->IsOpen());
                s->Finish();
            }
        } else {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(ReadWhole(s), c.bytes);
        }
        if (s != nullptr) {
            EXPECT_TRUE(factory.Close(s));
        }
    }

    // Not listed, or listed under capitals (opened lower-cased, as a stream is).
    TempDir dir;
    dir.Put("Upper.txt", "u");
    kesto::stream::DirStreamFactory factory(ci_string(dir.Path().c_str()), "");
    kesto::stream::WholeFile whole;
    EXPECT_EQ(factory.ReadWhole("other.txt", whole), WholeRead::kNotHere);
    EXPECT_EQ(factory.ReadWhole("Upper.txt", whole), WholeRead::kFailed);
    EXPECT_EQ(factory.Open("Upper.txt"), nullptr);
}

// The whole read asks the group's sources as Open does: the first that has
// the name answers, even when it then cannot read it.
TEST_F(StreamManagerTest, AWholeReadComesFromTheSourceOpenWouldUse) {
    using kesto::stream::WholeRead;
    TempDir first, second;
    first.Put("shared.txt", "from first");
    first.Put("gone.txt", "first, then removed");
    second.Put("shared.txt", "from second");
    second.Put("gone.txt", "from second");
    second.Put("only.txt", "second only");
    auto memory = std::make_shared<kestotest::MemoryFiles>();
    const std::string packed = "in memory";
    memory->files[String("packed.txt")] = std::vector<uint8_t>(packed.begin(), packed.end());
    ASSERT_TRUE(manager.AddFolder("main", first.Path(), "*"));
    // Placed between the two folders, so a name only the second folder has must pass this source
    // as well.
    manager.AddFactory("main", memory);
    ASSERT_TRUE(manager.AddFolder("main", second.Path(), "*"));
    // Removed after listing: the first folder still claims the name, and the readable copy in the
    // second must not be used instead.
    ASSERT_TRUE(first.Remove("gone.txt"));

    struct Case {
        const char* group;
        const char* name;
        WholeRead read;
        std::string bytes;
    } cases[] = {
        {"main", "SHARED.TXT", WholeRead::kRead, "from first"},
        {"Main", "only.txt", WholeRead::kRead, "second only"},
        {"main", "gone.txt", WholeRead::kFailed, ""},
        {"main", "packed.txt", WholeRead::kAsStream, ""},
        {"main", "none.txt", WholeRead::kNotHere, ""},
        {"nogroup", "shared.txt", WholeRead::kNotHere, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kesto::stream::WholeFile whole;
        EXPECT_EQ(manager.ReadWhole(c.group, c.name, whole), c.read);
        EXPECT_EQ(WholeText(whole), c.bytes);
        IStream* s = manager.Open(c.group, c.name);
        EXPECT_EQ(s != nullptr, c.read == WholeRead::kRead || c.read == WholeRead::kAsStream);
        if (s == nullptr) continue;
        // The memory source offers no whole read, so its case carries no bytes and its stream is
        // compared with the packed text.
        EXPECT_EQ(ReadWhole(s), c.read == WholeRead::kRead ? c.bytes : packed);
        manager.Close(c.group, s);
    }
    // Streams of the memory source are tracked in `open`, so an empty one shows that each was
    // handed back through the group.
    EXPECT_TRUE(memory->open.empty());
}

}  // namespace
