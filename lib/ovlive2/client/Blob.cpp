/*
 * Packs bytes into printable 6-bit characters through a small bit buffer, with a wrapper that
 * hands C callers a terminated copy.
 */
#include "lib/ovlive2/client/Blob.h"

#include <cstring>

namespace ovlive {
namespace {

constexpr char kBlobAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";

}  // namespace

// "A" is 65, binary 01000001: the low six bits give 1, the remaining two give 1, so the blob is
// "11".
std::string EncodeBlob(std::string_view bytes) {
    std::string blob;
    blob.reserve((bytes.size() * 8 + 5) / 6);
    unsigned pending = 0;  // bits not yet written, lowest first
    unsigned count = 0;
    for (const char c : bytes) {
        pending |= static_cast<unsigned>(static_cast<unsigned char>(c)) << count;
        count += 8;
        while (count >= 6) {
            blob += kBlobAlphabet[pending & 63u];
            pending >>= 6;
            count -= 6;
        }
    }
    if (count > 0) blob += kBlobAlphabet[pending & 63u];
    return blob;
}

char* String2Blob(const char* text) {
    const std::string blob = EncodeBlob(text ? std::string_view(text) : std::string_view());
    // Zeroed, so the copy ends in a terminator.
    char* out = new char[blob.size() + 2]();
    std::memcpy(out, blob.data(), blob.size());
    return out;
}

}  // namespace ovlive
