// The portable helpers: the field readers with the buffer's capacity, numbers,
// the log's own format rules, the file-handle table, the request-text encoder
// and its decoder, and the wrapping clock.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "webtools/VonderPlatform.h"

namespace {

struct FieldCase {
    const char* text;
    int field;
    std::size_t capacity;
    int result;
    const char* out;
};

TEST(VonderFields, ReadFieldsWithinTheBuffer) {
    const FieldCase cases[] = {
        {"a||b", 0, 8, 0, "a"},
        {"a||b", 1, 8, -1, ""},
        {"a||b", 2, 8, 3, "b"},
        {"a||b", 3, 8, -1, ""},
        {"ab|cd", 0, 8, 0, "ab"},
        {"ab|cd", 1, 8, 3, "cd"},
        {"", 0, 8, -1, ""},
        {"|", 1, 8, -1, ""},
        {"f|12|r", 1, 3, 2, "12"},
        // Longer than the buffer: cut to capacity - 1 bytes and flagged.
        {"f|123456789|r", 1, 4, kVonderFieldCut, "123"},
        {"abcdef", 0, 1, kVonderFieldCut, ""},
    };
    for (const FieldCase& c : cases) {
        // A guard after the given capacity shows any write past it.
        std::vector<char> buffer(c.capacity + 4, '#');
        const int result = vonder_getField(c.text, buffer.data(), c.capacity, c.field, '|');
        EXPECT_EQ(result, c.result) << c.text << " field " << c.field;
        EXPECT_STREQ(buffer.data(), c.out) << c.text << " field " << c.field;
        for (std::size_t i = c.capacity; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], '#') << c.text << ": written past the buffer at " << i;
        std::vector<char> copy(c.capacity + 1, '#');
        EXPECT_EQ(vonder_copyField(c.text, copy.data(), c.capacity, c.field, '|'),
                  c.result != kVonderFieldCut);
        EXPECT_STREQ(copy.data(), c.out);
    }
}

TEST(VonderFields, NewFieldsAreExactCopiesWithoutSeparators) {
    const struct {
        const char* text;
        int field;
        int result;
        const char* out;
    } cases[] = {{"ab|cd", 0, 0, "ab"},
                 {"ab|cd", 1, 3, "cd"},
                 {"a||b", 1, -1, ""},
                 {"a||b", 5, -1, ""},
                 {"x:y\nz", 1, 2, "y\nz"}};
    for (const auto& c : cases) {
        char* out = nullptr;
        const char separator = c.text[1] == ':' ? ':' : '|';
        EXPECT_EQ(vonder_getFieldNew(c.text, &out, c.field, separator), c.result) << c.text;
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.out);
        delete[] out;
    }
}

TEST(VonderTexts, NullSafeAndInPlaceFunctions) {
    EXPECT_EQ(vonder_strlen(nullptr), 0);
    EXPECT_EQ(vonder_strlen("abc"), 3);
    EXPECT_EQ(vonder_strnew(nullptr), nullptr);
    std::unique_ptr<char[]> copy(vonder_strnew("pet"));
    EXPECT_STREQ(copy.get(), "pet");
    EXPECT_EQ(vonder_trimLeft(nullptr), nullptr);
    char spaced[] = "  ab  ";
    EXPECT_STREQ(vonder_trimLeft(spaced), "ab  ");
    char tabbed[] = "\tab";
    EXPECT_STREQ(vonder_trimLeft(tabbed), "\tab");
    char lowered[8] = "zzzzzzz";
    vonder_toLower("AbC-9Z", lowered);
    EXPECT_STREQ(lowered, "abc-9z");
    vonder_toLower(nullptr, lowered);
    EXPECT_STREQ(lowered, "abc-9z");
    char path[] = "a/b/c";
    EXPECT_EQ(vonder_strchr(path, '/', 1), path + 1);
    EXPECT_EQ(vonder_strchr(path, '/', 0), path + 3);
    EXPECT_EQ(vonder_strcasecmp("LARK", "lark"), 0);
    EXPECT_LT(vonder_strcmp("a", "b"), 0);
}

TEST(VonderNumbers, ItoaWritesTheDigitTable) {
    const struct {
        int value;
        int base;
        const char* text;
    } cases[] = {{0, 10, "0"},
                 {-255, 16, "-FF"},
                 {255, 16, "FF"},
                 {1234567, 10, "1234567"},
                 {-2147483647 - 1, 10, "-2147483648"},
                 {35, 36, "Z"},
                 {5, 2, "101"},
                 {7, 1, ""},
                 {7, 37, ""}};
    for (const auto& c : cases) {
        char buffer[40];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_STREQ(vonder_itoa(c.value, buffer, c.base), c.text) << c.value << " base " << c.base;
    }
    EXPECT_EQ(vonder_atoi("42|x"), 42);
    EXPECT_DOUBLE_EQ(vonder_atof("2.5x"), 2.5);
}

TEST(VonderLog, FormatsOnlyItsOwnConversions) {
    EXPECT_EQ(vonder_formatLog("%d%%", 5), "5");
    EXPECT_EQ(vonder_formatLog("%x|%ld|%", 1), "x|ld|");
    EXPECT_EQ(vonder_formatLog("[%s][%s] %d", "a", nullptr, -40), "[a][] -40");
    EXPECT_EQ(vonder_formatLog(nullptr), "");
    // Cut at the bound, whatever the argument's length.
    const std::string huge(100000, 'q');
    EXPECT_EQ(vonder_formatLog("%s%s", huge.c_str(), huge.c_str()).size(), 81919u);

    std::vector<std::string> lines;
    vonder_setLogSink([&lines](const std::string& text) { lines.push_back(text); });
    vonder_log("%d%%", 5);
    vonder_log(nullptr);
    vonder_setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(\[([0-9]|1[0-9]|2[0-3]):[1-5]?[0-9]:[1-5]?[0-9]\]\t5)")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\[[0-9]+:[0-9]+:[0-9]+\]\t)"))) << lines[1];
}

TEST(VonderFiles, EightSlotsAndTheFreedHandleComesBack) {
    const kesto_test::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::vector<std::string> paths;
    std::vector<int> handles;
    for (int i = 0; i < 9; ++i) paths.push_back(dir / ("f" + std::to_string(i)));
    for (int i = 0; i < 8; ++i) handles.push_back(vonder_fopen(paths[i].c_str(), "wb+"));
    EXPECT_EQ(handles, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(vonder_fopen(paths[8].c_str(), "wb+"), 0);
    EXPECT_EQ(vonder_fwrite("hello", 1, 5, 3), 5u);
    EXPECT_EQ(vonder_fsize(3), 5);
    char read[6] = {};
    EXPECT_EQ(vonder_fread(read, 1, 5, 3), 5u);
    EXPECT_STREQ(read, "hello");
    vonder_fclose(5);
    vonder_fclose(5);
    EXPECT_EQ(vonder_fopen(paths[8].c_str(), "wb+"), 5);
    for (int handle = 1; handle <= 8; ++handle) vonder_fclose(handle);
    // A failed open keeps the slot free.
    EXPECT_EQ(vonder_fopen((dir / "missing/x").c_str(), "r"), 0);
    EXPECT_EQ(vonder_fopen(paths[0].c_str(), "r"), 1);
    vonder_fclose(1);
}

std::string Encoded(const std::vector<unsigned char>& bytes) {
    std::unique_ptr<char[]> out(vonder_encode(bytes.data(), bytes.size()));
    return out.get();
}

TEST(VonderEncode, LengthsAndSymbols) {
    EXPECT_EQ(Encoded({}), "");
    // 0xFF: the six low bits, then two bits filled with zeros.
    EXPECT_EQ(Encoded({0xFF}), "_3");
    EXPECT_EQ(Encoded({0x01, 0x00}), "100");
    // A whole multiple of 3 bytes closes with the symbol of 0.
    EXPECT_EQ(Encoded({0x00, 0x00, 0x00}), "00000");
    EXPECT_EQ(Encoded({0x3F, 0x00, 0x00}), "_0000");
    for (std::size_t k = 1; k <= 4; ++k) {
        EXPECT_EQ(Encoded(std::vector<unsigned char>(3 * k, 7)).size(), 4 * k + 1);
        EXPECT_EQ(Encoded(std::vector<unsigned char>(3 * k + 1, 7)).size(), 4 * k + 2);
        EXPECT_EQ(Encoded(std::vector<unsigned char>(3 * k + 2, 7)).size(), 4 * k + 3);
    }
    std::unique_ptr<char[]> text(vonder_encodeString("f|1"));
    EXPECT_EQ(std::string(text.get()), Encoded({'f', '|', '1'}));
}

TEST(VonderEncode, DecodeRoundTripsRandomBytes) {
    std::mt19937 random(20261218);
    for (std::size_t n = 0; n <= 300; ++n) {
        std::vector<unsigned char> bytes(n);
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
        const std::string text = Encoded(bytes);
        for (const char c : text)
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << text;
        std::vector<unsigned char> back;
        ASSERT_TRUE(vonder_decode(text.data(), text.size(), back)) << n;
        ASSERT_EQ(back, bytes) << n;
    }
}

TEST(VonderEncode, DecodeRefusesTextsNoEncodingGives) {
    const char* bad[] = {"0", "0000", "ab+", "_7", "00001", "a b"};
    for (const char* text : bad) {
        std::vector<unsigned char> bytes{1};
        EXPECT_FALSE(vonder_decode(text, std::strlen(text), bytes)) << text;
    }
}

long long g_seconds = 0;
void WallClock(long long& seconds, long long& microseconds) {
    seconds = g_seconds;
    microseconds = 999999;
}

TEST(VonderTime, WrapsEvery65536Seconds) {
    ovwebtools::SetVonderWallClock(&WallClock);
    g_seconds = 65536LL * 300 - 1;
    const int before = vonder_getTime();
    g_seconds += 1;
    const int after = vonder_getTime();
    ovwebtools::SetVonderWallClock(nullptr);
    EXPECT_EQ(before, 65535999);
    EXPECT_EQ(after, 999);
}

TEST(VonderNetwork, TheProbeAnswers) {
    EXPECT_FALSE(vonder_isNetworkAvailable());
    vonder_setNetworkProbe([] { return true; });
    EXPECT_TRUE(vonder_isNetworkAvailable());
    vonder_setNetworkProbe(nullptr);
    EXPECT_FALSE(vonder_isNetworkAvailable());
}

}  // namespace
