#pragma once
// Amounts, prices, counts and percentages as the windows show them: digit
// grouping and the decimal separator follow the current language. The rules
// are process-wide settings that the text tables switch with the language
// (through LanguageNumberFormat); text formatted earlier keeps its old
// separators.

#include <concepts>
#include <string>

#include "game/features/NumberFormatServices.h"

namespace game {

// Resets the settings to their start values (a blank between groups, a
// comma before the decimals, short numbers grouped, no blanks around signs)
// and applies the row of `language` (the text tables' index, 0 English ..
// 9 Russian); any other index keeps the start values.
void SetNumberFormatForLanguage(int language);

// The integral part grouped ("12,345" in English, "12 345" in French; an
// integral part of four characters or fewer stays ungrouped where the
// language says so) and, when the hundredths truncated toward zero are not
// 0, the decimal separator and two digits ("1.50").
std::string FormatNumber(double value);
// "+" for 0 or more, "-" below, a blank after it where the language asks for
// one, then the magnitude as FormatNumber writes it.
std::string FormatSignedNumber(double value);
// "-" for a negative value (and the language's blank), the magnitude, the
// language's blank before "%", then "%".
std::string FormatPercent(double value);

// Integers are formatted as the doubles they convert to.
template <std::integral T>
std::string FormatNumber(T value) {
    return FormatNumber(static_cast<double>(value));
}
template <std::integral T>
std::string FormatSignedNumber(T value) {
    return FormatSignedNumber(static_cast<double>(value));
}
template <std::integral T>
std::string FormatPercent(T value) {
    return FormatPercent(static_cast<double>(value));
}

// The formatter the text tables switch with their language
// (StringMgr::SetNumberFormat): it calls SetNumberFormatForLanguage.
INumberFormat& LanguageNumberFormat();

}  // namespace game
