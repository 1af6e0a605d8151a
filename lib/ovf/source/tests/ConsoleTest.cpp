#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovf/source/Console.h"
#include "lib/ovf/source/Core.h"
#include "lib/ovf/source/Format.h"
#include "lib/ovf/source/LocalDate.h"
#include "lib/ovf/source/LogFile.h"
#include "lib/ovf/source/Profiler.h"
#include "lib/ovf/source/tests/TestCore.h"

namespace {

using ovf_test::CoreTest;

// Checked against printf by the compiler.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Not checked: for the cases where this formatter and the compiler's printf rules part.
std::string Unchecked(const char* format, ...);

std::string Unchecked(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    ovf::Vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    ovf::Vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

TEST(Vsnprintf, IntegersFollowTheCRules) {
    EXPECT_EQ(Format("%5d|%-5d|%05d|%.3d", 42, 42, 42, 42), "   42|42   |00042|042");
    EXPECT_EQ(Format("%+d % d %+05d %d", 5, 5, 42, -7), "+5  5 +0042 -7");
    EXPECT_EQ(Format("%x %X %o %u %#x", 255u, 255u, 8u, 4294967295u, 255u), "ff FF 10 4294967295 ff");
    EXPECT_EQ(Format("%hd %hu", 70000, 65537), "4464 1");  // cut to 16 bits
    EXPECT_EQ(Format("%lld %llu", -9223372036854775807LL - 1, 18446744073709551615ull),
              "-9223372036854775808 18446744073709551615");
    EXPECT_EQ(Format("%ld %lx", 4000000000L, 0xabcdefL), "4000000000 abcdef");
    EXPECT_EQ(Format("%*d|%-*d|%*d", 6, 42, 4, 7, -4, 7), "    42|7   |7   ");
    EXPECT_EQ(Format("[%.0d]", 0), "[]");
    EXPECT_EQ(Unchecked("%08.3d", 5), "     005");  // a precision turns zero padding off
    EXPECT_EQ(Format("%d", -2147483647 - 1), "-2147483648");
}

TEST(Vsnprintf, TextCharactersAndOddConversions) {
    EXPECT_EQ(Unchecked("%s", static_cast<const char*>(nullptr)), "<NULL>");
    EXPECT_EQ(Format("%5s|%-5s|%.3s|%.*s", "ab", "ab", "abcdef", 2, "xyz"), "   ab|ab   |abc|xy");
    EXPECT_EQ(Format("%c%c %3c", 'o', 'k', 'z'), "ok   z");
    EXPECT_EQ(Format("100%%"), "100%");
    EXPECT_EQ(Format("%p", reinterpret_cast<void*>(0x1234)), "1234");
    int stored = 99;
    EXPECT_EQ(Format("ab%ncd", &stored), "abcd");
    EXPECT_EQ(stored, 99);  // %n never writes
}

TEST(Vsnprintf, WAndUnknownConversionsWriteNothing) {
    char buffer[32];
    // Built at run time so the compiler's format check does not see them.
    std::string format = "a%wQb%kc";
    auto call = [&](const char* f, ...) {
        va_list args;
        va_start(args, f);
        const int n = ovf::Vsnprintf(buffer, sizeof(buffer), f, args);
        va_end(args);
        return n;
    };
    EXPECT_EQ(call(format.c_str()), 3);
    EXPECT_STREQ(buffer, "abc");
    std::string trailing = "end%";
    EXPECT_EQ(call(trailing.c_str()), 3);
    EXPECT_STREQ(buffer, "end");
}

TEST(Vsnprintf, FloatsAreFixedNotationWithAtMostNineFractionDigits) {
    EXPECT_EQ(Format("%e|%E|%g|%G|%f", 1.5, 1.5, 0.5, 2.0, 2.5),
              "1.500000|1.500000|0.500000|2.000000|2.500000");
    EXPECT_EQ(Format("%.12f", 1.0 / 3.0), "0.333333333");
    EXPECT_EQ(Format("%.2f %.1f %.0f %.0f", 2.675, 0.96, 2.5, 2.4), "2.67 1.0 3 2");
    EXPECT_EQ(Format("%.3f", 9.9996), "10.000");  // the carry reaches the integer part
    EXPECT_EQ(Format("%f|%+.1f|% .1f", -1.25, 3.0, 3.0), "-1.250000|+3.0| 3.0");
    EXPECT_EQ(Format("%f", 3e10), "2147483647.000000");
    EXPECT_EQ(Format("%f", -3e10), "-2147483647.000000");
    EXPECT_EQ(Format("%8.3f|%-8.2f|%08.2f", 3.14159, 2.5, -2.5), "   3.142|2.50    |-0002.50");
    EXPECT_EQ(Format("%Lf", 1.25L), "1.250000");
    EXPECT_EQ(Format("%f", std::nan("")), "nan");
}

TEST(Vsnprintf, CutsAtTheBufferButReportsTheFullLength) {
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(ovf::Snprintf(small, sizeof(small), "%d", 12345), 5);
    EXPECT_STREQ(small, "123");
    EXPECT_EQ(ovf::Snprintf(nullptr, 0, "%s-%d", "abc", 7), 5);
    char one[1] = {'x'};
    EXPECT_EQ(ovf::Snprintf(one, sizeof(one), "abc"), 3);
    EXPECT_EQ(one[0], '\0');
}

TEST(Vsnprintf, AStarWidthIsCappedLikeAWrittenOne) {
    EXPECT_EQ(ovf::Snprintf(nullptr, 0, "%9999999d", 1), 999999);
    // Widths the compiler cannot see, as a caller's argument would be.
    volatile int widest = INT32_MAX;
    volatile int lowest = INT32_MIN;
    EXPECT_EQ(ovf::Snprintf(nullptr, 0, "%*d", widest, 1), 999999);
    EXPECT_EQ(ovf::Snprintf(nullptr, 0, "%*s|", lowest, "a"), 1000000);
    char small[8];
    EXPECT_EQ(ovf::Snprintf(small, sizeof(small), "%-*d|", -3, 7), 4);
    EXPECT_STREQ(small, "7  |");
}

// --- console ----------------------------------------------------------------

class Captured {
public:
    Captured() { ovf::SetConsoleWriter(&Captured::Collect, this); }
    ~Captured() {
        ovf::SetConsoleWriter(nullptr, nullptr);
        ovf::SetConsoleEnabled(false);
        ovf::SetLogFileEnabled(false);
        ovf::SetNoTimeStamps(false);
    }
    std::vector<std::string> pieces;
    std::string All() const {
        std::string all;
        for (const auto& p : pieces) all += p;
        return all;
    }

private:
    static void Collect(const char* piece, std::size_t length, void* context) {
        Captured* self = static_cast<Captured*>(context);
        std::lock_guard<std::mutex> guard(self->lock);
        self->pieces.emplace_back(piece, length);
    }
    std::mutex lock;
};

TEST(Console, PrintsNothingWhileDisabled) {
    Captured out;
    ovf::Print("hidden %d", 1);
    ovf::Println("hidden");
    EXPECT_TRUE(out.pieces.empty());
}

TEST(Console, MarkupIsRemovedAndSplitsPieces) {
    Captured out;
    ovf::SetConsoleEnabled(true);
    ovf::Print("a{push:ff0000}b{pop}c");
    EXPECT_EQ(out.pieces, (std::vector<std::string>{"a", "b", "c"}));
    out.pieces.clear();
    ovf::Print("%s", "keep{bgset:00ff00 and the rest is lost");
    EXPECT_EQ(out.pieces, (std::vector<std::string>{"keep"}));
    out.pieces.clear();
    ovf::Print("%s", "x{a very long markup word that passes thirty-two characters}y");
    EXPECT_EQ(out.All(), "xy");
}

TEST(Console, LongTextComesInPiecesOf255) {
    Captured out;
    ovf::SetConsoleEnabled(true);
    const std::string text(600, 'q');
    ovf::Print("%s", text.c_str());
    ASSERT_EQ(out.pieces.size(), 3u);
    EXPECT_EQ(out.pieces[0].size(), 255u);
    EXPECT_EQ(out.pieces[1].size(), 255u);
    EXPECT_EQ(out.pieces[2].size(), 90u);
    EXPECT_EQ(out.All(), text);
}

TEST(Console, PrintlnCutsAt1022AndAddsTheNewline) {
    Captured out;
    ovf::SetConsoleEnabled(true);
    const std::string text(2000, 'w');
    ovf::Println("%s", text.c_str());
    EXPECT_EQ(out.All(), std::string(1022, 'w') + "\n");
    out.pieces.clear();
    ovf::Print("%s", text.c_str());
    EXPECT_EQ(out.All(), std::string(1023, 'w'));
}

class LogTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        ovf::CoreSettings settings = MakeSettings();
        settings.logFileName = "console.log";
        MakeCore(settings);
        ASSERT_TRUE(m_core->GetLogFile().IsOpen());
    }
    std::string LogPath() const { return Base(1) + "/console.log"; }
};

TEST_F(LogTest, WrapsPast16383AndKeepsOneEndMarker) {
    Captured out;
    ovf::SetConsoleEnabled(true);
    ovf::SetLogFileEnabled(true);
    ovf::SetNoTimeStamps(true);
    const std::string block(200, 'b');
    ovf::Print("%s", "first");
    std::string log = ovf_test::ReadFile(LogPath());
    EXPECT_EQ(log, std::string("first") + '\x03');
    for (int i = 0; i < 82; ++i) ovf::Print("%s", block.c_str());
    ovf::Print("%s", "NEXT");
    log = ovf_test::ReadFile(LogPath());
    // 5 + 82 * 200 bytes passed 16383: the newest text starts at offset 0.
    EXPECT_EQ(log.substr(0, 5), std::string("NEXT") + '\x03');
    EXPECT_EQ(std::count(log.begin(), log.end(), '\x03'), 1);
    EXPECT_GT(log.size(), 16383u);

    // A reopened log continues at its end marker.
    ovf::Core::Destroy();
    ovf::CoreSettings settings = MakeSettings();
    settings.logFileName = "console.log";
    m_core = ovf::Core::Create(settings);
    ASSERT_NE(m_core, nullptr);
    ovf::Print("%s", "Z");
    log = ovf_test::ReadFile(LogPath());
    EXPECT_EQ(log.substr(0, 6), std::string("NEXTZ") + '\x03');
}

TEST_F(LogTest, TimeStampsGoToTheLogOnly) {
    Captured out;
    ovf::SetConsoleEnabled(true);
    ovf::SetLogFileEnabled(true);
    ovf::Println("hello %s", "log");
    EXPECT_EQ(out.All(), "hello log\n");
    const std::string log = ovf_test::ReadFile(LogPath());
    // "[yy/mm/dd@hh:mm:ss] " and the text.
    const std::string shape = "[00/00/00@00:00:00] hello log\n\x03";
    ASSERT_EQ(log.size(), shape.size()) << log;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '0') {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(log[i]))) << log;
        } else {
            EXPECT_EQ(log[i], shape[i]) << log;
        }
    }
}

TEST_F(LogTest, DisabledConsoleLeavesTheLogUntouched) {
    ovf::SetLogFileEnabled(true);
    ovf::Print("%s", "silent");
    ovf::SetLogFileEnabled(false);
    EXPECT_EQ(ovf_test::ReadFile(LogPath()), "");
}

TEST_F(LogTest, ConcurrentMessagesReachTheLogWhole) {
    Captured out;
    ovf::SetConsoleEnabled(true);
    ovf::SetLogFileEnabled(true);
    ovf::SetNoTimeStamps(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 20; ++i) ovf::Println("<thread %d message %02d>", t, i);
        });
    }
    for (auto& thread : threads) thread.join();
    const std::string log = ovf_test::ReadFile(LogPath());
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 20; ++i) {
            char line[64];
            std::snprintf(line, sizeof(line), "<thread %d message %02d>\n", t, i);
            EXPECT_NE(log.find(line), std::string::npos) << line;
        }
    }
}

class RecordingProfiler : public ovf::Profiler {
public:
    void BeginScope(const char* name) override { scopes.push_back(std::string("+") + name); }
    void EndScope() override { scopes.push_back("-"); }
    std::vector<std::string> scopes;
};

TEST_F(LogTest, ProfilerScopesNeedACoreWithAProfiler) {
    RecordingProfiler profiler;
    ovf::ProfilerBegin("nobody");
    ovf::ProfilerEnd();
    m_core->SetProfiler(&profiler);
    ovf::ProfilerBegin("frame");
    ovf::ProfilerEnd();
    m_core->SetProfiler(nullptr);
    EXPECT_EQ(profiler.scopes, (std::vector<std::string>{"+frame", "-"}));
}

TEST(LocalDate, MatchesTheCLibrarysLocalTime) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t now = std::time(nullptr);
        ovf::LocalDate date;
        ovf::GetLocalDate(&date);
        if (std::time(nullptr) != now) continue;  // the second changed in between
        std::tm local{};
        localtime_r(&now, &local);
        EXPECT_EQ(date.year, local.tm_year + 1900);
        EXPECT_EQ(date.month, local.tm_mon);
        EXPECT_EQ(date.dayOfMonth, local.tm_mday);
        EXPECT_EQ(date.dayOfYear, local.tm_yday);
        EXPECT_EQ(date.dayOfWeek, local.tm_wday);
        EXPECT_EQ(date.hour * 3600 + date.minute * 60 + date.second,
                  local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
        EXPECT_EQ(date.milliseconds, 0);
        return;
    }
}

}  // namespace
