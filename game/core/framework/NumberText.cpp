/*
 * Converts integers to decimal text and back, fills translated templates and tests today's date
 * against a range. The signed writer puts down the '-' and leaves the digits to UIntToChars, and
 * IntToString wraps it in a fixed buffer. Both template functions go through Fill, which copies
 * text itself and so never hands a translated string to printf.
 */
#include "game/core/framework/NumberText.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "datarecords/entities/SeasonCalendar.h"
#include "game/core/framework/GameClock.h"

bool UIntToChars(char* buffer, size_t capacity, uint32_t value, int minDigits) {
    if (buffer == nullptr || capacity == 0) return false;
    // Ten digits hold the largest uint32_t, 4294967295. They are collected lowest first and
    // written out in reverse.
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (static_cast<size_t>(count) + 1 > capacity) {
        buffer[0] = '\0';
        return false;
    }
    const size_t room = capacity - 1;
    // Padding yields to the buffer, digits do not: value 7 with minDigits 3 and capacity 3 has
    // room for 2 characters and gives "07".
    const size_t width = std::min(room, static_cast<size_t>(std::max(minDigits, count)));
    size_t at = 0;
    for (; at + count < width; ++at) buffer[at] = '0';
    for (int i = count - 1; i >= 0; --i) buffer[at++] = digits[i];
    buffer[at] = '\0';
    return true;
}

bool IntToChars(char* buffer, size_t capacity, int32_t value, int minDigits) {
    if (buffer == nullptr || capacity == 0) return false;
    if (value > -1) return UIntToChars(buffer, capacity, static_cast<uint32_t>(value), minDigits);
    // The shortest negative text needs a sign, one digit and the terminator.
    if (capacity < 3) {
        buffer[0] = '\0';
        return false;
    }
    buffer[0] = '-';
    // Negated as unsigned, so the most negative value prints too.
    const uint32_t magnitude = 0u - static_cast<uint32_t>(value);
    if (UIntToChars(buffer + 1, capacity - 1, magnitude, minDigits)) return true;
    // Removes the '-' already written, so a failure leaves an empty text.
    buffer[0] = '\0';
    return false;
}

std::string IntToString(int32_t value, int minDigits) {
    char buffer[12];
    // Twelve bytes hold "-2147483648" and its terminator, so the call cannot fail and its result
    // is not checked.
    IntToChars(buffer, sizeof(buffer), value, minDigits);
    return buffer;
}

int32_t ParseDecimalDigits(const char* text, int maxDigits) {
    if (text == nullptr || text[0] == '\0') return 0;
    // Unsigned arithmetic: a long text wraps instead of overflowing.
    uint32_t result = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[0]) - '0'));
    if (maxDigits == 1) return static_cast<int32_t>(result);
    // The terminator is tested before the digit limit, so a short text ends the loop early. "2024"
    // with maxDigits 2 gives 20.
    for (int i = 1; text[i] != '\0' && (maxDigits <= 0 || i < maxDigits); ++i) {
        result = result * 10u + static_cast<uint32_t>(static_cast<signed char>(text[i]) - '0');
    }
    return static_cast<int32_t>(result);
}

bool IsDateInRange(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay) {
    std::tm local{};
    GetLocalDate(local);
    // tm_mon already counts from 0 like the month arguments, so only the year is shifted.
    const SCalendarDate today{local.tm_year + 1900, local.tm_mon, local.tm_mday};
    return IsDateWithin(today, SCalendarDate{startYear, startMonth, startDay},
                        SCalendarDate{endYear, endMonth, endDay});
}

namespace {

std::string Fill(const std::string& text, const std::vector<std::string>& values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            // With no value left the placeholder is copied as written: "%d/%d" with the single
            // value 3 gives "3/%d". Inserted values are not scanned again, so a '%' inside one
            // stays plain text.
            if ((next == 'd' || next == 'i' || next == 's') && value != values.end()) {
                out += *value++;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::string FillPlaceholders(const std::string& text, std::initializer_list<std::string> values) {
    return Fill(text, std::vector<std::string>(values));
}

std::string FillNumbers(const std::string& text, std::initializer_list<int> values) {
    std::vector<std::string> texts;
    for (const int value : values) texts.push_back(std::to_string(value));
    return Fill(text, texts);
}
