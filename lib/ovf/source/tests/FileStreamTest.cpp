/*
 * Exercises ovf::FileStream and the path resolver beneath it with real files in the core's base
 * folders: open flags, positions, path rules, CRC checks, redirects and queued reads. The fixture
 * makes a core for each test and resets the shared FileTables before and after, because search
 * folders, redirects and CRC entries set by one test would otherwise reach the next. Asynchronous
 * tests hand ReadASync a buffer and a Completion whose callback runs on the background reader, so
 * both must stay alive until it has run. Closing the stream or destroying the core also waits for
 * reads already queued.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovf/source/Clock.h"
#include "lib/ovf/source/Console.h"
#include "lib/ovf/source/Core.h"
#include "lib/ovf/source/FileStream.h"
#include "lib/ovf/source/FileSystem.h"
#include "lib/ovf/source/Profiler.h"
#include "lib/ovf/source/ReadASyncThread.h"
#include "lib/ovf/source/tests/TestCore.h"

namespace {

using ovf_test::CoreTest;
using ovf_test::ReadFile;
using ovf_test::WriteFile;

class FileStreamTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        ovf::FileTables::ResetForTests();
        MakeCore(MakeSettings());
    }
    // The console writer may still hold a pointer to m_console, so it is detached before the
    // fixture object goes away. The console and profiling switches are global as well and would
    // carry over into later tests.
    void TearDown() override {
        ovf::FileTables::ResetForTests();
        ovf::SetConsoleWriter(nullptr, nullptr);
        ovf::SetConsoleEnabled(false);
        ovf::SetProfilingEnabled(false);
        CoreTest::TearDown();
    }
    std::string InBase(int index, const std::string& name) const { return Base(index) + "/" + name; }
    // Asks the resolver directly, without opening a file. The flags that come back can hold more
    // than those passed in, because a mount adds its own. They are copied out even when resolving
    // fails.
    bool Resolve(const std::string& path, int flags, std::string* out, int* outFlags = nullptr) {
        int effective = 0;
        const bool ok = m_core->GetFileSystem().ResolvePath(path.c_str(), flags, out, &effective);
        if (outFlags != nullptr) *outFlags = effective;
        return ok;
    }
    // Collects console output in m_console. A line may arrive in several pieces, each with its own
    // length, so the pieces are appended and tests compare the joined text.
    void CaptureConsole() {
        ovf::SetConsoleEnabled(true);
        ovf::SetConsoleWriter(
            [](const char* piece, std::size_t length, void* context) {
                static_cast<std::string*>(context)->append(piece, length);
            },
            &m_console);
    }
    std::string m_console;
};

// Runs each flag combination against a file that is either present with "hello" or absent. In
// these values 0x1 asks for reading, 0x2 for writing and 0x8 empties the file, so 0x1a on an
// existing file leaves it with no bytes while 0x02 leaves all five.
TEST_F(FileStreamTest, OpenFlagTable) {
    const std::string existing = InBase(0, "existing.bin");
    struct Case {
        int flags;
        bool fileExists;
        bool opens;
        std::string contentsAfter;  // "-" when the file must not exist
    };
    const Case cases[] = {
        {0x1a, false, true, ""},       // create
        {0x1a, true, true, ""},        // empty an existing file
        {0x02, true, true, "hello"},   // write alone keeps the contents
        {0x02, false, false, "-"},     // and needs the file
        {0x01, false, false, "-"},     // read needs the file
        {0x03, false, true, ""},       // read with write creates
        {0x00, true, false, "hello"},  // no read, no write: nothing opens
        {0x09, true, true, ""},        // truncate applies to readers too
    };
    for (const Case& c : cases) {
        // Each case starts from a known state; a file created by the previous case would otherwise
        // satisfy one that expects it to be missing.
        std::remove(existing.c_str());
        if (c.fileExists) WriteFile(existing, "hello");
        ovf::FileStream stream;
        EXPECT_EQ(stream.Open("existing.bin", c.flags), c.opens) << std::hex << c.flags;
        EXPECT_EQ(stream.IsOpen(), c.opens);
        if (c.opens) {
            EXPECT_EQ(stream.Tell(), 0);
            EXPECT_EQ(stream.GetSize(), static_cast<int>(c.contentsAfter.size()));
            EXPECT_EQ(stream.CanRead(), (c.flags & 1) != 0);
            EXPECT_EQ(stream.CanWrite(), (c.flags & 2) != 0);
        }
        stream.Close();
        // The disk is examined after Close, so the check covers what was really left behind and
        // not just what the stream reported.
        struct stat info {};
        if (c.contentsAfter == "-") {
            EXPECT_NE(stat(existing.c_str(), &info), 0) << std::hex << c.flags;
        } else {
            EXPECT_EQ(ReadFile(existing), c.contentsAfter) << std::hex << c.flags;
        }
    }
}

TEST_F(FileStreamTest, PositionsSizesAndPeek) {
    WriteFile(InBase(0, "data.bin"), "0123456789");
    // With 0x4 the stream starts at the end, here position 10, so a read finds no bytes and
    // returns 0 rather than an error.
    ovf::FileStream atEnd("data.bin", 0x1 | 0x4);
    ASSERT_TRUE(atEnd.IsOpen());
    EXPECT_EQ(atEnd.Tell(), 10);
    char buffer[16] = {};
    EXPECT_EQ(atEnd.Read(buffer, 4), 0);  // nothing between the position and the size

    ovf::FileStream stream("data.bin", 0x3);
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_TRUE(stream.IsFile());
    // Peek hands out "012" but leaves the position at 0, so the following Read starts again from
    // the first byte.
    EXPECT_EQ(stream.Peek(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "012");
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(stream.Read(buffer, 4), 4);
    EXPECT_EQ(stream.Write("AB", 2), 2);  // after a read, at position 4
    // Sixteen bytes are asked for from offset 3, but the file has ten, so 7 come back. They
    // include the "AB" just written over positions 4 and 5, which shows that the write is visible
    // to reads before Close.
    EXPECT_EQ(stream.ReadWithOffset(buffer, 16, 3), 7);
    EXPECT_EQ(std::string(buffer, 7), "3AB6789");
    EXPECT_EQ(stream.Tell(), 6);  // a positioned read does not move the stream
    // Origin 2 counts from the end: 10 + 5 puts the position at 15, past the last byte. Writing
    // one byte there makes the size 16, and positions 10 to 14 become zero bytes.
    EXPECT_TRUE(stream.Seek(5, 2));
    EXPECT_EQ(stream.Write("Z", 1), 1);
    EXPECT_EQ(stream.GetSize(), 16);
    // Origin 1 counts from the current position: 16 - 2 is 14, so the two bytes left are the last
    // zero and the 'Z'.
    EXPECT_TRUE(stream.Seek(-2, 1));
    EXPECT_EQ(stream.Read(buffer, 16), 2);
    EXPECT_EQ(buffer[1], 'Z');
    // The origins used here are 0, 1 and 2; an unknown one such as 7 is refused.
    EXPECT_FALSE(stream.Seek(0, 7));
    stream.Close();
    EXPECT_EQ(ReadFile(InBase(0, "data.bin")), std::string("0123AB6789") + std::string(5, '\0') + "Z");
}

// While blocked, a stream turns down reads, writes, peeks, seeks and opens, and reports error 11.
// The block is temporary: once lifted, the next successful read starts at the old position and
// sets the error back to 0.
TEST_F(FileStreamTest, ABlockedStreamRefusesWithErrorEleven) {
    WriteFile(InBase(0, "b.bin"), "abc");
    ovf::FileStream stream("b.bin", 0x3);
    ASSERT_TRUE(stream.IsOpen());
    stream.SetBlocked(true);
    char buffer[4];
    EXPECT_EQ(stream.Read(buffer, 1), -1);
    EXPECT_EQ(stream.GetErrorCode(), 11);
    EXPECT_EQ(stream.Write("x", 1), -1);
    EXPECT_EQ(stream.Peek(buffer, 1), -1);
    EXPECT_FALSE(stream.Seek(0, 0));
    EXPECT_FALSE(stream.Open("b.bin", 0x1));
    EXPECT_EQ(stream.GetErrorCode(), 11);
    EXPECT_TRUE(stream.IsOpen());  // a refused re-open leaves the stream as it was
    stream.SetBlocked(false);
    EXPECT_EQ(stream.Read(buffer, 3), 3);
    EXPECT_EQ(stream.GetErrorCode(), 0);
}

// Bits 0x400 to 0x1000 of the flags pick the base folder, and the pairing is not in numeric order:
// 0x0c00 gives folder 4 while 0x1000 gives folder 3. Values 0x1400 and 0x1c00 fall back to folder
// 0, as does no selection at all. A name that already lies in a framework folder is kept, so
// resolving twice does not add the prefix twice.
TEST_F(FileStreamTest, ResolverPlacesNamesUnderTheirBaseFolder) {
    ASSERT_TRUE(m_core->GetFileSystem().AddMount("sounds", "audio/sfx", 0x80000));
    struct Case {
        std::string path;
        int flags;
        std::string want;
        int addedFlags;
    };
    // The mount swaps "/sounds" for "audio/sfx" under folder 0 and adds its own flag to the
    // result. "..name" passes because it merely begins with dots and is not a step to the parent
    // folder.
    const Case cases[] = {
        {"save.dat", 0x400, InBase(1, "save.dat"), 0},
        {InBase(1, "save.dat"), 0x400, InBase(1, "save.dat"), 0},
        {"a/b.txt", 0x800, InBase(2, "a/b.txt"), 0},
        {"x", 0x1000, InBase(3, "x"), 0},
        {"x", 0x0c00, InBase(4, "x"), 0},
        {"x", 0x1400, InBase(0, "x"), 0},
        {"x", 0x1c00, InBase(0, "x"), 0},
        {"/sounds/x.wav", 0, InBase(0, "audio/sfx/x.wav"), 0x80000},
        {"dir/", 0, InBase(0, "dir"), 0},
        {InBase(3, "inside.bin"), 0, InBase(3, "inside.bin"), 0},  // any framework folder
        {"c:relative", 0, "c:relative", 0},
        {"..name", 0, InBase(0, "..name"), 0},
    };
    for (const Case& c : cases) {
        std::string resolved;
        int flags = 0;
        ASSERT_TRUE(Resolve(c.path, c.flags, &resolved, &flags)) << c.path;
        EXPECT_EQ(resolved, c.want) << c.path;
        EXPECT_EQ(flags, c.flags | c.addedFlags) << c.path;
    }
}

// Covers parent steps with either slash, absolute paths outside the base folders and an overlong
// name. Base(1) + "0/x" starts with the same characters as a real base folder but names a sibling,
// so a plain prefix comparison would wrongly accept it. "/sounds/x.wav" is refused here because
// this test adds no mount.
TEST_F(FileStreamTest, ResolverRefusesNamesThatLeaveTheFrameworkFolders) {
    const std::string tooLong(3000, 'n');
    for (const std::string& path :
         {std::string("../secret"), std::string("a/../../b"), std::string("a\\..\\b"), std::string(".."),
          std::string("/etc/passwd"), std::string("/sounds/x.wav"), Base(1) + "0/x", m_temp.Path() + "/other",
          tooLong}) {
        std::string resolved;
        EXPECT_FALSE(Resolve(path, 0x400, &resolved)) << path;
        ovf::FileStream stream;
        // 0x1a would create the file, so a refusal that came too late would leave one on disk; the
        // stat below looks for that.
        EXPECT_FALSE(stream.Open(path.c_str(), 0x1a | 0x400)) << path;
    }
    struct stat info {};
    EXPECT_NE(stat((m_temp.Path() + "/other").c_str(), &info), 0);
}

TEST_F(FileStreamTest, WorkingFolderLowerCaseAndLeadingDots) {
    // Stands in for the process working folder, so the test can change it without affecting the
    // rest of the process.
    struct FixedFolder : ovf::FileSystem::WorkingFolder {
        std::string folder;
        bool Get(char* buffer, std::size_t size) override {
            std::snprintf(buffer, size, "%s", folder.c_str());
            return true;
        }
    } working;
    working.folder = Base(2);
    m_core->GetFileSystem().SetWorkingFolder(&working);
    std::string resolved;
    ASSERT_TRUE(Resolve("w.txt", 0x1800, &resolved));
    EXPECT_EQ(resolved, InBase(2, "w.txt"));
    working.folder = Base(3);  // fetched anew on every use
    ASSERT_TRUE(Resolve("w.txt", 0x1800, &resolved));
    EXPECT_EQ(resolved, InBase(3, "w.txt"));
    // The file system keeps the pointer between calls, and working is a local object, so it is
    // taken back before the test ends.
    m_core->GetFileSystem().SetWorkingFolder(nullptr);

    // Base folder 4 empty: names stay relative; only leading "./" pairs go.
    m_core->GetFileSystem().SetBaseFolder(4, "");
    ovf::FileStream stream;
    // The open fails since there is no such file, yet the name is already set, which lets the test
    // see how far the path was cleaned.
    EXPECT_FALSE(stream.Open("./a/./b", 0x1 | 0x0c00));
    EXPECT_EQ(stream.GetName(), "a/./b");

    m_core->GetFileSystem().SetBaseFolder(4, Base(4));
    m_core->GetFileSystem().SetLowerCase(true);
    WriteFile(InBase(4, "mixed.txt"), "m");
    ovf::FileStream lower("MiXeD.TXT", 0x1 | 0x0c00);
    EXPECT_TRUE(lower.IsOpen());
}

// Search folders come into play for relative names, so base folder 4 is emptied first; otherwise
// "found.txt" would be placed under it. Bare names drop the folders in front:
// "deep/folder/bare.txt" opens "bare.txt" in folder 0, either through flag 0x80 on one open or
// through the bareNames setting.
TEST_F(FileStreamTest, SearchFoldersAndBareNames) {
    const std::string alternative = m_temp / "alt";
    mkdir(alternative.c_str(), 0700);
    WriteFile(alternative + "/found.txt", "alt");
    ASSERT_TRUE(ovf::FileTables::Get().SetSearchFolder(3, alternative.c_str()));
    // A folder name of 64 characters is too long for the table and is refused.
    EXPECT_FALSE(ovf::FileTables::Get().SetSearchFolder(1, std::string(64, 'f').c_str()));
    m_core->GetFileSystem().SetBaseFolder(4, "");
    ovf::FileStream searched("found.txt", 0x1 | 0x0c00);
    ASSERT_TRUE(searched.IsOpen());
    char buffer[8] = {};
    EXPECT_EQ(searched.Read(buffer, 8), 3);
    EXPECT_STREQ(buffer, "alt");

    WriteFile(InBase(0, "bare.txt"), "bare");
    ovf::FileStream bare("deep/folder/bare.txt", 0x1 | 0x80);
    EXPECT_TRUE(bare.IsOpen());
    ovf::FileStream notBare("deep/folder/bare.txt", 0x1);
    EXPECT_FALSE(notBare.IsOpen());
    ovf::FileTables::Get().bareNames = true;
    ovf::FileStream bareBySetting("deep/folder/bare.txt", 0x1);
    EXPECT_TRUE(bareBySetting.IsOpen());
}

TEST_F(FileStreamTest, FoldersDoNotOpenAsFiles) {
    mkdir(InBase(0, "folder").c_str(), 0700);
    ovf::FileStream stream;
    EXPECT_FALSE(stream.Open("folder", 0x1));
    EXPECT_FALSE(stream.Open("", 0x1));
}

// CRC entries are keyed by the name the caller asks for, mount prefix included, not by the path on
// disk. The mount's 0x80000 flag takes part in switching the check on. A mismatch closes the
// stream with error 1, while a file without an entry opens with no message.
TEST_F(FileStreamTest, CrcCheckOfMountedFiles) {
    ASSERT_TRUE(m_core->GetFileSystem().AddMount("checked", "c", 0x80000));
    mkdir(InBase(0, "c").c_str(), 0700);
    const std::string contents = "the checked contents";
    WriteFile(InBase(0, "c/good.bin"), contents);
    WriteFile(InBase(0, "c/bad.bin"), contents);
    WriteFile(InBase(0, "c/empty.bin"), "");
    WriteFile(InBase(0, "c/unlisted.bin"), contents);
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(contents.data()), contents.size()));
    auto& crcs = ovf::FileTables::Get().crcs;
    crcs["/checked/good.bin"] = {crc, false};
    // Flipping one bit is enough to make the stored value differ from the real checksum.
    crcs["/checked/bad.bin"] = {crc ^ 1u, false};
    // No checksum is worked out for an empty file, so the wrong value 1234 does not keep it from
    // opening.
    crcs["/checked/empty.bin"] = {1234, false};
    CaptureConsole();

    ovf::FileStream good("/checked/good.bin", 0x1);
    EXPECT_TRUE(good.IsOpen());
    // The check has to read the contents, so the position must be back at 0 before the caller sees
    // the stream.
    EXPECT_EQ(good.Tell(), 0);
    ovf::FileStream unlisted("/checked/unlisted.bin", 0x1);
    EXPECT_TRUE(unlisted.IsOpen());
    ovf::FileStream bad;
    EXPECT_FALSE(bad.Open("/checked/bad.bin", 0x1));
    EXPECT_FALSE(bad.IsOpen());
    EXPECT_EQ(bad.GetErrorCode(), 1);
    ovf::FileStream empty("/checked/empty.bin", 0x1);
    EXPECT_TRUE(empty.IsOpen());
    // The messages follow the order in which the files were opened, so moving the opens above
    // changes this text.
    EXPECT_EQ(m_console,
              "Corrupted file : /checked/bad.bin\nEmpty file. No crc check to do : /checked/empty.bin\n");
}

// Asking for "asked.bin" opens "real.bin", whose first four bytes are stored altered. The redirect
// is keyed by the name without its base folder, whereas the CRC entry uses the full path. The
// checksum is that of the original text, so it matches once the header has been restored.
TEST_F(FileStreamTest, RedirectedFilesRestoreTheirHeaderAndAreChecked) {
    std::string original = "HEADpayload";
    std::string stored = original;
    ovf::FileStreamImpl::AlterHeaderBytes(reinterpret_cast<unsigned char*>(stored.data()), 4);
    ASSERT_NE(stored.substr(0, 4), "HEAD");
    WriteFile(InBase(0, "real.bin"), stored);
    ovf::FileTables::Get().redirects["asked.bin"] = "real.bin";
    ovf::FileTables::Get().crcs[InBase(0, "asked.bin")] = {
        static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(original.data()), original.size())),
        false};

    ovf::FileStream stream(InBase(0, "asked.bin").c_str(),
                           0x1);  // the base folder prefix is skipped for lookup
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetFlags() & 0xc0000, 0xc0000);
    char buffer[16] = {};
    // Reading four bytes from position 2 crosses the end of the header: "AD" has to be restored
    // and "pa" left alone. Restoring therefore depends on the position in the file, not on where a
    // read begins.
    ASSERT_TRUE(stream.Seek(2, 0));
    EXPECT_EQ(stream.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "ADpa");
    EXPECT_EQ(stream.ReadWithOffset(buffer, 11, 0), 11);
    EXPECT_EQ(std::string(buffer, 11), original);

    // With an empty base folder the whole name is the key.
    m_core->GetFileSystem().SetBaseFolder(4, "");
    ovf::FileTables::Get().redirects["x.bin"] = "y.bin";
    ovf::FileStream relative;
    relative.Open("./x.bin", 0x1 | 0x0c00);
    EXPECT_EQ(relative.GetName(), "y.bin");
}

// --- asynchronous reads -------------------------------------------------------

class RecordingStream : public ovf::FileStream {
public:
    int ReadWithOffset(void* buffer, int length, int offset) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            pieces.push_back(length);
        }
        return ovf::FileStream::ReadWithOffset(buffer, length, offset);
    }
    std::vector<int> Pieces() {
        std::lock_guard<std::mutex> guard(lock);
        return pieces;
    }

private:
    std::mutex lock;
    std::vector<int> pieces;
};

// Lets a test wait for a callback from the reader thread and then look at what it delivered. A
// Completion must outlive its callback, which receives it as a plain pointer.
struct Completion {
    std::mutex lock;
    std::condition_variable done;
    int calls = 0;
    int result = 0;
    ovf::IOStream* stream = nullptr;
    int sleepMs = 0;

    static void Callback(int result, ovf::IOStream* stream, void* user) {
        Completion* self = static_cast<Completion*>(user);
        // Sleeps before taking the lock, so a delayed callback does not hold up a thread that
        // needs the same lock.
        if (self->sleepMs > 0) ovf::Sleep(self->sleepMs);
        std::lock_guard<std::mutex> guard(self->lock);
        ++self->calls;
        self->result = result;
        self->stream = stream;
        // Notifying under the lock keeps the waiter from returning, and perhaps destroying this
        // object, before notify_all is done.
        self->done.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> guard(lock);
        // The condition covers a callback that ran before Wait was called, as well as wake-ups
        // without a notification.
        done.wait(guard, [this] { return calls > 0; });
    }
};

// Produces letters in steps of seven, "ahovc" and so on, repeating every 26 bytes. Because 16384
// is not a multiple of 26, a piece copied to the wrong place changes the text.
std::string Pattern(int size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>('a' + (i * 7) % 26);
    return bytes;
}

TEST_F(FileStreamTest, AsyncReadsComeInPiecesOf16384) {
    const std::string contents = Pattern(40010);
    WriteFile(InBase(0, "big.bin"), contents);
    RecordingStream stream;
    ASSERT_TRUE(stream.Open("big.bin", 0x1));
    std::vector<char> buffer(40000);
    Completion completion;
    ASSERT_TRUE(stream.ReadASync(buffer.data(), 40000, 10, &Completion::Callback, &completion));
    completion.Wait();
    EXPECT_EQ(completion.result, 40000);
    EXPECT_EQ(completion.stream, &stream);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), contents.substr(10));
    // 40000 bytes split into 16384 + 16384 + 7232, all reported through one callback with the
    // total.
    EXPECT_EQ(stream.Pieces(), (std::vector<int>{16384, 16384, 7232}));
    // The callback can signal before the stream has finished its own bookkeeping, so the pending
    // count is checked after this wait.
    EXPECT_TRUE(stream.WaitForAsyncReads(-1));
    EXPECT_EQ(stream.GetPendingReads(), 0);

    Completion atEnd;
    ASSERT_TRUE(stream.ReadASync(buffer.data(), 100, 40010, &Completion::Callback, &atEnd));
    atEnd.Wait();
    // A read that starts at the end of the file reports -1, unlike the synchronous Read, which
    // returns 0 there.
    EXPECT_EQ(atEnd.result, -1);
}

TEST_F(FileStreamTest, CloseWaitsForTheQueuedReadsCallback) {
    WriteFile(InBase(0, "slow.bin"), Pattern(64));
    ovf::FileStream stream("slow.bin", 0x1);
    ASSERT_TRUE(stream.IsOpen());
    char first[8], second[8];
    Completion slow, next;
    // The delay makes it likely that the second read is still queued when Close is called, so
    // Close has to wait for both callbacks.
    slow.sleepMs = 60;
    ASSERT_TRUE(stream.ReadASync(first, 8, 0, &Completion::Callback, &slow));
    ASSERT_TRUE(stream.ReadASync(second, 8, 8, &Completion::Callback, &next));
    stream.Close();
    EXPECT_EQ(slow.calls, 1);
    EXPECT_EQ(next.calls, 1);
    EXPECT_EQ(next.result, 8);
    EXPECT_FALSE(stream.IsOpen());
}

// Four threads with five reads each give 20 correct results. The furthest read ends at 3 * 4000 +
// 400 + 3000 = 15400, within the 20000 bytes, so each one should be complete.
TEST_F(FileStreamTest, ReadersOnManyThreadsShareTheBackgroundReader) {
    const std::string contents = Pattern(20000);
    WriteFile(InBase(0, "shared.bin"), contents);
    std::vector<std::thread> threads;
    std::atomic<int> correct{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            ovf::FileStream stream("shared.bin", 0x1);
            for (int i = 0; i < 5; ++i) {
                std::vector<char> buffer(3000);
                Completion completion;
                const int offset = t * 4000 + i * 100;
                if (!stream.ReadASync(buffer.data(), 3000, offset, &Completion::Callback, &completion))
                    return;
                completion.Wait();
                if (completion.result == 3000 &&
                    std::string(buffer.data(), 3000) == contents.substr(offset, 3000)) {
                    ++correct;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(correct.load(), 20);
}

// Writes the scopes down in the order they are opened and closed. It has no lock, so its list is
// read after Close has waited for the reader.
class ScopeRecorder : public ovf::Profiler {
public:
    void BeginScope(const char* name) override { scopes.push_back(name); }
    void EndScope() override { scopes.push_back("end"); }
    std::vector<std::string> scopes;
};

TEST_F(FileStreamTest, ProfilingWrapsTheReadAndTheCallback) {
    WriteFile(InBase(0, "p.bin"), Pattern(10));
    ScopeRecorder profiler;
    m_core->SetProfiler(&profiler);
    ovf::SetProfilingEnabled(true);
    ovf::FileStream stream("p.bin", 0x1);
    char buffer[10];
    Completion completion;
    ASSERT_TRUE(stream.ReadASync(buffer, 10, 0, &Completion::Callback, &completion));
    stream.Close();  // returns after the callback ran
    ovf::SetProfilingEnabled(false);
    // The core holds a pointer to the local profiler, so it is cleared before the profiler is
    // destroyed.
    m_core->SetProfiler(nullptr);
    EXPECT_EQ(profiler.scopes, (std::vector<std::string>{"read", "end", "callback", "end"}));
}

TEST_F(FileStreamTest, DestroyingTheCoreJoinsTheReaderAndLaterReadsAreRefused) {
    WriteFile(InBase(0, "r.bin"), Pattern(10));
    ovf::FileStream stream("r.bin", 0x1);
    char buffer[10];
    Completion completion;
    ASSERT_TRUE(stream.ReadASync(buffer, 10, 0, &Completion::Callback, &completion));
    ovf::Core::Destroy();  // serves what is queued first
    // The fixture's pointer would otherwise refer to the destroyed core during TearDown.
    m_core = nullptr;
    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(ovf::ReadASyncThread::Get().GetState(), ovf::Thread::kIdle);
    Completion refused;
    EXPECT_FALSE(stream.ReadASync(buffer, 10, 0, &Completion::Callback, &refused));
    // A refused read must not count as pending, since no callback will come to settle it.
    EXPECT_EQ(stream.GetPendingReads(), 0);
    EXPECT_EQ(refused.calls, 0);
}

// Uses no fixture, so no core is made for it. The first assertion also catches a core left behind
// by an earlier test.
TEST(FileStreamWithoutCore, OpensNothing) {
    ASSERT_EQ(ovf::Core::Get(), nullptr);
    ovf::FileStream stream;
    EXPECT_FALSE(stream.Open("/tmp", 0x1));
    EXPECT_FALSE(stream.IsOpen());
}

}  // namespace
