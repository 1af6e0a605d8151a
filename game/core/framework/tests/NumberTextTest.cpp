/*
 * Checks the conversions between integers and text and the JSON quoting of strings. The writers
 * are tried over a full grid of widths and buffer sizes as well as on chosen values, because their
 * main promise is to stay inside the buffer. The readers are held to their exact results for odd
 * input, such as signs, letters and overlong numbers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "game/core/framework/JsonQuote.h"
#include "game/core/framework/NumberText.h"

namespace {

TEST(NumberTextTest, IntToStringAtEveryWidth) {
    // The width counts digits without the sign, so -7 at width 3 is "-007". The buffer holds 11
    // characters and a terminator: a positive number can be padded to 11 digits, a negative one to
    // 10.
    const struct {
        int32_t value;
        int minDigits;
        const char* text;
    } cases[] = {
        {7, 2, "07"},
        {-7, 3, "-007"},
        {1234, 2, "1234"},
        {0, 0, "0"},
        {0, -5, "0"},
        {INT_MIN, 1, "-2147483648"},
        {INT_MAX, 0, "2147483647"},
        {5, 11, "00000000005"},
        {5, 12, "00000000005"},  // capped at the 12-byte buffer
        {5, INT_MAX, "00000000005"},
        {-5, 10, "-0000000005"},
        {-5, 11, "-0000000005"},
        {INT_MIN, 11, "-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntToString(c.value, c.minDigits), c.text) << c.value << "/" << c.minDigits;

    // Every width of 0..13 against every buffer size of 1..13: never past the
    // buffer, always terminated, the digits whole or nothing.
    for (size_t capacity = 1; capacity <= 13; ++capacity) {
        for (int width = 0; width <= 13; ++width) {
            for (int32_t value : {0, 42, -42, INT_MIN, INT_MAX}) {
                // Larger than the biggest capacity, so the byte just past the allowed part exists
                // and its 'X' shows any write beyond the end.
                char buffer[16];
                std::memset(buffer, 'X', sizeof(buffer));
                const bool written = IntToChars(buffer, capacity, value, width);
                EXPECT_EQ(buffer[capacity], 'X') << capacity << " " << width << " " << value;
                const size_t length = strnlen(buffer, capacity);
                ASSERT_LT(length, capacity);
                const std::string digits = std::to_string(value);
                if (written) {
                    EXPECT_EQ(std::stoll(buffer), value);
                    EXPECT_GE(length, digits.size());
                } else {
                    EXPECT_EQ(length, 0u);
                    // Failure is allowed only when the digits and the terminator do not fit.
                    // INT_MIN has 11 characters, so it needs a capacity of 12; padding alone is no
                    // reason to fail.
                    EXPECT_LT(capacity, digits.size() + 1);
                }
            }
        }
    }
    EXPECT_FALSE(UIntToChars(nullptr, 4, 1, 1));
    char one[1] = {'X'};
    // With a capacity of 0 not even the terminator may be written; with 1 there is room for that
    // alone.
    EXPECT_FALSE(UIntToChars(one, 0, 1, 1));
    EXPECT_EQ(one[0], 'X');
    EXPECT_FALSE(UIntToChars(one, 1, 1, 1));
    EXPECT_EQ(one[0], '\0');
    char buffer[12];
    EXPECT_TRUE(UIntToChars(buffer, sizeof(buffer), UINT32_MAX, 3));
    EXPECT_STREQ(buffer, "4294967295");
}

TEST(NumberTextTest, NumberReaders) {
    // Each character counts as its code minus '0', without a check: '-' is -3, so "-5" reads as
    // -30 + 5 = -25, and 'A' is 17. A limit of 0 or less reads the whole text, and too many digits
    // wrap at 32 bits.
    const struct {
        const char* text;
        int maxDigits;
        int32_t value;
    } decimals[] = {
        {"987", 2, 98},   {"5", 3, 5},   {"-5", 0, -25}, {"", 0, 0},   {"123", 0, 123},
        {"123", -1, 123}, {"123", 1, 1}, {"12", 9, 12},  {"A", 1, 17}, {"99999999999", 0, 1215752191},
    };
    for (const auto& c : decimals) EXPECT_EQ(ParseDecimalDigits(c.text, c.maxDigits), c.value) << c.text;
    EXPECT_EQ(ParseDecimalDigits(nullptr, 3), 0);

    // Reading stops at the first character that is not a hex digit, so "10g" is 16 and "zz" is 0.
    // Eight F digits fill all 32 bits, which is -1 once cast to signed.
    const struct {
        const char* text;
        int32_t value;
    } hex[] = {{"ff", 255}, {"0xFF", 255}, {"  1a", 26},          {"-1", -1}, {"FFFFFFFF", -1}, {"zz", 0},
               {"", 0},     {"0x", 0},     {"7fffffff", INT_MAX}, {"10g", 16}};
    for (const auto& c : hex) EXPECT_EQ(static_cast<int32_t>(ParseHex(c.text)), c.value) << c.text;
}

}  // namespace

TEST(JsonQuote, EscapesQuotesBackslashesAndControlCharactersOnly) {
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"", "\"\""},
        {"Four-Leaf Clover", "\"Four-Leaf Clover\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"two\nlines\t", "\"two\\u000alines\\u0009\""},
        {"Mitteilungen \xc3\xa4", "\"Mitteilungen \xc3\xa4\""},
    };
    for (const auto& c : cases) {
        // Starts with content to show that the quoted text is appended and what was there is kept.
        std::string out = "[";
        AppendJsonQuoted(out, c.text);
        EXPECT_EQ(out, "[" + c.quoted) << c.text;
    }
}
