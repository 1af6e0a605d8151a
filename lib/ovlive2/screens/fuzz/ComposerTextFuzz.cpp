// libFuzzer target: the community composers' and popups' readers over
// arbitrary text: a friend link names a friend only with an id of 1 to 64
// bytes without control characters, a body keeps each value inside its own
// field, typed text loses no byte but its separators, the popups' response
// gives one notice per entry, and filing folds never lengthen a name.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/ovlive2/screens/ComposerMessages.h"
#include "lib/ovlive2/screens/ContactPicker.h"
#include "lib/ovlive2/screens/PopupMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ovlive2::FriendLink link = ovlive2::ReadFriendLink(text, "127.0.0.1:8443");
    if (link.kind == ovlive2::FriendLink::kFriend) {
        if (link.userId.empty() || link.userId.size() > 64) __builtin_trap();
        for (const char c : link.userId) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
        }
        if (link.name.size() + link.userId.size() > text.size()) __builtin_trap();
    }
    const std::string body = ovlive2::MessageBody({text}, text);
    if (body.find('&', 1) != body.find("&message=")) __builtin_trap();
    const std::string mail = ovlive2::MailBody({{text, text}});
    if (mail.find('&', 1) != mail.find("&name[]=")) __builtin_trap();

    // Typed text: every byte is in an ended address, still typed, or a separator.
    const ovlive2::TypedAddresses typed = ovlive2::TypeIntoAddress("", text);
    std::size_t kept = typed.typing.size();
    for (const std::string& address : typed.ended) {
        if (address.empty() || address.find_first_of(" ;,") != std::string::npos) __builtin_trap();
        kept += address.size();
    }
    if (typed.typing.find_first_of(" ;,") != std::string::npos) __builtin_trap();
    std::size_t separators = 0;
    for (const char c : text) separators += (c == ' ' || c == ';' || c == ',') ? 1 : 0;
    if (kept + separators != text.size()) __builtin_trap();
    // A Facebook identity's form has its two fields, its page path its two segments.
    const std::string facebook = ovlive2::FacebookDataBody(text, text);
    if (facebook.find('&', 1) != facebook.find("&name=")) __builtin_trap();
    const std::string path = ovlive2::FacebookLoginPath(text, text);
    if (std::count(path.begin(), path.end(), '/') != 7) __builtin_trap();

    const auto entries = ovlive2::SplitPopupResponse(text);
    std::size_t total = entries.size() - 1;  // the separators
    for (const std::string& entry : entries) {
        total += entry.size();
        const ovlive2::PopupNotice notice = ovlive2::ReadPopupEntry(entry);
        if (notice.text.size() > entry.size()) __builtin_trap();
    }
    if (total != text.size()) __builtin_trap();
    if (ovlive2::FoldedForSearch(text).size() > text.size()) __builtin_trap();
    return 0;
}
