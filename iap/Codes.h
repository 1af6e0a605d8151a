#pragma once
// The purchase library's result codes: 32-bit values in the web tools' code
// space, 0 for success and negative when tested as signed for a failure.

#include <cstdint>

namespace iap {

using Code = std::uint32_t;

enum : Code {
    kOk = 0,
    kFailed = 0x80000000,       // generic failure, and the first code of every result
    kBadArgument = 0x80000002,  // bad argument, unknown name, nothing matching
    kWrongState = 0x80000003,   // invalid or idle object, empty queue, unreadable data
    kBusy = 0x80000004,
    kNoMemory = 0x80000005,        // out of memory, or an object not created
    kNoTransfer = 0x80000006,      // transfer failure, nothing to check, no observer
    kUnavailable = 0x80000007,     // a required service or rule set is unavailable
    kNoPromotion = 0x8000100A,     // a content list without a promotion
    kUnknownProduct = 0x80002001,  // a product the device store did not confirm
};

// A failure has the top bit set.
inline bool IsFailure(Code code) {
    return static_cast<std::int32_t>(code) < 0;
}

}  // namespace iap
