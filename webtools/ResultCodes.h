#pragma once
// The type the JSON reader, writer and argument wrappers answer: one of the
// web tools' result codes (webtools/ErrorCodes.h).

#include <cstdint>

#include "webtools/ErrorCodes.h"

namespace ovwebtools {

using ResultCode = std::uint32_t;

}  // namespace ovwebtools
