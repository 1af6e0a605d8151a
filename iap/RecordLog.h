#pragma once
// The one failure line of a record read: "<record> parse failed [0x%8x] on :
// <step>" at the web tools' level 3. Internal to the library.

#include "iap/Codes.h"

namespace iap {

void LogParseFailure(const char* record, Code code, const char* step);

}  // namespace iap
