// libFuzzer target: an answer of the social-graph service read as both
// facade styles read it. The first byte picks the operation among those
// that keep items; the rest is the body. The request style keeps the
// operation's items or none (-12); the argument style appends to what was
// there: one item of the whole answer or none (-12), or the items of an
// answer that reads (0 either way).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/zephra/source/ZephraImplementation/Zephra_Wendrake.h"

namespace {

using zephra::Zephra_Wendrake;

constexpr int kCodes[] = {4004, 4005, 4006, 4007, 4008, 4014, 4016, 4017, 4019, 4020,
                          4021, 4025, 4026, 4027, 4029, 4030, 4031, 4035, 4036, 4038};
// The operations whose argument style keeps the whole answer.
constexpr int kWhole[] = {4014, 4016, 4017, 4019, 4021, 4026, 4027, 4029, 4031};

bool KeepsWhole(int code) {
    for (const int whole : kWhole)
        if (code == whole) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int code = kCodes[data[0] % (sizeof(kCodes) / sizeof(kCodes[0]))];
    const char* body = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<std::int32_t>(size - 1);

    Zephra_Wendrake::ResponseList items;
    const int read = Zephra_Wendrake::ReadRequestAnswer(code, body, length, items);
    if (read != 0 && (read != -12 || !items.empty())) __builtin_trap();
    for (const auto& item : items)
        if (item.GetType() != Zephra_Wendrake::RequestResponseType(code)) __builtin_trap();

    Zephra_Wendrake::ResponseList appended(1);
    const int kept = Zephra_Wendrake::ReadArgumentAnswer(code, body, length, appended);
    if (appended[0].GetType() != 0) __builtin_trap();
    if (KeepsWhole(code)) {
        if (!(kept == 0 && appended.size() == 2) && !(kept == -12 && appended.size() == 1)) __builtin_trap();
    } else if (kept != 0 || (read == 0 && appended.size() != items.size() + 1)) {
        __builtin_trap();
    }
    for (std::size_t i = 1; i < appended.size(); ++i)
        if (appended[i].GetType() != Zephra_Wendrake::ArgumentResponseType(code)) __builtin_trap();
    return 0;
}
