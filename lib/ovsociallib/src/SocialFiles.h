#pragma once
// The two helpers the whole social library uses: a file's path in the user
// folder, and a picture (or any body) loaded from an address into a byte
// stream.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/ovsociallib/src/DynamicMemoryStream.h"

namespace Json {
class Value;
}

namespace sociallib {

// "<user folder>/<name>" (the engine's documents folder). False, and `path`
// empty, without a user folder or for a name that is not a plain file name
// (empty, holding "/" or "..", or a control character).
bool getDocumentsPath(std::string& path, const std::string& name);

struct DownloadLimits {
    static constexpr std::size_t kBodyLimit = 8u << 20;
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 15000;
    std::size_t bodyLimit = kBodyLimit;
    // The certificate to trust; empty: the process-wide one.
    std::string caFile;
};

// Loads the body at `url` into `stream`, which is emptied first: one blocking
// transfer on the calling thread, http and https only (also where redirects
// lead), within the limits. Anything but a complete 200 answer (an error
// status, a time-out, a cut, a body over the limit, another scheme) leaves
// the stream empty. Logs name the host only: picture addresses carry tokens.
// `caller` names the wait the main loop's rule refuses (webtools/MainLoop.h).
void downloadUrlToStream(CDynamicMemoryStream& stream, const std::string& url,
                         const DownloadLimits& limits = DownloadLimits(),
                         const char* caller = __builtin_FUNCTION());

// Fills the stream with the bytes at the address (empty when they cannot be had).
using Downloader = std::function<void(CDynamicMemoryStream& stream, const std::string& url)>;
// `given` when set, else downloadUrlToStream within `limits`, trusting
// `caFile` when the limits name no certificate.
Downloader DownloaderOr(Downloader given, DownloadLimits limits, const std::string& caFile);

// POSTs `body` with `headers` to `url` the same way (http and https only,
// within the limits): true, with the status and the answer's body, when an
// answer came; false, status 0 and nothing, otherwise.
bool postToUrl(const std::string& url, const std::string& body,
               const std::vector<std::pair<std::string, std::string>>& headers, const DownloadLimits& limits,
               int& status, std::string& answer, const char* caller = __builtin_FUNCTION());

// Parses a configuration or an answer (nesting held to 256 levels, comments
// when asked); false, and `root` null, when it does not parse.
bool ParseJsonText(const std::string& text, Json::Value& root, bool allowComments = false);

// The member `key` of an object; null for another value or a missing member.
const Json::Value* JsonMember(const Json::Value& object, const char* key);
// The same, only when the member is a text.
const Json::Value* JsonTextMember(const Json::Value& object, const char* key);

}  // namespace sociallib
