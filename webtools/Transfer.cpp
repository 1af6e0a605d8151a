// One request's transfer over libcurl, on the worker thread that took it.
// The connection's multi handle keeps the kept-alive connections between its
// requests; a cancel wakes its wait at once. Redirects are followed here, not
// by libcurl, so that none leads from https to http.

#include <cstdlib>
#include <mutex>
#include <string>

#include "webtools/CurlLibrary.h"
#include "webtools/ErrorCodes.h"
#include "webtools/Log.h"
#include "webtools/ResponseHead.h"
#include "webtools/WebToolsCore.h"

namespace ovwebtools {

namespace {

constexpr int kMaxRedirects = 5;

// libcurl as opened by InitialiseCurl; a connection has handles, and runs
// transfers, only once it is open.
const CurlLibrary& Curl() {
    return *LoadCurl();
}

CURL* Easy(ConnectionCore& connection) {
    return static_cast<CURL*>(connection.easy);
}

CURLM* Multi(ConnectionCore& connection) {
    return static_cast<CURLM*>(connection.multi);
}

// What the callbacks of one transfer share.
struct Calls {
    ConnectionCore* connection;
    TransferResult* result;
    bool tooLarge = false;
};

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    AddHeaderLine(static_cast<Calls*>(user)->result->head, data, size * count);
    return size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* calls = static_cast<Calls*>(user);
    const std::size_t bytes = size * count;
    std::string& body = calls->result->body;
    calls->result->bodyReceived += bytes;
    if (body.size() + bytes > calls->connection->settings.bodyLimit) {
        calls->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    body.append(data, bytes);
    return bytes;
}

// Called while the transfer runs, also while it waits; non-zero ends it.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Calls*>(user)->connection->cancel.load() ? 1 : 0;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::char_traits<char>::length(prefix);
    return text.size() >= length && SameHeaderName(text.substr(0, length), prefix);
}

// The URL without its query or fragment, for the log.
std::string LoggedUrl(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

// Loopback never goes through a proxy; the environment's exceptions stay.
std::string NoProxyList() {
    std::string list = "127.0.0.1,localhost,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            list += ',';
            list += value;
            break;
        }
    }
    return list;
}

std::uint32_t MapError(CURLcode code, const Calls& calls) {
    switch (code) {
        case CURLE_OK:
            return kOk;
        case CURLE_ABORTED_BY_CALLBACK:
            if (calls.connection->cancel.load()) return kErrorCancelled;
            break;
        case CURLE_WRITE_ERROR:
            if (calls.tooLarge) return kErrorBodyTooLarge;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kErrorHostNotResolved;
        case CURLE_COULDNT_CONNECT:
            return kErrorConnectFailed;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
            return kErrorTls;
        case CURLE_OPERATION_TIMEDOUT:
            return kErrorTimeout;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return kErrorConnectionClosed;
        case CURLE_SEND_ERROR:
            return kErrorSendFailed;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return kErrorUrlRefused;
        default:
            break;
    }
    // libcurl's own text for the code, never the URL.
    Log(kLogMinor, "Transfer failed: %s (%d)", Curl().easy_strerror(code), static_cast<int>(code));
    return kErrorTransferFailed;
}

// Runs the prepared easy handle on the connection's multi handle to its end.
CURLcode Perform(ConnectionCore& connection) {
    CURLM* multi = Multi(connection);
    CURL* easy = Easy(connection);
    if (Curl().multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (Curl().multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int left = 0;
        while (CURLMsg* message = Curl().multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                code = message->data.result;
                done = true;
            }
        }
        if (done) break;
        if (connection.cancel.load()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        Curl().multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    Curl().multi_remove_handle(multi, easy);
    return code;
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { Curl().slist_free_all(list); }
    void Add(const std::string& line) {
        curl_slist* longer = Curl().slist_append(list, line.c_str());
        if (longer != nullptr) list = longer;
    }
};

}  // namespace

void InitialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::string why;
        if (LoadCurl(&why) == nullptr) {
            Log(kLogFatal, "%s", why.c_str());
        } else if (Curl().global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            Log(kLogFatal, "libcurl could not start");
        }
    });
}

ConnectionCore::ConnectionCore(std::weak_ptr<InstanceCore> owner, const UrlConnection::CreationSettings& made)
    : instance(std::move(owner)), settings(made) {}

bool MakeCurlHandles(ConnectionCore& connection) {
    InitialiseCurl();
    if (LoadCurl() == nullptr) return false;
    if (connection.easy == nullptr) connection.easy = Curl().easy_init();
    if (connection.multi == nullptr) connection.multi = Curl().multi_init();
    return connection.easy != nullptr && connection.multi != nullptr;
}

ConnectionCore::~ConnectionCore() {
    if (easy != nullptr) Curl().easy_cleanup(static_cast<CURL*>(easy));
    if (multi != nullptr) Curl().multi_cleanup(static_cast<CURLM*>(multi));
}

void WakeTransfer(ConnectionCore& connection) {
    if (connection.multi != nullptr) Curl().multi_wakeup(Multi(connection));
}

TransferResult RunTransfer(ConnectionCore& connection, const RequestCore& request,
                           const std::string& userAgent) {
    const UrlConnection::CreationSettings& settings = connection.settings;
    TransferResult result;
    std::string url = request.url;
    int method = request.method;
    std::string body = request.data;
    if (method != UrlRequest::kPost && !body.empty()) {
        url += url.find('?') == std::string::npos ? '?' : '&';
        url += body;
        body.clear();
    }
    HeaderList headers;
    for (const auto& header : request.headers)
        headers.Add(header.second.empty() ? header.first + ";" : header.first + ": " + header.second);
    headers.Add("Expect:");  // no waiting for "100 Continue"
    std::string caFile = settings.caFile.empty() ? GetCAFile() : settings.caFile;
    const std::string noProxy = NoProxyList();
    CURL* easy = Easy(connection);

    for (int redirects = 0;; ++redirects) {
        Log(kLogVerbose, "Request %d %s", method, LoggedUrl(url).c_str());
        Curl().easy_reset(easy);
        result = TransferResult();
        Calls calls{&connection, &result};
        Curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
        if (request.port > 0) Curl().easy_setopt(easy, CURLOPT_PORT, static_cast<long>(request.port));
        Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A cancelled transfer leaves a name still resolving to its resolver
        // thread, which cleans up after itself: leaving never waits on the network.
        Curl().easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        Curl().easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
        Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
        if (!settings.acceptEncoding.empty())
            Curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, settings.acceptEncoding.c_str());
        Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
        if (settings.noProgressTimeoutMs > 0) {
            Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                               static_cast<long>((settings.noProgressTimeoutMs + 999) / 1000));
        }
        if (settings.transferTimeoutMs > 0)
            Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.transferTimeoutMs));
        // Verification stays on whatever the settings say.
        Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.empty()) {
            Curl().easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
            Curl().easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        }
        Curl().easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
        Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        switch (method) {
            case UrlRequest::kPost:
                Curl().easy_setopt(easy, CURLOPT_POST, 1L);
                Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
                Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
                break;
            case UrlRequest::kHead:
                Curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
                break;
            case UrlRequest::kDelete:
                Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
                break;
            default:
                Curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
                break;
        }
        Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
        Curl().easy_setopt(easy, CURLOPT_HEADERDATA, &calls);
        Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
        Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &calls);
        Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        Curl().easy_setopt(easy, CURLOPT_XFERINFODATA, &calls);

        const CURLcode code = Perform(connection);
        result.error = MapError(code, calls);
        if (result.error != kOk) break;
        const int status = result.head.status;
        const bool redirect =
            status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!settings.followRedirects || !redirect) break;
        char* location = nullptr;
        if (Curl().easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || location == nullptr)
            break;
        const std::string next = location;
        const bool nextHttps = StartsWithNoCase(next, "https://");
        const bool nextHttp = StartsWithNoCase(next, "http://");
        if (redirects >= kMaxRedirects || (!nextHttp && !nextHttps) ||
            (StartsWithNoCase(url, "https://") && !nextHttps)) {
            Log(kLogMinor, "Redirect %d refused (status %d)", redirects + 1, status);
            result = TransferResult();
            result.error = kErrorUrlRefused;
            break;
        }
        // As browsers do: 303, and 301 or 302 after a POST, go on as GET.
        if (status == 303 || (method == UrlRequest::kPost && (status == 301 || status == 302))) {
            method = UrlRequest::kGet;
            body.clear();
        }
        url = next;
    }
    if (result.error != kOk) {
        result.brokenStatus = result.head.complete ? result.head.status : 0;
        result.brokenBodyBytes = result.bodyReceived;
        result.head = ResponseHead();
        result.body.clear();
    }
    return result;
}

}  // namespace ovwebtools
