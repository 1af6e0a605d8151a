// Display prices from an amount and a currency code.

#include <gtest/gtest.h>

#include <string>

#include "iap/Price.h"

namespace {

// Checks price texts from the finished display price down to its parts. FormatPrice chooses
// separators, decimals and the symbol's place from the currency and, for EUR, from the language;
// FormatAmount does the grouping and rounding with separators given by the caller; the two symbol
// helpers join an amount and a symbol. Expected texts are compared byte for byte, with non-ASCII
// symbols spelled as UTF-8 escapes.
struct PriceCase {
    double amount;
    const char* currency;
    const char* language;
    const char* text;
};

TEST(Price, FormatPriceByCurrencyAndLanguage) {
    // Literals are split after an escape such as \xA5 because a hex escape would swallow the
    // digits that follow. An unknown code is put in front as given, so "xyz" stays in lower case.
    // JPY drops the fraction without rounding: 120.7 gives 120.
    const PriceCase cases[] = {
        {1.99, "UKN", "en", "1.99"},
        {0, "UKN", "en", "0.00"},
        {1.99, "USD", "en", "$1.99"},
        {1.99, "usd", "en", "$1.99"},
        {1.99, "USDX", "en", "$1.99"},
        {1234.5, "XYZ", "en", "XYZ 1,234.50"},
        {1234.5, "xyz", "en", "xyz 1,234.50"},
        {120, "JPY", "ja",
         "\xEF\xBF\xA5"
         "120"},
        {120.7, "JPY", "ja",
         "\xEF\xBF\xA5"
         "120"},
        {1234.5, "CNY", "zh",
         "\xEF\xBF\xA5"
         "1,234.50"},
        {15000, "IDR", "id", "Rp 15.000"},
        {1234.5, "CHF", "de", "CHF 1'234.50"},
        {99, "NOK", "nb", "99,00 Kr"},
        {1234.5, "SEK", "sv", "1 234,50 Kr"},
        {1234.5, "RUB", "ru", "1 234,50 \xD1\x80\xD1\x83\xD0\xB1"},
        {1234.56, "GBP", "en",
         "\xC2\xA3"
         "1,234.56"},
        {1234.56, "TWD", "zh", "NT$1.234,56"},
        {1234.56, "AED", "ar", "AED1.234,56"},
        {1234.56, "SAR", "ar", "SAR1.234,56"},
        {1234.56, "HKD", "zh", "$1.234,56"},
        {1234.56, "ILS", "he", "\xE2\x82\xAA 1,234.56"},
        {1234.56, "ZAR", "en", "R 1 234,56"},
        {1234.56, "TRY", "tr", "TRY 1.234,56"},
        {1234.56, "INR", "hi", "INR 1,234.56"},
        {0.99, "EUR", "FR-ca", "0,99 \xE2\x82\xAC"},
        {0.99, "EUR", nullptr, "0,99 \xE2\x82\xAC"},
        {0.99, "EUR", "en", "0.99 \xE2\x82\xAC"},
        {1234.56, "EUR", "de", "1.234,56 \xE2\x82\xAC"},
        {1234.56, "EUR", "fr", "1 234,56 \xE2\x82\xAC"},
        {1234.56, "eur", "EN", "1,234.56 \xE2\x82\xAC"},
        {1234.56, "EUR", "pt", "1 234,56 \xE2\x82\xAC"},
        {1234.56, "EUR", "xx", "1.234,56 \xE2\x82\xAC"},
        {-1, "USD", "en", ""},
        {-0.01, "EUR", "fr", ""},
        {-5, "XYZ", "en", ""},
        {1.99, nullptr, "en", ""},
        {0.995, "UKN", "en", "1.00"},
        {2.9999, "UKN", "en", "3.00"},
        {1000000, "UKN", "en", "1,000,000.00"},
        {1234567.891, "UKN", "en", "1,234,567.89"},
        {5000000, "USD", "en", "$5,000,000.00"},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(std::string(c.currency != nullptr ? c.currency : "(null)") + " " +
                     std::to_string(c.amount));
        // The old content shows that a negative amount or a null currency empties the output
        // instead of leaving it alone.
        std::string out = "stale";
        iap::FormatPrice(out, c.amount, c.currency, "US", c.language);
        EXPECT_EQ(out, c.text);
    }
}

struct AmountCase {
    double amount;
    const char* group;
    const char* decimal;
    const char* text;
};

TEST(Price, FormatAmountGroupsAndRounds) {
    // A null decimal separator drops the fraction: 1005.5 becomes "1.005", not "1.006". With
    // decimals the amount is rounded, and the carry can add a digit group: 999999.999 becomes "1
    // 000 000,00". The double nearest 0.995 lies slightly below it, so plain two-digit printing
    // would give 0.99, not the 1.00 expected here.
    const AmountCase cases[] = {
        {1234567.891, ",", ".", "1,234,567.89"},
        {0.99, ",", ".", "0.99"},
        {0.995, ",", ".", "1.00"},
        {1000, ",", ".", "1,000.00"},
        {1005.5, ".", nullptr, "1.005"},
        {0, ",", ".", "0.00"},
        {0, ",", nullptr, "0"},
        {0.05, ",", ".", "0.05"},
        {999.994, ",", ".", "999.99"},
        {999999.999, " ", ",", "1 000 000,00"},
        {1000000, ",", nullptr, "1,000,000"},
        {-1, ",", ".", ""},
    };
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount));
        EXPECT_EQ(iap::FormatAmount(c.amount, c.group, c.decimal), c.text);
    }
}

TEST(Price, SymbolsJoinWithABlank) {
    // One string serves all four calls, which shows that the helpers replace its content, even the
    // one named Append.
    std::string out;
    iap::AppendCurrencySymbol(out, "9,99", "Kr");
    EXPECT_EQ(out, "9,99 Kr");
    iap::AppendCurrencySymbol(out, "9,99", nullptr);
    EXPECT_EQ(out, "9,99");
    iap::PrependCurrencySymbol(out, "9.99", "CHF");
    EXPECT_EQ(out, "CHF 9.99");
    iap::PrependCurrencySymbol(out, "9.99", nullptr);
    EXPECT_EQ(out, "9.99");
}

}  // namespace
