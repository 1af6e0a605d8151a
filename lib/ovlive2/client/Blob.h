#pragma once
// The older community client's request blob: the bytes' bits, each byte from
// its lowest bit, cut into 6-bit values (lowest bit first, a short last group
// filled with zero bits), each written as one character of
// "0-9", "A-Z", "a-z", "-", "_" in that order. 3 bytes make 4 characters.

#include <string>
#include <string_view>

namespace ovlive {

// The blob of `text`'s bytes (read as unsigned), ceil(8n/6) characters, as a
// new[] text the caller releases with delete[].
char* String2Blob(const char* text);
std::string EncodeBlob(std::string_view bytes);

}  // namespace ovlive
