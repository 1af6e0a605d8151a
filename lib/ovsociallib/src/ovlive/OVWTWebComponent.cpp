/*
 * Carries a community request from its text to the request manager and its answer back to a hook
 * of the component. SendByGet checks, encodes and queues the text; OnUpdateResponse passes the
 * answer to RouteReply, which sorts out missing, cancelled and HTTP-error answers, then cuts the
 * four status fields off the front and calls the success or error hook with what remains. The
 * field readers consume the reply string in place, so each call continues where the last one
 * stopped. Address and version are empty until Init has run.
 */
#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"

#include <limits>
#include <memory>

#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

std::string CommunityConfig::Value(const std::string& key) const {
    const auto found = table.find(key);
    return found == table.end() ? std::string() : found->second;
}

std::int32_t DecimalValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max() + std::int64_t{1};
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Digits stop being added once the value reaches 2147483648, which keeps the 64-bit sum
        // from overflowing while leaving it outside the range: "99999999999" stops at 9999999999
        // and is then held to 2147483647.
        if (value < kLimit) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

OVWTWebComponent::OVWTWebComponent(const CommunityContext& context) : m_context(context) {}

OVWTWebComponent::~OVWTWebComponent() {
    m_gameId = 0;
}

// Without a name this refers to a shared empty string; only HasUserName tells that from a name set
// to empty.
const std::string& OVWTWebComponent::GetUserName() const {
    static const std::string kNone;
    return m_userName ? *m_userName : kNone;
}

void OVWTWebComponent::Init() {
    m_url = Config().Value("VonderURL");
    m_version = Config().Value("VonderPHPVerNo");
    m_gameId = Config().gameId;
}

int OVWTWebComponent::SendByGet(int functionId, OVWTWebComponent* observer, const RequestText& text,
                                int encode) {
    // Called before the checks, so the client hears of a start even when the request is then
    // refused.
    Client().OnSendStarted();
    if (text.IsRefused()) {
        vonder_log("SendByGet: request %d refused, the value of \"%s\" cannot be sent\n", functionId,
                   text.RefusedKey().c_str());
        Client().OnRequestFailure(functionId, kRequestTextRefused);
        return 0;
    }
    if (Manager().IsBusy()) {
        vonder_log("Can not continuously send,Please wait response or timeout [%s]\n", text.ForLog().c_str());
        Client().OnNetworkError();
        return 0;
    }
    std::string query;
    if (encode == 1) {
        const std::unique_ptr<char[]> encoded(vonder_encodeString(text.Text().c_str()));
        query = "b=" + std::string(encoded.get()) + "&v=" + m_version;
    } else {
        query = text.Text();
    }
    // The limit on the text does not cover what encoding adds, such as "b=", "&v=" and the
    // version, so the finished query is measured again; 4095 bytes is the longest that passes.
    if (query.size() >= kFieldBuffer) {
        vonder_log("SendByGet: request %d refused, its query of %d bytes is too long\n", functionId,
                   static_cast<int>(query.size()));
        Client().OnRequestFailure(functionId, kRequestTextRefused);
        return 0;
    }
    vonder_log("SendByGet function %d, query of %d bytes\n", functionId, static_cast<int>(query.size()));
    if (!Manager().SendRequest(functionId, observer, m_url, query, true)) {
        Client().OnNetworkError();
        return 0;
    }
    return 1;
}

void OVWTWebComponent::OnUpdateResponse(int functionId, std::string& reply, bool success) {
    RouteReply(functionId, reply, success, "OVWTWebComponent");
}

void OVWTWebComponent::RouteReply(int functionId, std::string& reply, bool success, const char* className) {
    if (reply.empty()) {
        vonder_log("%s::OnUpdateResponse() error, null ptr.\n", className);
        Client().OnNetworkError();
        return;
    }
    // The cancelled text is itself three digits, so it has to be caught before the status check
    // below, which would take it for an HTTP error.
    if (reply == OVWTManager::kCancelledText) {
        vonder_log("%s::OnUpdateResponse() error, cancel request.\n", className);
        return;
    }
    if (!success && reply.size() <= 3 && reply.find_first_not_of("0123456789") == std::string::npos) {
        vonder_log("%s::OnUpdateResponse() error, HTTP status %s.\n", className, reply.c_str());
        Client().OnServerError(functionId, DecimalValue(reply));
        return;
    }
    // Reports the id of the request that was sent, since the one inside the reply may not have
    // been read.
    const auto unreadable = [this, functionId, className] {
        vonder_log("%s::OnUpdateResponse() error, the answer is no reply.\n", className);
        Client().OnRequestFailure(functionId, ICommunityClient::kUnreadableReply);
    };
    std::string field;
    if (!NextReplyField(reply, field) || (field != "f" && field != "g")) return unreadable();
    if (!NextReplyField(reply, field)) return unreadable();
    const std::int32_t replyFunction = DecimalValue(field);
    if (!NextReplyField(reply, field) || field != "r") return unreadable();
    if (!NextReplyField(reply, field)) return unreadable();
    OnReplyStatusRead(replyFunction);
    if (field == "s") {
        OnUpdateSuccess(replyFunction, reply);
    } else if (field == "e") {
        OnUpdateError(replyFunction, reply);
    }
}

int OVWTWebComponent::OnUpdateSuccess(int, std::string&) {
    return 0;
}

int OVWTWebComponent::OnUpdateError(int functionId, std::string& payload) {
    std::int32_t code = 0;
    // When the code cannot be read, ReadErrorCode has already told the client, so one answer gives
    // one failure.
    if (ReadErrorCode(functionId, payload, code)) Client().OnRequestFailure(functionId, code);
    return 1;
}

bool OVWTWebComponent::ReadErrorCode(int functionId, std::string& payload, std::int32_t& code) {
    if (NextReplyFieldInt(payload, code)) return true;
    Client().OnRequestFailure(functionId, ICommunityClient::kUnreadableReply);
    return false;
}

// With capacity 4 the field "abcd" yields "abc" and false, yet the whole field and its separator
// leave the reply, so the next call starts at the following field. Without a separator the rest of
// the reply is the field, and the reply ends up empty.
bool OVWTWebComponent::NextReplyField(std::string& reply, std::string& field, std::size_t capacity) {
    const std::size_t end = reply.find('|');
    const std::size_t length = end == std::string::npos ? reply.size() : end;
    const bool whole = capacity > 0 && length < capacity;
    field.assign(reply, 0, whole ? length : (capacity > 0 ? capacity - 1 : 0));
    reply.erase(0, end == std::string::npos ? reply.size() : end + 1);
    return whole;
}

bool OVWTWebComponent::NextReplyFieldInt(std::string& reply, std::int32_t& value) {
    std::string field;
    const bool whole = NextReplyField(reply, field, kShortFieldBuffer);
    value = DecimalValue(field);
    return whole;
}

bool OVWTWebComponent::ReplyFieldEquals(std::string& reply, const char* text, bool& equal) {
    std::string field;
    const bool whole = NextReplyField(reply, field, kShortFieldBuffer);
    // A cut field does not count as equal, even if the part that was kept matches.
    equal = whole && field == text;
    return whole;
}

}  // namespace sociallib
