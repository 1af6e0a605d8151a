// libFuzzer target of larkserver's community request texts: any bytes as an
// encoded "b" decode without fault, and only an encoder's own output decodes;
// any bytes as a text encode and decode back; the kept text never shows a
// password (the "p" of a registration or a login). Built only with
// LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <string>
#include <vector>

#include "server/routes/Community.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text;
    if (larkserver::DecodeCommunityText(bytes, text) && larkserver::EncodeCommunityText(text) != bytes)
        __builtin_trap();
    std::string back;
    if (!larkserver::DecodeCommunityText(larkserver::EncodeCommunityText(bytes), back) || back != bytes)
        __builtin_trap();
    std::vector<std::string> fields;
    if (larkserver::SplitCommunityText(bytes, fields)) {
        const std::string kept = larkserver::MaskCommunityText(fields);
        std::vector<std::string> again;
        if (!larkserver::SplitCommunityText(kept, again) || again.size() != fields.size()) __builtin_trap();
        for (size_t i = 1; i < again.size(); i += 2)
            if (larkserver::CarriesPassword(fields) && again[i - 1] == "p" && again[i] != "***")
                __builtin_trap();
    }
    return 0;
}
