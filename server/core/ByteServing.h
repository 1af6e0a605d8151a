#pragma once
// Serving a stored run of bytes (files, assets, icons) as HTTP asks:
// "Range: bytes=a-b", "bytes=a-" and "bytes=-n" give 206 with Content-Range;
// a range starting past the end gives 416 ("bytes */size"); a range that does
// not parse, or several ranges, is ignored (200 with everything, as HTTP
// allows); "If-None-Match" naming the ETag gives 304. HEAD gets the headers
// alone (the listener drops the body).

#include <string>

#include "server/core/Router.h"

namespace larkserver {

void ServeBytes(const RouteRequest& request, const std::string& bytes, const std::string& contentType,
                const std::string& etag, Answer& answer);

// A strong ETag for `bytes`: a quoted hash of them.
std::string MakeETag(const std::string& bytes);
// Whether an "If-Match" or "If-None-Match" value (a list of tags, or "*")
// names `etag`; weak tags compare by their opaque part.
bool NamesETag(const std::string& header, const std::string& etag);

}  // namespace larkserver
