// libFuzzer target: a "CRMPopup.dat" text read as page ids. Written back it
// has a line feed after every id and reads as the same ids; a text that
// ended with a line feed (or was empty) is written back byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/zephra/source/CrmManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> ids;
    zephra::AppendPopupListLines(text, ids);
    for (const std::string& id : ids)
        if (id.find('\n') != std::string::npos) __builtin_trap();
    const std::string written = zephra::PopupListText(ids);
    if (!written.empty() && written.back() != '\n') __builtin_trap();
    if ((text.empty() || text.back() == '\n') && written != text) __builtin_trap();
    std::vector<std::string> again;
    zephra::AppendPopupListLines(written, again);
    if (again != ids) __builtin_trap();
    return 0;
}
