#pragma once
// Display prices from an amount and an ISO 4217 currency code, with a fixed
// table of symbols, placements and separators (for the euro, by language).
// The device store's own localized texts are preferred; this is the fallback.

#include <string>

namespace iap {

// Replaces `out` with the display text: empty for a null code or a
// negative amount; an unknown code is shown as given before the number. The
// country is not consulted.
void FormatPrice(std::string& out, double amount, const char* currency, const char* country,
                 const char* language);

// The number with `group` between groups of three integer digits and, when
// `decimal` is not null, two decimals rounded to cents. Empty for a negative
// amount, and for one too large for 64 bits or not finite.
std::string FormatAmount(double amount, const char* group, const char* decimal);
void FormatAmount(std::string& out, double amount, const char* group, const char* decimal);

// The number, a blank, the symbol; the number alone for a null symbol.
void AppendCurrencySymbol(std::string& out, const std::string& number, const char* symbol);
// The symbol, a blank, the number; the number alone for a null symbol.
void PrependCurrencySymbol(std::string& out, const std::string& number, const char* symbol);

}  // namespace iap
