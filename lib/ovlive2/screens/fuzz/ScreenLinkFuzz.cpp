// libFuzzer target: the older community screens' links over arbitrary
// addresses (the markers and the signal links) and their badge counts from
// arbitrary page values: the pages a marker drops stay within 0-1000, a
// signal needs the community domain in the address, and a count that is not
// a plain decimal number reads 0.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/ovlive2/screens/CommunityScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const std::string domain = "127.0.0.1:8443/webapp";
    const ovlive2::ScreenLink link = ovlive2::ReadScreenLink(text, domain);
    if (link.pagesToRemove < 0 || link.pagesToRemove > 1000) __builtin_trap();
    if (link.hasDelete != (text.find("iDelete=") != std::string::npos)) __builtin_trap();
    if (link.noTransition && link.transitionLeft) __builtin_trap();
    if (link.signal != ovlive2::ScreenLink::kNone && text.size() < domain.size()) __builtin_trap();
    const int count = ovlive2::PageCount(text);
    if (count != 0 && (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos))
        __builtin_trap();
    if (count != 0 && std::to_string(count).size() > text.size()) __builtin_trap();
    const ovlive2::BadgePicture picture = ovlive2::BadgePictureOf(count, (size & 1) != 0);
    // The picture of the count's digits: "badge1..." up to 9, "badge2..." up to 99, else "badge3...".
    const char digits = count <= 9 ? '1' : count <= 99 ? '2' : '3';
    if (picture.name == nullptr ||
        std::string(picture.name).compare(0, 6, std::string("badge") + digits) != 0)
        __builtin_trap();
    return 0;
}
