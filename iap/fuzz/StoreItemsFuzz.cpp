// libFuzzer target: the catalogue's item list and promotion over arbitrary
// text, as the partner's content list reaches them; every icon path stays
// inside the list's folder.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "iap/StoreItem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    iap::StoreItemCRMArray list;
    list.SetIconFolder("cache/");
    list.parse(text);
    list.HasAnyOffer();
    list.Sort();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const iap::StoreItemCRM* item = list.at(i);
        const char* path = item->GetIconPath();
        if (path != nullptr &&
            (std::string(path).rfind("cache/", 0) != 0 || std::string(path).find("..") != std::string::npos ||
             std::string(path).find('/', 6) != std::string::npos))
            __builtin_trap();
        // An id holding a zero byte cannot be asked for by text.
        const char* id = item->GetEntryId();
        if (std::strlen(id) == item->m_entryId.Get().size() && list.find(id) == nullptr) __builtin_trap();
        item->ToString();
    }
    iap::StorePromotionCRM promotion;
    promotion.parse(text);
    return 0;
}
