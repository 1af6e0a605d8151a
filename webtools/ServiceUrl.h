#pragma once
// Which addresses a client may send to: https anywhere, plain http only to
// this machine, so nothing leaves it in clear.

#include <string>

namespace ovwebtools {

// 127.x.x.x in dotted decimal (one to three digits a part), "localhost" or "[::1]".
bool IsLoopbackHost(const std::string& host);
// "https://" followed by something, or "http://" whose host (before any
// port, path, query or fragment; none with a user part) is a loopback one.
bool IsAllowedServiceUrl(const std::string& url);

}  // namespace ovwebtools
