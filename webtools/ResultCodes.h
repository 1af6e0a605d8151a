#pragma once
// The web tools' 32-bit result codes: 0 for success, errors from 0x80000000
// upwards. The online clients pass them on unchanged as request statuses.

#include <cstdint>

namespace ovwebtools {

using ResultCode = std::uint32_t;

constexpr ResultCode kSuccess = 0;
constexpr ResultCode kErrorInvalidHandle = 0x80000001;  // invalid handle or not initialised
constexpr ResultCode kErrorBadArgument =
    0x80000002;  // bad argument, missing member, wrong JSON type, unparsable
constexpr ResultCode kErrorWrongState = 0x80000003;  // no value, not an object or array, busy
constexpr ResultCode kErrorTooLate = 0x80000004;     // the request was already sent
constexpr ResultCode kErrorNoMemory = 0x80000005;    // out of memory, or no body

// True exactly when `code` is 0.
constexpr bool IsOperationSuccess(ResultCode code) {
    return code == kSuccess;
}

}  // namespace ovwebtools
