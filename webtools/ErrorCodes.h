#pragma once
// The web tools' result codes: 0 success, every failure from 0x80000001 up.
// The online client passes transfer codes on unchanged as request statuses.

#include <cstdint>

namespace ovwebtools {

enum : std::uint32_t {
    kOk = 0,
    kErrorInvalidHandle = 0x80000001,  // invalid handle, or not initialised
    kErrorBadArgument = 0x80000002,
    kErrorWrongState = 0x80000003,  // no value, already initialised, busy
    kErrorTooLate = 0x80000004,     // the request was already sent
    kErrorNoMemory = 0x80000005,    // out of memory, or no body
    kErrorCancelled = 0x80000012,
    kErrorQueueTimeout = 0x80000013,
    // Why a transfer ended without a complete HTTP answer.
    kErrorHostNotResolved = 0x80000014,
    kErrorConnectFailed = 0x80000015,
    kErrorTls = 0x80000016,               // handshake, untrusted certificate, name mismatch
    kErrorTimeout = 0x80000017,           // connect, no progress, or the caller's whole-transfer limit
    kErrorConnectionClosed = 0x80000018,  // closed before a complete answer
    kErrorSendFailed = 0x80000019,
    kErrorUrlRefused = 0x8000001A,    // not http or https, malformed, or a refused redirect
    kErrorBodyTooLarge = 0x8000001B,  // over the connection's body limit
    kErrorTransferFailed = 0x8000001F,
    kErrorCipherUnavailable = 0x80000020,  // the cipher's provider could not be loaded
};

inline bool IsOperationSuccess(std::uint32_t code) {
    return code == kOk;
}

}  // namespace ovwebtools
