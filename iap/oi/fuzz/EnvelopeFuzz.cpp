// libFuzzer target: arbitrary bytes as a sealed file. Opening never reads
// past them; what opens is a payload that seals again and opens to itself,
// and DecryptBuffer agrees with the envelope's answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "iap/oi/ConfigEnvelope.h"
#include "iap/oi/OfflineStore.h"
#include "webtools/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovwebtools::SetLogSink([](int, const std::string&) {});
    const iap::EnvelopeKey key = iap::DefaultEnvelopeKey();
    std::string payload;
    const int opened = iap::OpenEnvelope(data, size, key, payload);
    char* text = nullptr;
    std::size_t length = 0;
    const auto decrypted = oi::OfflineStore::DecryptBuffer(data, size, &text, &length, key.data());
    if ((opened == 0) != (decrypted == 0)) __builtin_trap();
    if (opened == 0) {
        if (length != payload.size() || std::memcmp(text, payload.data(), length) != 0 || text[length] != 0)
            __builtin_trap();
        std::free(text);
    }
    // The bytes as a payload: sealed, they open to themselves.
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string sealed;
    std::string back;
    if (iap::SealEnvelope(input, key, sealed) != 0 ||
        iap::OpenEnvelope(sealed.data(), sealed.size(), key, back) != 0 || back != input)
        __builtin_trap();
    return 0;
}
