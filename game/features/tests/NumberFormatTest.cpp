// Amounts in every language: grouping, short numbers, hundredths, signs and
// percent signs, as each language's row sets them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/features/NumberFormat.h"

namespace {

using Texts = std::vector<std::pair<double, std::string>>;

// One set of expectations shared by every index in languages; the three lists go through
// FormatNumber, FormatSignedNumber and FormatPercent.
struct LanguageCase {
    const char* name;
    std::vector<int> languages;
    Texts numbers;
    Texts signedNumbers;
    Texts percents;
};

class NumberFormatTest : public ::testing::Test {
protected:
    // The chosen language outlives a test, so each one puts back the start values; otherwise
    // results could depend on the order of running.
    void TearDown() override { game::SetNumberFormatForLanguage(-1); }
};

TEST_F(NumberFormatTest, EachLanguageGroupsSignsAndSeparatesAsItsRowSays) {
    // Hundredths are expected cut, not rounded. As doubles, 12.34 and 2.05 lie just below their
    // written values and give 12.33 and 2.04, while 1.05 lies just above and stays 1.05. Where
    // short numbers are ungrouped, 1000 stays whole and 12345 is split, yet the plain -1234 is
    // split as well; the signed -2500 is not. The start values do group 1000.
    const LanguageCase cases[] = {
        {"comma groups, full stop decimals",
         {0, 6, 7, 8},
         {{0, "0"},
          {999, "999"},
          {1000, "1,000"},
          {-123, "-123"},
          {-1234, "-1,234"},
          {12345, "12,345"},
          {1234567, "1,234,567"},
          {1.5, "1.50"},
          {1.05, "1.05"},
          {12.34, "12.33"},
          {2.05, "2.04"},
          {-0.5, "-0.50"}},
         {{0, "+0"}, {-2500, "-2,500"}, {1234.5, "+1,234.50"}},
         {{15, "15%"}, {-5, "-5%"}, {12.5, "12.50%"}}},
        {"French: blanks, short numbers ungrouped, blanks at signs",
         {1},
         {{0, "0"},
          {999, "999"},
          {1000, "1000"},
          {-123, "-123"},
          {-1234, "-1 234"},
          {12345, "12 345"},
          {1234567, "1 234 567"},
          {1.5, "1,50"},
          {12.34, "12,33"},
          {-0.5, "-0,50"}},
         {{0, "+ 0"}, {-2500, "- 2500"}, {1234.5, "+ 1234,50"}},
         {{15, "15 %"}, {-5, "- 5 %"}, {12.5, "12,50 %"}}},
        {"blanks, short numbers ungrouped, no blanks at signs",
         {2, 9},
         {{999, "999"}, {1000, "1000"}, {-1234, "-1 234"}, {12345, "12 345"}, {1.5, "1,50"}},
         {{0, "+0"}, {-2500, "-2500"}, {1234.5, "+1234,50"}},
         {{15, "15%"}, {-5, "-5%"}}},
        {"full stop groups, comma decimals",
         {3, 4, 5},
         {{999, "999"},
          {1000, "1.000"},
          {-1234, "-1.234"},
          {1234567, "1.234.567"},
          {1.5, "1,50"},
          {2.05, "2,04"}},
         {{0, "+0"}, {-2500, "-2.500"}, {1234.5, "+1.234,50"}},
         {{15, "15%"}, {-5, "-5%"}}},
        {"any other index: the start values",
         {-1, 10},
         {{999, "999"}, {1000, "1 000"}, {-1234, "-1 234"}, {1.5, "1,50"}},
         {{-2500, "-2 500"}, {1234.5, "+1 234,50"}},
         {{-5, "-5%"}}},
    };
    for (const LanguageCase& c : cases) {
        for (int language : c.languages) {
            // From another language first: every setting of the row is applied afresh.
            game::SetNumberFormatForLanguage(language == 1 ? 0 : 1);
            // The call before chose 0 for language 1 and 1 for the others, so this one always
            // changes the language.
            game::SetNumberFormatForLanguage(language);
            for (const auto& [value, text] : c.numbers)
                EXPECT_EQ(game::FormatNumber(value), text)
                    << c.name << ", language " << language << ", " << value;
            for (const auto& [value, text] : c.signedNumbers)
                EXPECT_EQ(game::FormatSignedNumber(value), text)
                    << c.name << ", language " << language << ", " << value;
            for (const auto& [value, text] : c.percents)
                EXPECT_EQ(game::FormatPercent(value), text)
                    << c.name << ", language " << language << ", " << value;
        }
    }
}

TEST_F(NumberFormatTest, IntegersFormatAsTheirDoublesAndTheStartValuesHoldBeforeAnyLanguage) {
    // Set explicitly, so the test does not rely on running first.
    game::SetNumberFormatForLanguage(-1);
    EXPECT_EQ(game::FormatNumber(1234567), "1 234 567");
    // Beyond 32 bits, so the check fails if the value is narrowed to that size on the way.
    EXPECT_EQ(game::FormatNumber(static_cast<long long>(-9876543210)), "-9 876 543 210");
    EXPECT_EQ(game::FormatSignedNumber(7u), "+7");
    EXPECT_EQ(game::FormatPercent(-40), "-40%");
    // Through the formatter the text tables switch.
    game::LanguageNumberFormat().SetNumberFormatLanguage(0);
    EXPECT_EQ(game::FormatNumber(1234567), "1,234,567");
    // Magnitudes beyond every integer type are written whole.
    EXPECT_EQ(game::FormatNumber(1e20), "100,000,000,000,000,000,000");
}

}  // namespace
