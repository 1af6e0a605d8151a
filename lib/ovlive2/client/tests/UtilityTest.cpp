/*
 * Checks the older client's helpers by calling them directly: field splitting, text and number
 * conversion, logging, the file table, the clock, the folder paths and the host cache. Several of
 * these helpers keep their state for the whole process, so a test that installs a log sink or a
 * clock sets it back to null, and handles and cache entries are released before a test ends. The
 * tables of cases hold the edge rules: missing and empty fields, the smallest int, a full table, a
 * wrapped clock.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/ovlive2/client/HostCache.h"
#include "lib/ovlive2/client/Utility.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// One split of text at sep, with fields counted from 0. The offset is -1 and the field empty both
// when the index is past the end and when the field itself is empty, as between the two bars of
// "a||b".
struct FieldCase {
    const char* text;
    int index;
    char sep;
    const char* field;
    int offset;
};

TEST(OvliveUtility, GetFieldTakesTheWantedFieldAndItsOffset) {
    const FieldCase cases[] = {
        {"f|65|i|7", 1, '|', "65", 2},
        {"f|65|i|7", 4, '|', "", -1},
        {"f|65|i|7", 0, '|', "f", 0},
        {"f|65|i|7", 3, '|', "7", 7},
        {"a||b", 1, '|', "", -1},
        {"a||b", 2, '|', "b", 3},
        // The offset is that of the field's first character.
        {"https://host/path", 2, '/', "host", 8},
        {"http://host/path", 2, '/', "host", 7},
        {"", 0, '|', "", -1},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.index));
        char field[64];
        // Filled with 'x' so that the empty string expected for a missing field must have been
        // written by the call.
        std::memset(field, 'x', sizeof field);
        EXPECT_EQ(ovlive::GetField(c.text, field, c.index, c.sep), c.offset);
        EXPECT_STREQ(field, c.field);
        std::memset(field, 'x', sizeof field);
        // The return value is 0 for found and missing fields alike, so the copied text is what
        // tells them apart.
        EXPECT_EQ(ovlive::CopyField(c.text, field, c.index, c.sep), 0);
        EXPECT_STREQ(field, c.field);
        char* copy = nullptr;
        // The copy belongs to the caller, who frees it with delete[]. A missing field still gives
        // an allocated empty string, not null.
        EXPECT_EQ(ovlive::GetFieldCopy(c.text, &copy, c.index, c.sep), c.offset);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, c.field);
        delete[] copy;
    }
}

TEST(OvliveUtility, TextHelpers) {
    char text[] = "  a b ";
    EXPECT_STREQ(ovlive::TrimLeft(text), "a b ");
    // Trimming stops at the first character that is not a space, and a tab counts as such a
    // character.
    char tabbed[] = "\t a";
    EXPECT_STREQ(ovlive::TrimLeft(tabbed), "\t a");

    const struct {
        int value;
        int base;
        const char* text;
    } numbers[] = {{-305, 10, "-305"},
                   {0, 10, "0"},
                   {255, 16, "FF"},
                   {35, 36, "Z"},
                   {-2147483647 - 1, 10, "-2147483648"}};
    // The smallest int has no positive counterpart, so a conversion that simply negated its input
    // would overflow on the last row.
    for (const auto& n : numbers) {
        char out[40];
        EXPECT_STREQ(ovlive::IntToString(n.value, out, n.base), n.text);
    }

    char* copy = ovlive::StrDup("abc");
    EXPECT_STREQ(copy, "abc");
    delete[] copy;
    EXPECT_EQ(ovlive::StrToInt(nullptr), 0);
    EXPECT_EQ(ovlive::StrToInt("42"), 42);
    // The last argument picks the end to search from: 1 finds the first bar, 0 the last one.
    EXPECT_STREQ(ovlive::StrChr("a|b|c", '|', 1), "|b|c");
    EXPECT_STREQ(ovlive::StrChr("a|b|c", '|', 0), "|c");
}

// Capture is a plain function with no state of its own, so it reaches the running test's vector
// through this pointer.
std::vector<std::string>* g_logged = nullptr;
void Capture(const char* message) {
    g_logged->push_back(message);
}

TEST(OvliveUtility, LogUnderstandsOnlyTextAndDecimal) {
    std::vector<std::string> logged;
    g_logged = &logged;
    ovlive::SetLogSink(&Capture);
    // An unknown conversion loses its percent sign, keeps its letter and reads no argument: "%q"
    // becomes "q".
    ovlive::Log("x=%d y=%s z=%q", 5, "ab");
    ovlive::Log("[%s]", static_cast<const char*>(nullptr));
    const std::string longText(2000, 'a');
    ovlive::Log("%s", longText.c_str());
    // The sink goes first: a message logged after g_logged is null would make Capture write
    // through a null pointer.
    ovlive::SetLogSink(nullptr);
    g_logged = nullptr;
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0], "x=5 y=ab z=q");
    EXPECT_EQ(logged[1], "[]");
    // A message is cut to 1023 characters, and the rest of the 2000 is dropped rather than logged
    // as another message.
    EXPECT_EQ(logged[2], std::string(1023, 'a'));
}

TEST(OvliveUtility, FileTableHoldsEightFiles) {
    kesto_test::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::vector<int> handles;
    for (int i = 0; i < 8; ++i) {
        const int handle = ovlive::FileOpen((dir / ("f" + std::to_string(i))).c_str(), "wb+");
        // Handles run from 1 to 8, which leaves 0 free to mean failure.
        ASSERT_EQ(handle, i + 1);
        handles.push_back(handle);
    }
    EXPECT_EQ(ovlive::FileOpen((dir / "ninth").c_str(), "wb+"), 0);
    EXPECT_EQ(ovlive::FileWrite("hello", 1, 5, handles[3]), 5u);
    EXPECT_EQ(ovlive::FileSize(handles[3]), 5);
    char back[6] = {};
    // The read follows the write with no seek in the test, so the file position has to be back at
    // the start by now.
    EXPECT_EQ(ovlive::FileRead(back, 1, 5, handles[3]), 5u);
    EXPECT_STREQ(back, "hello");
    ovlive::FileClose(handles[3]);
    // The freed slot is the first empty one again.
    const int reopened = ovlive::FileOpen((dir / "f3").c_str(), "rb");
    EXPECT_EQ(reopened, handles[3]);
    handles[3] = reopened;
    EXPECT_EQ(ovlive::FileOpen((dir / "missing/x").c_str(), "rb"), 0);
    for (int handle : handles) ovlive::FileClose(handle);
    // Handle 9 lies past the eight slots and reads nothing.
    EXPECT_EQ(ovlive::FileRead(back, 1, 5, 9), 0u);
    // All slots are free by now, so the 0 comes from the missing file and not from a full table.
    const int missing = ovlive::FileOpen((dir / "absent").c_str(), "rb");
    EXPECT_EQ(missing, 0);
}

int32_t g_now = 0;
int32_t FakeClock() {
    return g_now;
}

TEST(OvliveUtility, ClockAndPaths) {
    g_now = 2147483647;
    ovlive::SetClock(&FakeClock);
    const int32_t before = ovlive::GetTimeMs();
    // Added as unsigned because signed overflow is undefined. The clock goes from 2147483647 to
    // -2147483644, and the unsigned difference is still 5.
    g_now = static_cast<int32_t>(static_cast<uint32_t>(g_now) + 5u);
    // Differences survive the wrap.
    EXPECT_EQ(
        static_cast<int32_t>(static_cast<uint32_t>(ovlive::GetTimeMs()) - static_cast<uint32_t>(before)), 5);
    ovlive::SetClock(nullptr);
    const int32_t a = ovlive::GetTimeMs();
    EXPECT_GE(static_cast<int32_t>(static_cast<uint32_t>(ovlive::GetTimeMs()) - static_cast<uint32_t>(a)), 0);

    char path[ovlive::kPathSize];
    ovlive::SetPlatformFolders("/bundle", "/docs");
    EXPECT_STREQ(ovlive::MakeDocumentPath(path, "trophy.sav"), "/docs/trophy.sav");
    EXPECT_STREQ(ovlive::MakeResourcePath(path, "oconf.bar"), "/bundle/OVIVE_RES/oconf.bar");
    // This switches the resource folder alone; the documents folder stays as it was set.
    ovlive::InitPathsIPad();
    EXPECT_STREQ(ovlive::MakeResourcePath(path, "oconf.bar"), "/bundle/OVIVE_RES_IPAD/oconf.bar");
    EXPECT_STREQ(ovlive::DocumentPath(), "/docs/");
}

TEST(OvliveUtility, InitSocketsEmptiesTheHostCacheAndIgnoresBrokenPipes) {
    ASSERT_TRUE(ovlive::AddHost("example.test", 0x0100007Fu));
    ASSERT_NE(ovlive::FindHost("example.test"), nullptr);
    ovlive::InitSockets();
    EXPECT_EQ(ovlive::HostCacheCount(), 0);
    EXPECT_EQ(ovlive::FindHost("example.test"), nullptr);
    struct sigaction current {};
    // A null new action makes sigaction just report the current one. With SIGPIPE ignored, a write
    // to a closed connection returns an error instead of ending the process.
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
    for (int i = 0; i < ovlive::kHostCacheEntries; ++i) {
        EXPECT_TRUE(ovlive::AddHost(("h" + std::to_string(i)).c_str(), static_cast<uint32_t>(i)));
    }
    // A full cache refuses a new name and evicts nothing: "h2" still has its address on the next
    // line.
    EXPECT_FALSE(ovlive::AddHost("fifth", 9));
    EXPECT_EQ(ovlive::FindHost("h2")->address, 2u);
    ovlive::InitSockets();
}

}  // namespace
