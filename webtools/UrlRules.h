#pragma once
// Which addresses a client sends to: https anywhere, plain http only to a
// loopback host (the test servers of this machine).

#include <string>

namespace ovwebtools {

bool IsUrlAllowed(const std::string& url);

}  // namespace ovwebtools
