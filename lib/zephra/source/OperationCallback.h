#pragma once
// The completion of the operation (argument) style: operation code, response
// text (always empty: results travel in the request or the caller's output
// objects), result code and the caller's data.

#include <string>

namespace zephra {

using OperationCallback = void (*)(int operationCode, const std::string& response, int result,
                                   void* callerData);

}  // namespace zephra
