#include "iap/Price.h"

#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace iap {

namespace {

// Where the symbol goes: joined before the number, before it with a blank,
// after it with a blank; the whole code as given for an unknown currency.
enum class Place { None, Joined, Before, After, Code };

struct Currency {
    const char* code;
    const char* group;
    const char* decimal;  // null: no decimals
    const char* symbol;
    Place place;
};

// Searched in order; the first code equal on three letters (any case) wins.
constexpr Currency kCurrencies[] = {
    {"UKN", ",", ".", nullptr, Place::None},
    {"USD", ",", ".", "$", Place::Joined},
    {"CAD", ",", ".", "$", Place::Joined},
    {"MXN", ",", ".", "$", Place::Joined},
    {"GBP", ",", ".", "\xC2\xA3", Place::Joined},
    {"NOK", " ", ",", "Kr", Place::After},
    {"SEK", " ", ",", "Kr", Place::After},
    {"DKK", " ", ",", "Kr", Place::After},
    {"CHF", "'", ".", "CHF", Place::Before},
    {"AUD", ",", ".", "$", Place::Joined},
    {"NZD", ",", ".", "$", Place::Joined},
    {"JPY", ",", nullptr, "\xEF\xBF\xA5", Place::Joined},
    {"CNY", ",", ".", "\xEF\xBF\xA5", Place::Joined},
    {"SGD", ".", ",", "$", Place::Joined},
    {"HKD", ".", ",", "$", Place::Joined},
    {"TWD", ".", ",", "NT$", Place::Joined},
    {"TRY", ".", ",", "TRY", Place::Before},
    {"INR", ",", ".", "INR", Place::Before},
    {"IDR", ".", nullptr, "Rp", Place::Before},
    {"ILS", ",", ".", "\xE2\x82\xAA", Place::Before},
    {"ZAR", " ", ",", "R", Place::Before},
    {"AED", ".", ",", "AED", Place::Joined},
    {"SAR", ".", ",", "SAR", Place::Joined},
    {"RUB", " ", ",", "\xD1\x80\xD1\x83\xD0\xB1", Place::After},
};
constexpr Currency kEuro = {"EUR", nullptr, nullptr, "\xE2\x82\xAC", Place::After};
constexpr Currency kOther = {nullptr, ",", ".", nullptr, Place::Code};

struct Separators {
    const char* language;
    const char* group;
    const char* decimal;
};

// Searched in order on two letters (any case); no language takes the first row.
constexpr Separators kEuroLanguages[] = {
    {"de", ".", ","}, {"nl", ".", ","}, {"fr", " ", ","}, {"sv", " ", ","},
    {"en", ",", "."}, {"it", ".", ","}, {"pt", " ", ","}, {"es", ".", ","},
};
constexpr Separators kEuroDefault = {nullptr, ".", ","};

Separators EuroSeparators(const char* language) {
    if (language == nullptr) return kEuroLanguages[0];
    for (const Separators& row : kEuroLanguages) {
        if (strncasecmp(language, row.language, 2) == 0) return row;
    }
    return kEuroDefault;
}

// The integer part with `group` between groups of three digits.
std::string GroupDigits(std::uint64_t value, const char* group) {
    std::string digits = std::to_string(value);
    std::string out;
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out.append(digits, 0, lead);
    for (std::size_t at = lead; at < digits.size(); at += 3) {
        if (group != nullptr) out += group;
        out.append(digits, at, 3);
    }
    return out;
}

// 2^64 as a double: amounts from here on have no integer count.
constexpr double kTwoTo64 = 18446744073709551616.0;

}  // namespace

std::string FormatAmount(double amount, const char* group, const char* decimal) {
    if (!std::isfinite(amount) || amount < 0) return std::string();
    if (decimal == nullptr) {
        if (amount >= kTwoTo64) return std::string();
        return GroupDigits(static_cast<std::uint64_t>(amount), group);
    }
    const double thousandths = amount * 1000.0;
    if (thousandths >= kTwoTo64 / 2) return std::string();  // leaves room for the rounding
    std::uint64_t count = static_cast<std::uint64_t>(thousandths);
    if (count % 10 >= 5) count += 10;
    const std::uint64_t cents = count / 10;
    std::string out = GroupDigits(cents / 100, group);
    out += decimal;
    const unsigned rest = static_cast<unsigned>(cents % 100);
    out += static_cast<char>('0' + rest / 10);
    out += static_cast<char>('0' + rest % 10);
    return out;
}

void FormatAmount(std::string& out, double amount, const char* group, const char* decimal) {
    out = FormatAmount(amount, group, decimal);
}

void AppendCurrencySymbol(std::string& out, const std::string& number, const char* symbol) {
    out = number;
    if (symbol == nullptr) return;
    out += ' ';
    out += symbol;
}

void PrependCurrencySymbol(std::string& out, const std::string& number, const char* symbol) {
    if (symbol == nullptr) {
        out = number;
        return;
    }
    out = std::string(symbol) + ' ' + number;
}

void FormatPrice(std::string& out, double amount, const char* currency, const char*, const char* language) {
    out.clear();
    if (currency == nullptr) return;
    Currency row = kOther;
    bool found = false;
    for (const Currency& known : kCurrencies) {
        if (strncasecmp(currency, known.code, 3) == 0) {
            row = known;
            found = true;
            break;
        }
    }
    if (!found && strncasecmp(currency, kEuro.code, 3) == 0) {
        row = kEuro;
        const Separators separators = EuroSeparators(language);
        row.group = separators.group;
        row.decimal = separators.decimal;
    }
    const std::string number = FormatAmount(amount, row.group, row.decimal);
    if (number.empty()) return;
    switch (row.place) {
        case Place::None:
            out = number;
            break;
        case Place::Joined:
            out = std::string(row.symbol) + number;
            break;
        case Place::Before:
            PrependCurrencySymbol(out, number, row.symbol);
            break;
        case Place::After:
            AppendCurrencySymbol(out, number, row.symbol);
            break;
        case Place::Code:
            PrependCurrencySymbol(out, number, currency);
            break;
    }
}

}  // namespace iap
