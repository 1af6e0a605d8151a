#include "game/features/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace game {

namespace {

struct Settings {
    int groupSeparator = 0;    // 0 a blank, 1 a comma, 2 a full stop
    int decimalSeparator = 1;  // 2 a full stop, anything else a comma
    bool shortUngrouped = false;
    bool blankAfterSign = false;
    bool blankBeforePercent = false;
};

Settings g_settings;

// The rows by language index, in the text tables' order.
constexpr Settings kLanguages[] = {
    {1, 2, false, false, false},  // English
    {0, 1, true, true, true},     // French
    {0, 1, true, false, false},   // Spanish
    {2, 1, false, false, false},  // Italian
    {2, 1, false, false, false},  // German
    {2, 1, false, false, false},  // Portuguese
    {1, 2, false, false, false},  // Japanese
    {1, 2, false, false, false},  // Korean
    {1, 2, false, false, false},  // Chinese
    {0, 1, true, false, false},   // Russian
};

char GroupSeparator() {
    return g_settings.groupSeparator == 1 ? ',' : g_settings.groupSeparator == 2 ? '.' : ' ';
}

class SwitchedByLanguage : public INumberFormat {
public:
    void SetNumberFormatLanguage(int language) override { SetNumberFormatForLanguage(language); }
};

}  // namespace

void SetNumberFormatForLanguage(int language) {
    g_settings = Settings();
    if (language >= 0 && language < static_cast<int>(std::size(kLanguages)))
        g_settings = kLanguages[language];
}

std::string FormatNumber(double value) {
    double integral = 0.0;
    const double fraction = std::modf(value, &integral);
    const double hundredths = std::trunc(std::fabs(fraction) * 100.0);
    const int cents = std::isfinite(hundredths) ? static_cast<int>(hundredths) : 0;
    // Printed rather than converted to an integer type, so no magnitude is
    // out of range; a value between -1 and 0 keeps its sign ("-0.50").
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(integral));
    std::string digits = buffer;
    const bool negative = std::signbit(value) && (integral != 0.0 || cents != 0);
    const std::size_t length = digits.size() + (negative ? 1 : 0);
    if (length > 4 || !g_settings.shortUngrouped) {
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(at, 1, GroupSeparator());
    }
    std::string text = negative ? "-" + digits : digits;
    if (cents != 0) {
        text += g_settings.decimalSeparator == 2 ? '.' : ',';
        text += static_cast<char>('0' + cents / 10);
        text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

std::string FormatSignedNumber(double value) {
    std::string text = value >= 0.0 ? "+" : "-";
    if (g_settings.blankAfterSign) text += ' ';
    return text + FormatNumber(std::fabs(value));
}

std::string FormatPercent(double value) {
    std::string text;
    if (value < 0.0) text = g_settings.blankAfterSign ? "- " : "-";
    text += FormatNumber(std::fabs(value));
    if (g_settings.blankBeforePercent) text += ' ';
    return text + "%";
}

INumberFormat& LanguageNumberFormat() {
    static SwitchedByLanguage format;
    return format;
}

}  // namespace game
