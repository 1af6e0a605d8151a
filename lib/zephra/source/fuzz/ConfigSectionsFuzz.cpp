// libFuzzer target: a configuration text as a download or the default
// brings it. What reads gives JSON texts for the offline catalogue and the
// purchase store (any value, "null" for none: read back with a reader that
// takes any root), and an expiry that is none, the far future or a time
// that formats back to itself.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using zephra::Zephra_Kelvane;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* language : {"fr", "en", ""}) {
        Zephra_Kelvane::ConfigSections sections;
        if (!Zephra_Kelvane::ReadConfigSections(text, language, sections)) {
            if (!sections.offlineStore.empty() || !sections.iap.empty() || sections.expiry != -1)
                __builtin_trap();
            continue;
        }
        for (const std::string* section : {&sections.offlineStore, &sections.iap}) {
            Json::Value value;
            if (!zephra::ReadJsonAnswer(section->data(), section->size(), zephra::JsonStrictness::kLenient,
                                        value))
                __builtin_trap();
        }
        if (sections.expiry < -1) __builtin_trap();
        if (sections.expiry >= 0 && sections.expiry != Zephra_Kelvane::kForEver &&
            Zephra_Kelvane::ParseExpiry(Zephra_Kelvane::FormatTime(sections.expiry)) != sections.expiry)
            __builtin_trap();
    }
    return 0;
}
