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
    kPartnerFailure = 0x80001001,  // a partner's discovery gave no usable address
    kPartnerDetails = 0x80001002,  // a partner's error reply with readable details
    kPartnerRefused = 0x80001003,  // the partner answered a "status" other than "1"
    kPartnerError = 0x80001005,    // the partner's server failed (HTTP 500)
    kPartnerUnread = 0x80001006,   // a partner's reply that cannot be read
    kNoPromotion = 0x8000100A,     // a content list without a promotion
    kUnknownProduct = 0x80002001,  // a product the device store did not confirm
    kNoAccessToken = 0x80003001,   // a partner request without the player's access token
};

// A failure has the top bit set.
inline bool IsFailure(Code code) {
    return static_cast<std::int32_t>(code) < 0;
}

}  // namespace iap
