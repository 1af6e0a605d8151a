#pragma once
// A queued request of the callback style: the operation, its arguments as
// named JSON parameters, and the completion with the caller's data. The
// worker pool owns it from the push until a dispatcher or a cancellation
// completes it.

#include <json/value.h>

#include <cstdint>
#include <string>

#include "lib/zephra/source/OperationCallback.h"

namespace zephra {

struct AsyncRequestImpl {
    int operationCode = 0;
    OperationCallback callback = nullptr;  // none: the result reaches nobody
    void* callerData = nullptr;
    Json::Value parameters;
    // The operation's single output, when it has one: the caller's object,
    // which must outlive the callback.
    std::string* outputText = nullptr;
    std::int64_t* outputInteger = nullptr;
};

}  // namespace zephra
