#pragma once
// The portable helpers of the older online client and of the community
// service: null-safe texts, the pipe-field readers, numbers, a table of eight
// file handles, the time-stamped console log, the request-text encoder with
// its decoder, the wrapping clock and the reachability probe. Arrays these
// functions allocate belong to the caller (release with delete[]).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Texts. Only the functions marked null-safe accept a null text.
int vonder_strlen(const char* text);  // null-safe: 0
int vonder_strcmp(const char* a, const char* b);
int vonder_strncmp(const char* a, const char* b, std::size_t n);
int vonder_strcasecmp(const char* a, const char* b);
char* vonder_strnew(const char* text);  // null-safe: null
char* vonder_strcpy(char* destination, const char* source);
char* vonder_strncpy(char* destination, const char* source, std::size_t n);
char* vonder_strcat(char* destination, const char* source);
// Drops leading blanks (code 32 only) in place; null-safe.
char* vonder_trimLeft(char* text);
// Mode 1: the first occurrence; any other mode: the last.
char* vonder_strchr(char* text, int character, int mode);
// A to Z lowered into `destination` (as long as `source`); null-safe.
void vonder_toLower(const char* source, char* destination);

// Numbers. `vonder_itoa` writes digits of the table 0-9A-Z, most significant
// first, '-' before a negative value; a base outside 2 to 36 writes "".
char* vonder_itoa(int value, char* buffer, int base);
int vonder_atoi(const char* text);
double vonder_atof(const char* text);

// Files: handles 1 to 8 name the slots of one process-wide table (0: none).
// One thread uses the table at a time.
int vonder_fopen(const char* path, const char* mode);
void vonder_fclose(int handle);
std::size_t vonder_fread(void* buffer, std::size_t size, std::size_t count, int handle);
std::size_t vonder_fwrite(const void* data, std::size_t size, std::size_t count, int handle);
long vonder_fsize(int handle);

// Field readers. Fields end at each `separator`; field `n` (from 0) is
// copied into `out`, which holds `capacity` bytes and is always terminated
// (when capacity is not 0). Results: the field's offset in `text`; -1 when
// the field is empty or missing (`out` empty); kVonderFieldCut when the field
// did not fit and `out` holds its first capacity - 1 bytes.
constexpr int kVonderFieldCut = -2;
int vonder_getField(const char* text, char* out, std::size_t capacity, int n, char separator);
// The same copy; true when the field came whole (also when empty or missing).
bool vonder_copyField(const char* text, char* out, std::size_t capacity, int n, char separator);
// Field `n` in a new array of its length plus one; an empty or missing field
// gives a new empty text and -1.
int vonder_getFieldNew(const char* text, char** out, int n, char separator);

// The console log: "[h:m:s]\t" (local time, no padding) and the message, in
// which only "%s" (null: nothing) and "%d" convert; '%' before any other
// character is dropped and that character kept. Messages stop at 81,919
// characters. The text goes to the sink, or else to the web tools' log.
void vonder_log(const char* format, ...);
using VonderLogSink = std::function<void(const std::string& text)>;
void vonder_setLogSink(VonderLogSink sink);
// The message part of `vonder_log` alone (no time prefix).
std::string vonder_formatLog(const char* format, ...);

// The request-text encoder: 6-bit groups, least significant bit first, as
// symbols of "0-9A-Za-z-_" in that order; a whole multiple of 3 bytes gets one
// more symbol '0'. Returns a new terminated array.
char* vonder_encode(const unsigned char* bytes, std::size_t n);
char* vonder_encodeString(const char* text);
// Its inverse: false for a text no encoding gives (a stray symbol, a length
// of 4k symbols, non-zero fill bits, a wrong closing symbol).
bool vonder_decode(const char* text, std::size_t length, std::vector<unsigned char>& bytes);

// Milliseconds of the web tools' wrapping clock (vonder_platformTimeMs): not
// for intervals.
int vonder_getTime();

// Whether the device has a route to the network: the probe's answer, false
// while none is set. Set it before other threads ask.
using VonderNetworkProbe = std::function<bool()>;
void vonder_setNetworkProbe(VonderNetworkProbe probe);
bool vonder_isNetworkAvailable();
