#pragma once
// Single DES in ECB mode with PKCS#7 padding, the cipher of the ad-server and
// community query strings. OpenSSL keeps DES in its legacy provider: it is
// loaded once into a library context of this layer's own, so nothing else in
// the process runs with legacy algorithms enabled. When the provider or the
// cipher cannot be had, every call fails and writes nothing: a caller then
// sends nothing (never the clear text, never an empty value).

#include <cstdint>
#include <string>

namespace ovwebtools {

// Enciphers `bytes` under the first 8 bytes of `key` into `out` (replaced):
// the padded length, a multiple of 8 that is always longer than `bytes`.
// kOk; kErrorBadArgument for a key shorter than 8 bytes; kErrorCipherUnavailable
// when the cipher cannot be had (out emptied either way).
std::uint32_t DesEcbEncrypt(const std::string& key, const std::string& bytes, std::string& out);
// The inverse, for the server side and tests: kErrorBadArgument also for a
// length that is not a non-zero multiple of 8 or a bad padding.
std::uint32_t DesEcbDecrypt(const std::string& key, const std::string& bytes, std::string& out);

// Test hook: drops the loaded provider; the next call loads it again, from
// `moduleFolder` when it is not empty (a folder without the provider makes
// the cipher unavailable), else from OpenSSL's own folder.
void ReloadDesProviderForTests(const std::string& moduleFolder);

}  // namespace ovwebtools
