#pragma once
// Decimal texts of integers with a minimum digit count, translated
// templates filled with values, the plain number readers of the data and
// the windows, and today's date against a date range.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "datarecords/entities/EntityText.h"

// Writes `value` in decimal, padded with leading zeros to `minDigits`, and a
// terminating zero into `buffer` of `capacity` bytes. Padding that does not
// fit is dropped; when the digits themselves do not fit the buffer gets the
// empty text (if it has a byte at all) and the result is false.
bool UIntToChars(char* buffer, size_t capacity, uint32_t value, int minDigits);
// The same with a leading '-' for negative values (not counted as a digit).
bool IntToChars(char* buffer, size_t capacity, int32_t value, int minDigits);
// The text of IntToChars; the width is capped at 11 characters before the
// terminator, as in a 12-byte buffer (11 digits, or a sign and 10 digits).
std::string IntToString(int32_t value, int minDigits);

// A translated template with its "%d", "%i" and "%s" placeholders replaced
// in order by `values`; "%%" gives "%", anything else stays as written. The
// templates come from the text tables, so they are never used as a format.
std::string FillPlaceholders(const std::string& text, std::initializer_list<std::string> values);
// The same with whole numbers in decimal.
std::string FillNumbers(const std::string& text, std::initializer_list<int> values);

// Reads up to `maxDigits` characters (0 or less: all) of `text` as decimal
// digits, each taken as its distance from '0' (no validation); "" gives 0.
// Never reads past the terminating zero; a null text gives 0.
int32_t ParseDecimalDigits(const char* text, int maxDigits);
// ParseHex (one hexadecimal number as "%x" reads it) is the data records'.

// Whether today's local date (GetLocalDate) lies in the range, both ends
// included; months count from 0, years are calendar years.
bool IsDateInRange(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay);
