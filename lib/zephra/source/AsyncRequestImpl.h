#pragma once
// A queued request of the callback style: the operation, its arguments as
// named JSON parameters, the caller's output objects, and the completion
// with the caller's data. The worker pool owns it from the push until a
// dispatcher or a cancellation completes it (callback, then delete). The
// caller's output objects must outlive the callback; a cancel while queued
// still calls back, with 606.

#include <json/value.h>

#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/zephra/source/OperationCallback.h"

namespace zephra {

class BaseJSONServiceResponse;

struct AsyncRequestImpl {
    explicit AsyncRequestImpl(int code = 0, OperationCallback done = nullptr, void* data = nullptr)
        : callerData(data), callback(done), operationCode(code), parameters(Json::objectValue) {}

    void* callerData = nullptr;
    OperationCallback callback = nullptr;  // none: the result reaches nobody
    int operationCode = 0;
    // One member per argument, under the request style's names.
    Json::Value parameters;
    // The caller's result objects; each operation names the one it writes.
    std::vector<BaseJSONServiceResponse>* outputList = nullptr;
    std::string* outputText = nullptr;
    char** outputBytes = nullptr;  // a block from the C heap the caller frees
    std::int32_t* outputLength = nullptr;
    std::int32_t* outputInteger = nullptr;
    std::map<std::string, std::string>* outputFields = nullptr;
    // The caller's bytes an operation sends (its size among the parameters).
    const char* inputBytes = nullptr;
    // The caller's extra fields an operation sends, read when it runs (null: none).
    const std::map<std::string, std::string>* extraFields = nullptr;
    // The configuration facade's own: its download callback (6502), the
    // address of its stored initialisation parameters and its report
    // callback (6503-6505), each of a type that facade gives.
    std::any downloadCallback;
    const void* initParameters = nullptr;
    std::any reportCallback;
};

}  // namespace zephra
