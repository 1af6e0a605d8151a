/*
 * Formats text in one pass over the format string, without allocating memory. Vsnprintf parses
 * each conversion into a Spec, takes the matching argument and hands it to a Format function,
 * which builds the characters in a small local array. Emit then adds sign and padding and passes
 * everything to Output. Output counts each character but stores only those that fit, so measuring
 * and writing share the same code. The local arrays are sized for the precision limits set beside
 * them, so a limit and its array must change together.
 */
#include "lib/ovf/source/Format.h"

#include <cmath>
#include <cstdint>

namespace ovf {
namespace {

// Bounded writer: the length grows even for characters that are dropped. Writing "hello!" into 5
// bytes stores "hell" and a terminator, and Length() reports 6.
class Output {
public:
    Output(char* buffer, std::size_t size) : m_buffer(buffer), m_size(size), m_length(0) {}

    void Put(char c) {
        // The +1 keeps the last byte free for the terminator and also makes a size of 0 store
        // nothing.
        if (m_buffer != nullptr && m_length + 1 < m_size) m_buffer[m_length] = c;
        ++m_length;
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
    void Finish() {
        if (m_buffer == nullptr || m_size == 0) return;
        // Terminates at the end of the text, or in the last byte when the text was cut.
        m_buffer[m_length < m_size ? m_length : m_size - 1] = '\0';
    }
    std::size_t Length() const { return m_length; }

private:
    char* m_buffer;
    std::size_t m_size;
    std::size_t m_length;
};

// The widest field: the most a written width's digits give.
constexpr int kMaxWidth = 999999;

struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // -1: none given
};

// Writes sign + body padded to the field width; zeros go between sign and body.
void Emit(Output& out, const Spec& spec, char sign, const char* body, int bodyLength, bool zeroPadAllowed) {
    // The sign counts towards the width: 42 with "%+06d" has length 3, so three zeros follow the
    // sign and give "+00042".
    const int length = bodyLength + (sign != 0 ? 1 : 0);
    const int padding = spec.width > length ? spec.width - length : 0;
    // Left alignment beats the zero flag, since zeros after a number would change its value.
    const bool zeros = spec.zero && !spec.left && zeroPadAllowed;
    if (!spec.left && !zeros) out.Repeat(' ', padding);
    if (sign != 0) out.Put(sign);
    if (zeros) out.Repeat('0', padding);
    for (int i = 0; i < bodyLength; ++i) out.Put(body[i]);
    if (spec.left) out.Repeat(' ', padding);
}

// The caller passes the absolute value and the sign separately, so one digit loop serves signed
// and unsigned arguments. Digits come out lowest first and are then reversed into the body.
void FormatInteger(Output& out, const Spec& spec, unsigned long long magnitude, bool negative, bool isSigned,
                   unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[32];
    int count = 0;
    while (magnitude != 0) {
        reversed[count++] = digits[magnitude % base];
        magnitude /= base;
    }
    // Holds up to 128 precision zeros or the digits of a 64-bit value, at most 22 in octal.
    char body[160];
    int length = 0;
    // The minimum digit count is 1 by default, so zero prints as "0". Precision 5 turns 42 into
    // "00042", and an explicit precision of 0 prints the value zero as no digits at all.
    const int minimum = spec.precision < 0 ? 1 : (spec.precision > 128 ? 128 : spec.precision);
    for (int i = count; i < minimum; ++i) body[length++] = '0';
    while (count > 0) body[length++] = reversed[--count];
    char sign = 0;
    if (negative) {
        sign = '-';
    } else if (isSigned && spec.plus) {
        sign = '+';
    } else if (isSigned && spec.space) {
        sign = ' ';
    }
    // As in C, a precision turns the zero flag off for integers.
    Emit(out, spec, sign, body, length, spec.precision < 0);
}

// Splits the value into an integer part and up to nine decimal digits, then rounds by hand on the
// digit array. Infinity takes the saturated path and keeps its sign.
void FormatFixed(Output& out, const Spec& spec, double value) {
    if (std::isnan(value)) {
        Emit(out, spec, 0, "nan", 3, false);
        return;
    }
    const bool negative = value < 0.0;
    const double magnitude = std::fabs(value);
    int precision = spec.precision < 0 ? 6 : spec.precision;
    if (precision > 9) precision = 9;
    // The integer part saturates at the largest 32-bit value.
    const bool saturated = !(magnitude < 2147483647.0);
    long long integer = saturated ? 2147483647LL : static_cast<long long>(magnitude);
    double fraction = saturated ? 0.0 : magnitude - static_cast<double>(integer);
    int digits[9] = {};
    for (int i = 0; i < precision; ++i) {
        fraction *= 10.0;
        int digit = static_cast<int>(fraction);
        // Each entry is written as one character later, so it must stay between 0 and 9.
        if (digit > 9) digit = 9;
        digits[i] = digit;
        fraction -= digit;
    }
    // The remainder rounds half up and the carry runs leftwards. For 9.96 with precision 1, the
    // digit 9 leaves 0.6, becomes 0 and carries into the integer part, giving "10.0". With
    // precision 0 the loop is skipped and the integer part takes the carry directly.
    if (fraction >= 0.5) {
        int i = precision - 1;
        for (; i >= 0; --i) {
            if (++digits[i] <= 9) break;
            digits[i] = 0;
        }
        if (i < 0) ++integer;
    }
    // The longest body is 20 characters: ten integer digits, the point and nine decimals.
    char body[32];
    int length = 0;
    char reversed[24];
    int count = 0;
    // A do loop, so that an integer part of 0 still writes one digit.
    do {
        reversed[count++] = static_cast<char>('0' + integer % 10);
        integer /= 10;
    } while (integer != 0);
    while (count > 0) body[length++] = reversed[--count];
    if (precision > 0) {
        body[length++] = '.';
        for (int i = 0; i < precision; ++i) body[length++] = static_cast<char>('0' + digits[i]);
    }
    char sign = 0;
    if (negative) {
        sign = '-';
    } else if (spec.plus) {
        sign = '+';
    } else if (spec.space) {
        sign = ' ';
    }
    Emit(out, spec, sign, body, length, true);
}

void FormatString(Output& out, const Spec& spec, const char* text) {
    // The substitute text obeys width and precision like any other string.
    if (text == nullptr) text = "<NULL>";
    int length = 0;
    while (text[length] != '\0' && (spec.precision < 0 || length < spec.precision)) ++length;
    // Works on a copy with the zero flag cleared, so strings are padded with spaces.
    Spec unsignedSpec = spec;
    unsignedSpec.zero = false;
    Emit(out, unsignedSpec, 0, text, length, false);
}

enum class Length { kNone, kShort, kLong, kLongLong, kLongDouble };

}  // namespace

// Arguments are read strictly in format order, so each conversion must take exactly the type its
// length modifier names; a wrong size would shift everything read after it.
int Vsnprintf(char* buffer, std::size_t size, const char* format, va_list args) {
    Output out(buffer, size);
    const char* f = format != nullptr ? format : "";
    while (*f != '\0') {
        if (*f != '%') {
            out.Put(*f++);
            continue;
        }
        ++f;
        Spec spec;
        // Flags may come in any order and may repeat. A '0' is a flag only here; once a nonzero
        // digit has started the width, zeros belong to the number.
        for (;; ++f) {
            if (*f == '-') {
                spec.left = true;
            } else if (*f == '+') {
                spec.plus = true;
            } else if (*f == ' ') {
                spec.space = true;
            } else if (*f == '0') {
                spec.zero = true;
            } else if (*f != '#') {
                break;
            }
        }
        if (*f == '*') {
            int width = va_arg(args, int);
            if (width < 0) {
                spec.left = true;
                // A negative width means left alignment: -8 pads to 8 on the right. INT32_MIN has
                // no positive counterpart in int, so it is replaced before negating.
                width = width == INT32_MIN ? INT32_MAX : -width;
            }
            // Capped like a written width, so an argument cannot make a
            // two-billion-character field.
            spec.width = width > kMaxWidth ? kMaxWidth : width;
            ++f;
        } else {
            while (*f >= '0' && *f <= '9') {
                // Growth stops once the value reaches 100000, so the largest result is 999999 and
                // the int cannot overflow. Further digits are still consumed, or they would be
                // taken for the conversion letter.
                if (spec.width < 100000) spec.width = spec.width * 10 + (*f - '0');
                ++f;
            }
        }
        if (*f == '.') {
            ++f;
            // A point without digits means precision 0, not the default.
            spec.precision = 0;
            if (*f == '*') {
                const int precision = va_arg(args, int);
                // A negative precision argument counts as if none had been given.
                spec.precision = precision < 0 ? -1 : precision;
                ++f;
            } else {
                while (*f >= '0' && *f <= '9') {
                    if (spec.precision < 100000) spec.precision = spec.precision * 10 + (*f - '0');
                    ++f;
                }
            }
        }
        Length length = Length::kNone;
        for (;; ++f) {
            if (*f == 'h') {
                length = Length::kShort;
            } else if (*f == 'l') {
                length = length == Length::kLong ? Length::kLongLong : Length::kLong;
            } else if (*f == 'L') {
                length = Length::kLongDouble;
            } else {
                break;
            }
        }
        const char conversion = *f;
        // The format ended inside a conversion. Leaving before the increment keeps the pointer
        // from passing the terminator; the text written so far is kept.
        if (conversion == '\0') break;
        ++f;
        switch (conversion) {
            case 'd':
            case 'i': {
                long long value;
                if (length == Length::kLongLong) {
                    value = va_arg(args, long long);
                } else if (length == Length::kLong) {
                    value = va_arg(args, long);
                } else if (length == Length::kShort) {
                    // A short arrives promoted to int, so it is read as int and then narrowed.
                    value = static_cast<short>(va_arg(args, int));
                } else {
                    value = va_arg(args, int);
                }
                const bool negative = value < 0;
                // Subtracting in unsigned arithmetic also works for the most negative value, whose
                // plain negation would overflow.
                const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                                              : static_cast<unsigned long long>(value);
                FormatInteger(out, spec, magnitude, negative, true, 10, false);
                break;
            }
            case 'o':
            case 'u':
            case 'x':
            case 'X': {
                unsigned long long value;
                if (length == Length::kLongLong) {
                    value = va_arg(args, unsigned long long);
                } else if (length == Length::kLong) {
                    value = va_arg(args, unsigned long);
                } else if (length == Length::kShort) {
                    value = static_cast<unsigned short>(va_arg(args, unsigned int));
                } else {
                    value = va_arg(args, unsigned int);
                }
                const unsigned base = conversion == 'o' ? 8u : (conversion == 'u' ? 10u : 16u);
                FormatInteger(out, spec, value, false, false, base, conversion == 'X');
                break;
            }
            case 'c': {
                const char c = static_cast<char>(va_arg(args, int));
                Spec charSpec = spec;
                charSpec.precision = -1;
                // Padding for a single character is spaces, whatever the flags say.
                charSpec.zero = false;
                Emit(out, charSpec, 0, &c, 1, false);
                break;
            }
            case 's':
                FormatString(out, spec, va_arg(args, const char*));
                break;
            case 'p': {
                // Pointers print as signed hexadecimal without a prefix: an address whose signed
                // value is -16 appears as "-10".
                const std::intptr_t value = reinterpret_cast<std::intptr_t>(va_arg(args, void*));
                const bool negative = value < 0;
                const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                                              : static_cast<unsigned long long>(value);
                FormatInteger(out, spec, magnitude, negative, true, 16, false);
                break;
            }
            case 'n':
                // Never stored: a format that writes to memory is not accepted.
                (void)va_arg(args, void*);
                break;
            case 'f':
            case 'e':
            case 'E':
            case 'g':
            case 'G': {
                // A long double must be fetched by its own type before it is narrowed to double.
                const double value = length == Length::kLongDouble
                                         ? static_cast<double>(va_arg(args, long double))
                                         : va_arg(args, double);
                FormatFixed(out, spec, value);
                break;
            }
            case '%':
                out.Put('%');
                break;
            case 'w':
                if (*f != '\0') ++f;
                break;
            default:
                break;
        }
    }
    out.Finish();
    const std::size_t total = out.Length();
    // The count is kept as size_t, so it is capped to fit the int result.
    return total > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(total);
}

int Snprintf(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = Vsnprintf(buffer, size, format, args);
    va_end(args);
    return length;
}

}  // namespace ovf
