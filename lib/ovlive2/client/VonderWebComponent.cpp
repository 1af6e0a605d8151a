/*
 * Carries request lines to the service and sorts out what comes back. The constructor reads the
 * configuration and builds the HTTP object from it. SendByGet() and SendByPost() note the function
 * and the time, encode the line and start the exchange, and Update() has to be called repeatedly
 * to move it on until it ends in a reply, an error or a time-out. A reply is read token by token
 * through m_reply and m_cursor, then passed to OnSuccessReply() or OnFailureReply(), which derived
 * classes override.
 */
#include "lib/ovlive2/client/VonderWebComponent.h"

#include <cstdlib>

#include "lib/ovlive2/client/Blob.h"
#include "lib/ovlive2/client/Utility.h"

namespace ovlive {
namespace {

std::mutex g_addressLock;
// Put in front of a configured URL that begins with '/'. It is read when a component is
// constructed, so a later change does not reach existing components.
std::string g_legacyAddress = "http://127.0.0.1:20001";

int32_t Since(int32_t start) {
    return static_cast<int32_t>(static_cast<uint32_t>(GetTimeMs()) - static_cast<uint32_t>(start));
}

// Removes spaces only, not tabs; a text of nothing but spaces becomes empty.
std::string TrimLeading(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Line 0 ends at the first LF, or at the first CR when that is empty; later
// lines at the next LF; a CR ending a line is dropped.
std::string ConfigLine(const std::string& text, size_t index, bool& exists) {
    exists = true;
    if (index == 0) {
        std::string line = text.substr(0, text.find('\n'));
        if (line.empty()) line = text.substr(0, text.find('\r'));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    size_t at = 0;
    for (size_t k = 0; k < index; ++k) {
        at = text.find('\n', at);
        if (at == std::string::npos) {
            exists = false;
            return std::string();
        }
        ++at;
    }
    std::string line = text.substr(at, text.find('\n', at) - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

void OVVonderComponent::SetUserUid(const std::string& uid) {
    std::lock_guard<std::mutex> hold(m_uidLock);
    m_userUid = uid;
}

// Returns a copy, because a reference would be read after the lock is released.
std::string OVVonderComponent::UserUid() const {
    std::lock_guard<std::mutex> hold(m_uidLock);
    return m_userUid;
}

void SetLegacyCommunityAddress(const std::string& address) {
    std::lock_guard<std::mutex> hold(g_addressLock);
    g_legacyAddress = address;
}

std::string LegacyCommunityAddress() {
    std::lock_guard<std::mutex> hold(g_addressLock);
    return g_legacyAddress;
}

VonderConfig ParseVonderConfig(const std::string& text, const std::string& base) {
    VonderConfig config;
    for (size_t index = 0;; ++index) {
        bool exists = false;
        const std::string line = ConfigLine(text, index, exists);
        // The first empty line ends the configuration, so entries below it are not read.
        if (!exists || line.empty()) break;
        // Only the first colon separates, so the colons inside a URL stay in the value. A line
        // without one is all key with an empty value.
        const size_t colon = line.find(':');
        const std::string key = TrimLeading(line.substr(0, colon));
        const std::string value =
            colon == std::string::npos ? std::string() : TrimLeading(line.substr(colon + 1));
        if (key == "OGI") {
            config.gameId = std::atoi(value.c_str());
        } else if (key == "VonderURL") {
            config.url = !value.empty() && value[0] == '/' ? base + value : value;
            const size_t scheme = config.url.find("//");
            const size_t hostStart = scheme == std::string::npos ? config.url.size() : scheme + 2;
            const size_t slash = config.url.find('/', hostStart);
            config.host = config.url.substr(
                hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
            config.path = slash == std::string::npos ? std::string() : config.url.substr(slash);
        } else if (key == "VDPHPVerNo") {
            config.version = value;
        } else if (key == "GameVer") {
            config.gameVersion = value;
        }
    }
    return config;
}

VonderWebComponent::VonderWebComponent(const BuildNames& names) : m_names(names) {
    char path[kPathSize];
    MakeResourcePath(path, "oconf.bar");
    const int file = FileOpen(path, "r");
    // A handle of 0 means the file could not be opened; the configuration then keeps its defaults.
    if (file == 0) {
        Log("[%s] load config - %s not found \n", m_names.user, "oconf.bar");
    } else {
        const long size = FileSize(file);
        std::string text;
        // The size is checked before memory is taken for it; an empty or oversized file is parsed
        // as empty text.
        if (size > 0 && static_cast<size_t>(size) <= kMaxExchangeBytes) {
            text.resize(static_cast<size_t>(size));
            // Shrinks the text to what was really read, which may be less than the file's size.
            text.resize(FileRead(text.data(), 1, text.size(), file));
        }
        FileClose(file);
        // Anything from the first zero byte on is ignored.
        m_config = ParseVonderConfig(text.substr(0, text.find('\0')), LegacyCommunityAddress());
        m_gameId = m_config.gameId;
    }
    // Made whether or not a configuration was found, since the other methods use m_http without
    // testing it. It needs m_config filled in first.
    m_http = std::make_unique<VonderHttp>(names, m_config.host, m_config.version, m_config.path);
}

VonderWebComponent::~VonderWebComponent() = default;

void VonderWebComponent::Start(const std::string& line) {
    m_enable = true;
    m_reply.clear();
    m_cursor = 0;
    char field[1024];
    // The function number is the second field, so the first 64 characters are enough to find it,
    // far fewer than field can hold.
    const std::string head = line.substr(0, 64);
    GetField(head.c_str(), field, 1, '|');
    m_function = std::atoi(field);
    // The time limit in Update() counts from here, so it covers lookup and connecting as well as
    // the reply.
    m_sendTime = GetTimeMs();
}

int VonderWebComponent::SendByGet(std::string line) {
    // Closes the last field, so "f|65|k|score" goes out as "f|65|k|score|". SendByPost() sends its
    // line as given.
    if (!line.empty() && line.back() != '|') line += '|';
    Start(line);
    const std::string query = "b=" + EncodeBlob(line);
    Log("SendByGet %s\n", query.c_str());
    m_http->sendByGet(m_config.url.empty() ? nullptr : m_config.url.c_str(), query.c_str());
    return 1;
}

int VonderWebComponent::SendByPost(const std::string& line) {
    Start(line);
    const std::string body = "b=" + EncodeBlob(line);
    Log("SendByPost buffer length %d\n", static_cast<int>(body.size()));
    m_http->sendByPost(m_config.url.empty() ? nullptr : m_config.url.c_str(), body.c_str());
    return 1;
}

// Ends the request silently: the observer hears nothing from here, and Update() does nothing until
// the next Start().
void VonderWebComponent::Cancel() {
    Log("%s::Update(): Cancel!!\n", m_names.web);
    m_enable = false;
    m_http->Cancel();
    m_sendTime = 0;
    m_function = -1;
}

void VonderWebComponent::Update() {
    if (!m_enable) return;
    m_http->Run();
    if (m_http->IsBusy()) {
        // While the exchange is busy, each call only moves it one step until the time limit is
        // reached.
        if (Since(m_sendTime) < kReplyMillis) return;
        // Copied first, because Cancel() sets m_function to -1 and the observer needs the real
        // number.
        const int function = m_function;
        Cancel();
        if (m_observer) m_observer->OnRequestTimeout(function);
        return;
    }
    // Cleared before the observer is called: a request started from a callback sets it again, and
    // clearing it afterwards would switch that request off.
    m_enable = false;
    Log("%s::Update(): m_enable is changed to false!!\n", m_names.web);
    if (m_http->IsFailed()) {
        if (m_observer) m_observer->OnNetworkError();
    } else {
        OnUpdateParse();
    }
    // Comes after the callbacks, so the exchange counts as outstanding until its result has been
    // handled.
    m_http->ExchangeHeard();
}

std::string VonderWebComponent::NextToken() {
    // Past the end every read gives an empty token, so missing fields come out as "" or, through
    // NextTokenInt(), as 0.
    if (m_cursor >= m_reply.size()) return std::string();
    const size_t bar = m_reply.find('|', m_cursor);
    const size_t end = bar == std::string::npos ? m_reply.size() : bar;
    // A token is cut at 1023 characters, but the cursor still moves past the whole of it, so the
    // next read starts at the right field.
    std::string token = m_reply.substr(m_cursor, std::min<size_t>(end - m_cursor, 1023));
    m_cursor = bar == std::string::npos ? m_reply.size() : bar + 1;
    return token;
}

int VonderWebComponent::NextTokenInt() {
    return std::atoi(NextToken().c_str());
}

// Leaves the cursor where it is and does not shorten the text, so it can be called again with the
// same result.
std::string VonderWebComponent::Rest() const {
    return m_cursor < m_reply.size() ? m_reply.substr(m_cursor) : "";
}

int VonderWebComponent::OnUpdateParse() {
    const char* body = m_http->GetResponse();
    if (body == nullptr) {
        if (m_observer) m_observer->OnNetworkError();
        return 1;
    }
    // Copied by length, so zero bytes inside the body do not end it early.
    m_reply.assign(body, m_http->GetResponseLength());
    m_cursor = 0;
    const std::string kind = NextToken();
    int function = 0;
    if (kind == "f") {
        function = NextTokenInt();
    } else if (kind == "g") {
        // The second kind of reply has its numbers moved up by 500: "g|3|r|e|48" reports function
        // 503 with code 48. The number comes from the reply, not from m_function.
        function = NextTokenInt() + 500;
    } else {
        if (m_observer) m_observer->OnNetworkError();
        return 1;
    }
    if (!NextTokenIs("r")) {
        if (m_observer) m_observer->OnNetworkError();
        return 1;
    }
    const std::string result = NextToken();
    if (result == "s") {
        OnSuccessReply(function);
    } else if (result == "e") {
        OnFailureReply(function);
    }
    return 1;
}

// Passes the payload on undecoded; a class that wants its fields overrides this and has to inform
// the observer itself.
int VonderWebComponent::OnSuccessReply(int function) {
    const std::string payload = Rest();
    if (m_observer) m_observer->OnRequestSuccess(function, payload.c_str(), static_cast<int>(payload.size()));
    return 1;
}

int VonderWebComponent::OnFailureReply(int function) {
    const int code = NextTokenInt();
    if (m_observer) m_observer->OnRequestFailure(function, code);
    return 1;
}

}  // namespace ovlive
