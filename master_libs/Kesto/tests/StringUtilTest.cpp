/*
 * Checks the text helpers: splitting, bounded formatting, caseless comparison, URL encoding and
 * reading a table of keys and texts. The two splitters differ on purpose: Tokenize takes a set of
 * delimiter characters and drops empty tokens, while TokenizeOnExactSeparator matches a whole
 * separator and keeps them. Where a test has a table of cases, a new case is one more row.
 */
#include <gtest/gtest.h>

#include "master_libs/Kesto/core/StringUtil.h"

namespace {

using kesto::ci_string;
using kesto::String;
using namespace kesto::core;

TEST(StringUtil, TokenizeDropsEmptyTokens) {
    struct Case {
        const char* text;
        const char* delims;
        std::vector<std::string> tokens;
    } cases[] = {
        {"  a,, b ", " ,", {"a", "b"}},  {"", " ,", {}}, {" ,, ,", " ,", {}}, {"one", " ", {"one"}},
        {"aXbxc", "x", {"a", "b", "c"}},  // delimiters ignore case
    };
    for (const Case& c : cases) {
        std::vector<String> tokens = Tokenize(String(c.text), String(c.delims));
        // The sizes must agree before the loop, which indexes the expected tokens by the actual
        // count.
        ASSERT_EQ(tokens.size(), c.tokens.size()) << '"' << c.text << '"';
        for (std::size_t i = 0; i < tokens.size(); ++i) EXPECT_STREQ(tokens[i].c_str(), c.tokens[i].c_str());
    }
}

TEST(StringUtil, TokenizeReusesAndShrinksTheOutput) {
    std::vector<ci_string> out{"old1", "old2", "old3", "old4"};
    Tokenize<ci_string>(out, ci_string("x y"), ci_string(" "));
    ASSERT_EQ(out.size(), 2u);
    // Passes for the stored "x" because ci_string equality ignores case. The size check before it
    // shows that the leftover old entries were removed.
    EXPECT_EQ(out[0], ci_string("X"));
    EXPECT_EQ(out[1], ci_string("y"));
}

// In "a::b::::c" two separators meet after b, which gives one empty piece between them. An empty
// separator returns the whole text as one piece, and a separator at the end adds an empty last
// piece.
TEST(StringUtil, ExactSeparatorKeepsEmptyPieces) {
    std::vector<std::string> p = TokenizeOnExactSeparator<std::string>("a::b::::c", "::");
    EXPECT_EQ(p, (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(TokenizeOnExactSeparator<std::string>("abc", ""), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(TokenizeOnExactSeparator<std::string>("a::", "::"), (std::vector<std::string>{"a", ""}));
}

TEST(StringUtil, FormatCutsAt2047Characters) {
    EXPECT_EQ(StringFormat("%s-%d", "lvl", 7), "lvl-7");
    const std::string big(5000, 'q');
    EXPECT_EQ(StringFormat("%s", big.c_str()).size(), 2047u);
}

TEST(StringUtil, CiStringComparesWithoutCase) {
    EXPECT_EQ(ci_string("Hello"), ci_string("hELLO"));
    EXPECT_LT(ci_string("apple"), ci_string("BANANA"));
    // The match is the capital C at index 5, so searching folds case just as comparing does.
    EXPECT_EQ(ci_string("MixedCase").find('c'), 5u);
}

// Encoding works byte by byte with two capital hex digits: the two-byte character C3 A9 becomes
// %C3%A9, and 01 keeps its leading zero. Bytes from 80 up must be handled as unsigned, or FF could
// turn into a negative value.
TEST(StringUtil, UrlEncodeKeepsOnlyUnreservedBytes) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d/e?", "a%20b%26c%3Dd%2Fe%3F"},
        {"\xC3\xA9\x01\xFF", "%C3%A9%01%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(kesto::core::UrlEncode(c.text), c.encoded) << c.text;
}

}  // namespace

// Keys and texts alternate between "#$#" separators. White space is trimmed at the end of the
// whole input only, so "one\n" in the middle keeps its line feed. A blank lead before the first
// separator is not taken as a key, and an empty text is still a valid entry.
TEST(StringUtil, TextTablesSplitAsStored) {
    using Entries = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        // A std::string, because one case holds a zero byte: its explicit length of 15 carries the
        // bytes behind the zero into the call.
        std::string bytes;
        Entries entries;
    };
    const Case cases[] = {
        {"A#$#one\n#$#B#$#two\n", {{"A", "one\n"}, {"B", "two"}}},  // trailing white space trimmed
        {"  #$#A#$#one#$#  \n", {{"A", "one"}}},
        {"A#$#one#$#B", {{"A", "one"}}},                        // a key without its text
        {std::string("A#$#one\0B#$#two", 15), {{"A", "one"}}},  // stops at a zero byte
        {"#$", {}},                                             // too short for its separator
        {"$", {}},
        {"", {}},
        {"A#$##$#B#$#two", {{"A", ""}, {"B", "two"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(kesto::core::SplitTextTable(c.bytes), c.entries) << c.bytes;
}
