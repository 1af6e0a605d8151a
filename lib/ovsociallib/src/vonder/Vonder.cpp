#include "lib/ovsociallib/src/vonder/Vonder.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "webtools/Log.h"
#include "webtools/VonderPlatform.h"

namespace {

constexpr const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char kSymbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
constexpr std::size_t kLogLimit = 81919;
constexpr int kSlots = 8;

std::FILE* g_slots[kSlots] = {};

std::mutex g_hookMutex;
VonderLogSink g_logSink;
VonderNetworkProbe g_probe;

std::FILE* SlotFile(int handle) {
    if (handle < 1 || handle > kSlots) return nullptr;
    return g_slots[handle - 1];
}

void AppendDigits(std::string& out, long long value, int base) {
    if (value < 0) out += '-';
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char digits[72];
    int count = 0;
    do {
        digits[count++] = kDigits[magnitude % static_cast<unsigned>(base)];
        magnitude /= static_cast<unsigned>(base);
    } while (magnitude != 0);
    while (count > 0) out += digits[--count];
}

std::string FormatMessage(const char* format, va_list args) {
    std::string out;
    if (format == nullptr) return out;
    for (const char* p = format; *p != '\0' && out.size() < kLogLimit; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char kind = p[1];
        if (kind == 's') {
            const char* text = va_arg(args, const char*);
            if (text != nullptr) out.append(text, std::min(std::strlen(text), kLogLimit - out.size()));
            ++p;
        } else if (kind == 'd') {
            AppendDigits(out, va_arg(args, int), 10);
            ++p;
        }
        // Any other character after '%' is read next as ordinary text; a '%'
        // at the end writes nothing.
    }
    if (out.size() > kLogLimit) out.resize(kLogLimit);
    return out;
}

// Where field `n` starts, or null when the text has fewer fields.
const char* FindField(const char* text, int n, char separator) {
    if (text == nullptr || n < 0) return nullptr;
    const char* p = text;
    for (int skipped = 0; skipped < n; ++skipped) {
        const char* end = std::strchr(p, separator);
        if (end == nullptr || separator == '\0') return nullptr;
        p = end + 1;
    }
    return p;
}

std::size_t FieldLength(const char* start, char separator) {
    std::size_t length = 0;
    while (start[length] != '\0' && start[length] != separator) ++length;
    return length;
}

int SymbolValue(char symbol) {
    const char* found = symbol == '\0' ? nullptr : std::strchr(kSymbols, symbol);
    return found == nullptr ? -1 : static_cast<int>(found - kSymbols);
}

}  // namespace

int vonder_strlen(const char* text) {
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

int vonder_strcmp(const char* a, const char* b) {
    return std::strcmp(a, b);
}

int vonder_strncmp(const char* a, const char* b, std::size_t n) {
    return std::strncmp(a, b, n);
}

int vonder_strcasecmp(const char* a, const char* b) {
    return ::strcasecmp(a, b);
}

char* vonder_strnew(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1]();
    std::memcpy(copy, text, length);
    return copy;
}

char* vonder_strcpy(char* destination, const char* source) {
    return std::strcpy(destination, source);
}

char* vonder_strncpy(char* destination, const char* source, std::size_t n) {
    return std::strncpy(destination, source, n);
}

char* vonder_strcat(char* destination, const char* source) {
    return std::strcat(destination, source);
}

char* vonder_trimLeft(char* text) {
    if (text == nullptr) return nullptr;
    std::size_t blanks = 0;
    while (text[blanks] == ' ') ++blanks;
    if (blanks > 0) std::memmove(text, text + blanks, std::strlen(text + blanks) + 1);
    return text;
}

char* vonder_strchr(char* text, int character, int mode) {
    return mode == 1 ? std::strchr(text, character) : std::strrchr(text, character);
}

void vonder_toLower(const char* source, char* destination) {
    if (source == nullptr || destination == nullptr) return;
    std::size_t i = 0;
    for (; source[i] != '\0'; ++i) {
        const char c = source[i];
        destination[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    destination[i] = '\0';
}

char* vonder_itoa(int value, char* buffer, int base) {
    std::string digits;
    if (base >= 2 && base <= 36) AppendDigits(digits, value, base);
    std::memcpy(buffer, digits.c_str(), digits.size() + 1);
    return buffer;
}

int vonder_atoi(const char* text) {
    return std::atoi(text);
}

double vonder_atof(const char* text) {
    return std::atof(text);
}

int vonder_fopen(const char* path, const char* mode) {
    int slot = 0;
    while (slot < kSlots && g_slots[slot] != nullptr) ++slot;
    if (slot == kSlots || path == nullptr || mode == nullptr) return 0;
    std::FILE* file = std::fopen(path, mode);
    if (file == nullptr) return 0;
    g_slots[slot] = file;
    return slot + 1;
}

void vonder_fclose(int handle) {
    std::FILE* file = SlotFile(handle);
    if (file == nullptr) return;
    std::fclose(file);
    g_slots[handle - 1] = nullptr;
}

std::size_t vonder_fread(void* buffer, std::size_t size, std::size_t count, int handle) {
    std::FILE* file = SlotFile(handle);
    return file == nullptr ? 0 : std::fread(buffer, size, count, file);
}

std::size_t vonder_fwrite(const void* data, std::size_t size, std::size_t count, int handle) {
    std::FILE* file = SlotFile(handle);
    return file == nullptr ? 0 : std::fwrite(data, size, count, file);
}

long vonder_fsize(int handle) {
    std::FILE* file = SlotFile(handle);
    if (file == nullptr) return 0;
    std::fseek(file, 0, SEEK_SET);
    const long start = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return end - start;
}

int vonder_getField(const char* text, char* out, std::size_t capacity, int n, char separator) {
    if (out != nullptr && capacity > 0) out[0] = '\0';
    const char* start = FindField(text, n, separator);
    if (start == nullptr) return -1;
    const std::size_t length = FieldLength(start, separator);
    if (length == 0) return -1;
    const int offset = static_cast<int>(start - text);
    if (out == nullptr || capacity == 0) return kVonderFieldCut;
    const std::size_t copied = std::min(length, capacity - 1);
    std::memcpy(out, start, copied);
    out[copied] = '\0';
    return copied < length ? kVonderFieldCut : offset;
}

bool vonder_copyField(const char* text, char* out, std::size_t capacity, int n, char separator) {
    return vonder_getField(text, out, capacity, n, separator) != kVonderFieldCut;
}

int vonder_getFieldNew(const char* text, char** out, int n, char separator) {
    const char* start = FindField(text, n, separator);
    const std::size_t length = start == nullptr ? 0 : FieldLength(start, separator);
    char* copy = new char[length + 1]();
    if (length > 0) std::memcpy(copy, start, length);
    if (out != nullptr) {
        *out = copy;
    } else {
        delete[] copy;
    }
    return length == 0 ? -1 : static_cast<int>(start - text);
}

std::string vonder_formatLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = FormatMessage(format, args);
    va_end(args);
    return message;
}

void vonder_log(const char* format, ...) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string text = "[";
    AppendDigits(text, local.tm_hour, 10);
    text += ':';
    AppendDigits(text, local.tm_min, 10);
    text += ':';
    AppendDigits(text, local.tm_sec, 10);
    text += "]\t";
    va_list args;
    va_start(args, format);
    text += FormatMessage(format, args);
    va_end(args);
    VonderLogSink sink;
    {
        const std::lock_guard<std::mutex> lock(g_hookMutex);
        sink = g_logSink;
    }
    if (sink) {
        sink(text);
    } else {
        ovwebtools::Log(ovwebtools::kLogInfo, "%s", text.c_str());
    }
}

void vonder_setLogSink(VonderLogSink sink) {
    const std::lock_guard<std::mutex> lock(g_hookMutex);
    g_logSink = std::move(sink);
}

char* vonder_encode(const unsigned char* bytes, std::size_t n) {
    char* out = new char[(8 * n) / 6 + 3]();
    if (bytes == nullptr || n == 0) return out;
    std::size_t written = 0;
    unsigned bits = 0;
    int held = 0;
    for (std::size_t i = 0; i < n; ++i) {
        bits |= static_cast<unsigned>(bytes[i]) << held;
        held += 8;
        while (held >= 6) {
            out[written++] = kSymbols[bits & 63U];
            bits >>= 6;
            held -= 6;
        }
    }
    if (held > 0) out[written++] = kSymbols[bits & 63U];
    if (n % 3 == 0) out[written++] = kSymbols[0];
    return out;
}

char* vonder_encodeString(const char* text) {
    return vonder_encode(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

bool vonder_decode(const char* text, std::size_t length, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (length == 0) return true;
    if (text == nullptr || length % 4 == 0) return false;
    std::size_t symbols = length;
    if (length % 4 == 1) {
        // A whole multiple of 3 bytes: the closing '0' carries nothing.
        if (length == 1 || text[length - 1] != kSymbols[0]) return false;
        --symbols;
    }
    const std::size_t count = symbols * 6 / 8;
    bytes.reserve(count);
    unsigned bits = 0;
    int held = 0;
    for (std::size_t i = 0; i < symbols; ++i) {
        const int value = SymbolValue(text[i]);
        if (value < 0) return false;
        bits |= static_cast<unsigned>(value) << held;
        held += 6;
        if (held >= 8 && bytes.size() < count) {
            bytes.push_back(static_cast<unsigned char>(bits & 0xFFU));
            bits >>= 8;
            held -= 8;
        }
    }
    if (bits != 0) return false;
    return bytes.size() == count;
}

int vonder_getTime() {
    return vonder_platformTimeMs();
}

void vonder_setNetworkProbe(VonderNetworkProbe probe) {
    const std::lock_guard<std::mutex> lock(g_hookMutex);
    g_probe = std::move(probe);
}

bool vonder_isNetworkAvailable() {
    VonderNetworkProbe probe;
    {
        const std::lock_guard<std::mutex> lock(g_hookMutex);
        probe = g_probe;
    }
    return probe ? probe() : false;
}
