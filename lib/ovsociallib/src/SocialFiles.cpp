/*
 * Builds file paths in the user folder, runs blocking HTTP transfers and reads JSON for the rest
 * of the library. Both downloadUrlToStream and postToUrl clear their outputs, check the scheme
 * through HostOf and then go through Transfer, which sets up its own web tools instance, drives it
 * on the calling thread and shuts it down again. They differ in what counts as success: a download
 * needs status 200, a post accepts any complete answer and leaves the status to the caller. No
 * state is kept between calls.
 */
#include "lib/ovsociallib/src/SocialFiles.h"

#include <json/json.h>
#include <strings.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

#include "master_libs/Kesto/System.h"
#include "webtools/ErrorCodes.h"
#include "webtools/JsonParse.h"
#include "webtools/Log.h"
#include "webtools/MainLoop.h"
#include "webtools/OvWebTools.h"

namespace sociallib {

namespace {

bool IsPlainFileName(const std::string& name) {
    // The test for ".." looks anywhere in the name, so "a..b" is refused as well.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return false;
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative there, count as below 0x20 and be refused.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// The host part of an http or https address; "" for any other text.
std::string HostOf(const std::string& url) {
    std::size_t start = 0;
    if (strncasecmp(url.c_str(), "https://", 8) == 0) {
        start = 8;
    } else if (strncasecmp(url.c_str(), "http://", 7) == 0) {
        start = 7;
    } else {
        return {};
    }
    // Without a path, query or fragment, find_first_of gives npos; npos minus start is still
    // larger than the rest of the text, and substr then stops at its end.
    std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
    // Drops everything up to the first "@", so that a user name and password do not reach the log.
    // After the scheme, "user:pw@host:81/a?b" becomes "host:81"; the port stays.
    authority.erase(0, authority.find('@') == std::string::npos ? 0 : authority.find('@') + 1);
    return authority;
}

}  // namespace

bool getDocumentsPath(std::string& path, const std::string& name) {
    // Cleared before the checks so that each false return leaves it empty. `name` must therefore
    // not be the same string as `path`, or it would be emptied too.
    path.clear();
    std::string folder = kesto::System::GetUserFolder(nullptr);
    if (folder.empty() || !IsPlainFileName(name)) return false;
    if (folder.back() != '/') folder += '/';
    path = folder + name;
    return true;
}

namespace {

// One blocking transfer on the calling thread within the limits, for
// `caller`; false, with `status` 0, when it could not start or brought no
// complete answer.
bool Transfer(const char* caller, const std::string& host, int method, const std::string& url,
              const std::string& body, const std::vector<std::pair<std::string, std::string>>& headers,
              const DownloadLimits& limits, int& status, std::string& answer) {
    status = 0;
    answer.clear();
    // Comes before any setup, with the caller's name, so that the main loop's rule on waiting is
    // applied before a transfer exists.
    ovwebtools::CheckNetworkWaitAllowed(caller);
    ovwebtools::OvWebTools web;
    ovwebtools::OvWebTools::CreationSettings made;
    // With no update thread, nothing moves the transfer except the Update calls in the loop below.
    made.ownUpdateThread = false;
    made.defaultTaskGroup.queueCapacity = 1;
    if (web.Initialize(made) != ovwebtools::kOk) return false;
    ovwebtools::UrlConnection::CreationSettings settings;
    settings.connectTimeoutMs = limits.connectTimeoutMs;
    settings.noProgressTimeoutMs = limits.totalTimeoutMs;
    // The stall limit equals the total limit, so a slow but living transfer is not cut early: with
    // the defaults, connecting may take 5000 ms and the whole transfer 15000 ms.
    settings.transferTimeoutMs = limits.totalTimeoutMs;
    settings.queueTimeoutMs = 0;
    settings.followRedirects = true;  // http and https only: the web tools refuse the rest
    settings.bodyLimit = limits.bodyLimit;
    settings.caFile = limits.caFile;
    ovwebtools::UrlConnection connection = web.CreateUrlConnection(settings);
    ovwebtools::UrlRequest request = web.CreateUrlRequest();
    // The chain stops at the first refusal, and `started` then also keeps the headers from being
    // added and the request from being sent.
    bool started = request.SetUrl(url.c_str()) == ovwebtools::kOk &&
                   request.SetMethod(method) == ovwebtools::kOk && request.SetData(body) == ovwebtools::kOk;
    for (const auto& [name, value] : headers)
        started = started && request.AddHeader(name.c_str(), value.c_str()) == ovwebtools::kOk;
    if (!started || connection.StartRequest(request) != ovwebtools::kOk) {
        ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: transfer to %s could not start", host.c_str());
        web.Shutdown();
        return false;
    }
    request.Release();
    // The transfer ends within the limits: its own time-outs bound the wait.
    for (;;) {
        // Update runs before the test so that IsRunning reflects this round. The 2 ms sleep keeps
        // the thread from spinning; at the default 15000 ms that is at most about 7500 rounds.
        web.Update();
        if (!connection.IsRunning()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const ovwebtools::UrlResponse response = connection.GetUrlResponse();
    const bool ready = connection.IsReady();
    // Ready means a complete answer of any status. A 404 is logged as failed below and still
    // returns true, with status 404 and its body.
    if (ready) {
        status = response.GetResponseCode();
        response.GetDataAsString(answer);  // an empty body has none
    }
    if (!ready || status != 200)
        ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: transfer with %s failed (status %d, error 0x%08x)",
                        host.c_str(), response.GetResponseCode(), connection.GetLastError());
    connection.Release();
    web.Shutdown();
    return ready;
}

}  // namespace

// The limits are captured by value, so the returned function can outlive this call. A certificate
// already named in them wins over `caFile`. The waiter name of such a download is that of the
// lambda, not of the code that calls the Downloader.
Downloader DownloaderOr(Downloader given, DownloadLimits limits, const std::string& caFile) {
    if (given) return given;
    if (limits.caFile.empty()) limits.caFile = caFile;
    return [limits](CDynamicMemoryStream& stream, const std::string& url) {
        downloadUrlToStream(stream, url, limits);
    };
}

void downloadUrlToStream(CDynamicMemoryStream& stream, const std::string& url, const DownloadLimits& limits,
                         const char* caller) {
    // A fresh stream drops old content and position at once, so each early return below leaves it
    // empty.
    stream = CDynamicMemoryStream();
    const std::string host = HostOf(url);
    if (host.empty()) {
        ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: download refused: not an http or https address");
        return;
    }
    int status = 0;
    std::string body;
    const std::string waiter = std::string("sociallib::downloadUrlToStream from ") + caller;
    if (!Transfer(waiter.c_str(), host, ovwebtools::UrlRequest::kGet, url, {}, {}, limits, status, body) ||
        status != 200)
        return;
    // An empty body is not written, since a result of 0 is taken as failure here; a failed write
    // resets the stream so that no partial body remains. The default limit of 8388608 bytes fits
    // the 32-bit size, and a larger bodyLimit has to stay below 4 GiB.
    if (!body.empty() && stream.write(body.data(), static_cast<std::uint32_t>(body.size())) == 0)
        stream = CDynamicMemoryStream();
}

bool postToUrl(const std::string& url, const std::string& body,
               const std::vector<std::pair<std::string, std::string>>& headers, const DownloadLimits& limits,
               int& status, std::string& answer, const char* caller) {
    // Needed here although Transfer does the same, because a refused address returns before
    // Transfer runs.
    status = 0;
    answer.clear();
    const std::string host = HostOf(url);
    if (host.empty()) {
        ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: post refused: not an http or https address");
        return false;
    }
    const std::string waiter = std::string("sociallib::postToUrl from ") + caller;
    return Transfer(waiter.c_str(), host, ovwebtools::UrlRequest::kPost, url, body, headers, limits, status,
                    answer);
}

bool ParseJsonText(const std::string& text, Json::Value& root, bool allowComments) {
    ovwebtools::JsonRules rules;
    rules.comments = allowComments;
    return ovwebtools::ReadJson(text, root, rules);
}

const Json::Value* JsonMember(const Json::Value& object, const char* key) {
    // The type is tested first because find accepts only objects and null values. Unlike the
    // non-const operator[], find adds no member. The pointer leads into `object` and is valid only
    // while that lives unchanged.
    return object.isObject() ? object.find(key, key + std::strlen(key)) : nullptr;
}

const Json::Value* JsonTextMember(const Json::Value& object, const char* key) {
    const Json::Value* value = JsonMember(object, key);
    return value != nullptr && value->isString() ? value : nullptr;
}

}  // namespace sociallib
