// The name filter over word lists: line ends, long lines, short words, case
// and masking, and a list read from its file.

#include <gtest/gtest.h>

#include <string>

#include "game/features/ProfanityFilter.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::CProfanityFilter;

TEST(ProfanityFilter, MasksTheFirstListedWordInTheUpperCaseText) {
    // The line is 200 bytes long and its leading 'w' occurs nowhere else in it, so the word cut
    // from it can match at the start of the text alone.
    const std::string longLine = "w" + std::string(199, 'x');
    const std::string first127 = longLine.substr(0, CProfanityFilter::kMaxWordBytes);
    struct Case {
        const char* what;
        std::string list;
        std::string text;
        std::string result;
    } const cases[] = {
        {"inside a longer word", "bad\n", "Badger", "***GER"},
        {"case does not matter", "BAD\n", "bad", "***"},
        {"no listed word", "bad\nugly\n", "Lovely town", ""},
        {"the empty text", "bad\n", "", ""},
        {"the first occurrence only", "ab c\n", "xAB cAB c", "X****AB C"},
        {"the first listed word that occurs, in file order", "town\nbad\n", "bad town", "BAD ****"},
        {"a two-byte word against a two-byte text", "ab\n", "ab", "**"},
        {"a two-byte word against a longer text", "ab\n", "abc", ""},
        {"a two-byte word against a text ending in it", "ab\n", "xab", ""},
        {"a one-byte word against a one-byte text", "q\n", "Q", "*"},
        {"carriage return and line feed", "good\r\nbad\r\n", "so bad", "SO ***"},
        {"carriage returns only", "good\rbad\r", "so bad", "SO ***"},
        {"empty lines are skipped", "\n\n\r\nbad\n\n", "bad", "***"},
        {"the whole line is the word", "bad,1\n", "bad", ""},
        {"a whole line with its comma", "bad,1\n", "a bad,1 name", "A ***** NAME"},
        {"a last word without a line end", "good\nbad", "so bad", "SO ***"},
        {"a long line counts with its first 127 bytes", longLine + "\n", first127 + "yz",
         std::string(CProfanityFilter::kMaxWordBytes, '*') + "YZ"},
        {"bytes of UTF-8 stay as they are", "\xc3\xa9t\xc3\xa9\n", "l'\xc3\xa9t\xc3\xa9", "L'*****"},
        {"an empty list", "", "bad", ""},
    };
    // An empty result means that no listed word was found; otherwise the whole text comes back in
    // upper case with one star per masked byte. For "ab c" in "xAB cAB c" the match starts at the
    // second byte, which gives "X", four stars and the untouched rest "AB C". The stars count
    // bytes, not letters: the three-letter UTF-8 word takes five. Words of one or two bytes match
    // just a text equal to them, so "ab" is masked in "ab" but not in "abc" or "xab".
    for (const Case& c : cases) {
        EXPECT_EQ(CProfanityFilter::CheckTextWithList(c.list, c.text), c.result) << c.what;
    }
}

TEST(ProfanityFilter, ReadsItsListAtEveryCheckAndLogsAMissingOneOnce) {
    kesto_test::TempDir dir;
    const std::string path = dir / "badWordList.csv";
    // The filter gets the path while no file is there yet; a missing list then makes a check find
    // nothing instead of failing.
    CProfanityFilter filter(path);

    testing::internal::CaptureStderr();
    EXPECT_EQ(filter.CheckText("bad"), "");
    EXPECT_EQ(filter.CheckText("bad"), "");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("no word list at " + path), std::string::npos) << log;
    // The first and the last occurrence are at the same position just when the message occurs
    // once.
    EXPECT_EQ(log.find("no word list"), log.rfind("no word list")) << "logged once: " << log;

    // Written later, the list counts from the next check on.
    ASSERT_FALSE(dir.Put("badWordList.csv", "nice\r\nbad").empty());
    // The list ends without a line end, so this also reads a last word "bad" that the file's end
    // closes.
    EXPECT_EQ(filter.CheckText("Badlands"), "***LANDS");
    EXPECT_EQ(filter.CheckText("Goodlands"), "");
}

}  // namespace
