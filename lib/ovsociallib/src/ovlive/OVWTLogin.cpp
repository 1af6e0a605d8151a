/*
 * Builds the request texts for the account functions, hands them to SendByGet with this object as
 * the observer, and turns the answers back into fields. An answer enters through OnUpdateResponse
 * and RouteReply; OnUpdateSuccess and OnUpdateError store what it carries before they tell the
 * client, so a client callback sees the new values. A complete login reply sets what later calls
 * build on: the user name, m_sessionT, m_loggedIn and the keep-alive clock. KeepAliveTick must be
 * called regularly after that, as it keeps the session going and a postponed logout waits for a
 * keep-alive answer.
 */
#include "lib/ovsociallib/src/ovlive/OVWTLogin.h"

#include <cstdlib>
#include <limits>
#include <map>

#include "lib/ovsociallib/src/ovlive/PayloadFields.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "webtools/VonderPlatform.h"

namespace sociallib {

namespace {

// The buffers of the kept values, their terminator included.
constexpr std::size_t kSidBuffer = 128;
constexpr std::size_t kSuggestedNameBuffer = 18;
constexpr std::size_t kErrorTextBuffer = 50;
constexpr std::size_t kShortTextBuffer = 32;
constexpr std::size_t kLongTextBuffer = 256;

// The product is formed in 64 bits, where it cannot overflow, and then clamped: 35,791,394 gives
// 2,147,483,640, while 35,791,395 would give 2,147,483,700 and becomes 2,147,483,647.
std::int32_t TimesSixty(std::int32_t value) {
    const std::int64_t wide = std::int64_t{value} * 60;
    if (wide > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (wide < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(wide);
}

}  // namespace

OVWTLogin::OVWTLogin(const CommunityContext& context) : OVWTWebComponent(context) {
    Init();
}

int OVWTLogin::Send(int functionId, const RequestText& text) {
    return SendByGet(functionId, this, text, 1);
}

int OVWTLogin::sendRegister(const char* user, const char* password, const char* email, const char* country,
                            int ef, const char* mac, int o, const char* device, int ovlive) {
    // Only null is refused here; an empty string passes, unlike in SendLogin. The client hears of
    // the failure inside this call, before the 0 is returned.
    if (user == nullptr || password == nullptr || email == nullptr || country == nullptr) {
        Client().OnRequestFailure(kRegister, kMissingPiece);
        return 0;
    }
    RequestText text(kRegister, m_gameId);
    text.Add("u", user).Add("p", password).Add("e", email).Add("c", country).Add("ef", ef).Add("o", o);
    if (device != nullptr) text.Add("d", device);
    if (mac != nullptr) text.Add("mac", mac);
    if (!Config().gameVersion.empty()) text.Add("ver", Config().gameVersion);
    text.Add("ovlive", ovlive);
    vonder_log("OVVonderUser::sendRegister before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return Send(kRegister, text);
}

int OVWTLogin::SendLogin(const std::string& user, const std::string& password, const std::string& mac, int o,
                         const std::string& device, const std::string& language, int ovlive,
                         const std::string& sid) {
    // The user is checked before the password, so with both empty the client hears of the missing
    // user alone.
    if (user.empty()) {
        Client().OnRequestFailure(kLogin, kNoUser);
        return 0;
    }
    if (password.empty()) {
        Client().OnRequestFailure(kLogin, kNoPassword);
        return 0;
    }
    RequestText text(kLogin, m_gameId);
    text.Add("u", user).Add("p", password);
    if (o >= 1) text.Add("o", o);
    if (!device.empty()) text.Add("d", device);
    text.Add("un", 1).Add("n", 1);
    if (!language.empty()) {
        text.Add("l", language);
        // Kept at the sending and not at the answer: GetLanguage gives it even when the login then
        // fails.
        m_language = language;
    }
    // m_sessionT starts at 0, so a first login goes without "t"; a later one repeats the value of
    // the last login or keep-alive reply, as a logout does not clear it.
    if (m_sessionT >= 1) text.Add("t", m_sessionT);
    if (!mac.empty()) text.Add("mac", mac);
    text.Add("ovlive", ovlive);
    if (!Config().gameVersion.empty()) text.Add("ver", Config().gameVersion);
    if (!sid.empty()) text.Add("sid", sid);
    char* model = nullptr;
    char* system = nullptr;
    // Both strings are ours to release with std::free once logged; they go to the log and not into
    // the request.
    vonder_getDeviceInfo(&model, &system);
    vonder_log("the device name is %s,the system name is %s\n", model, system);
    std::free(model);
    std::free(system);
    vonder_log("[Login] %s\n", text.ForLog().c_str());
    return Send(kLogin, text);
}

int OVWTLogin::SendKeepAlive() {
    RequestText text(kKeepAlive, m_gameId);
    if (HasUserName()) text.Add("u", GetUserName());
    // Stamped at the sending, not at the answer: otherwise KeepAliveTick would queue another
    // keep-alive in every frame until the first one is answered.
    m_lastKeepAliveMs = Manager().NowMs();
    vonder_log("SendKeepAlive -> buffer = %s\n", text.ForLog().c_str());
    return Send(kKeepAlive, text);
}

int OVWTLogin::SendLogout() {
    // The flag lets the second call through: OnReplyStatusRead calls with it set, and the logout
    // then goes out even if the manager is busy. While it waits, m_loggedIn keeps its value,
    // because keep-alives must go on for one to be answered.
    if (Manager().IsBusy() && !m_logoutPostponed) {
        vonder_log("OVWTLogin::SendLogout(): logout cannot be invoked right now so it's postponed\n");
        m_logoutPostponed = true;
        return 0;
    }
    m_logoutPostponed = false;
    // Cleared before the answer comes, so that KeepAliveTick sends nothing behind the logout.
    m_loggedIn = false;
    RequestText text(kLogout, m_gameId);
    if (HasUserName()) text.Add("u", GetUserName());
    vonder_log("[Logout] before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return Send(kLogout, text);
}

int OVWTLogin::SendGetAPNSInfo(int t) {
    RequestText text(kPushInformation, m_gameId);
    if (HasUserName()) text.Add("u", GetUserName());
    text.Add("t", t);
    vonder_log("OVWTLogin::SendGetAPNSInfo -> buffer = %s\n", text.ForLog().c_str());
    return Send(kPushInformation, text);
}

void OVWTLogin::KeepAliveTick() {
    // The comparison is strict: with the last one at 5,000 ms, a tick at 95,000 sends nothing and
    // one at 95,001 does.
    if (m_loggedIn && Manager().NowMs() - m_lastKeepAliveMs > kKeepAliveMs) SendKeepAlive();
}

void OVWTLogin::OnUpdateResponse(int functionId, std::string& reply, bool success) {
    RouteReply(functionId, reply, success, "OVWTLogin");
}

void OVWTLogin::OnReplyStatusRead(int replyFunctionId) {
    // Other replies leave the logout waiting. SendLogout clears the flag, so one postponed logout
    // is sent once.
    if (replyFunctionId != kKeepAlive || !m_logoutPostponed) return;
    vonder_log("OVWTLogin::OnUpdateResponse(): call postponed SendLogout\n");
    SendLogout();
}

// Reads the payload as keys and values in turn: "u|bob|t|30" gives u = bob and t = 30. Both of
// these are required, and m_loggedIn is set only after they were found.
bool OVWTLogin::ReadLogin(const std::string& payload) {
    const PayloadFields fields(payload);
    std::map<std::string, std::string> pairs;
    for (int key = 0;; key += 2) {
        const std::string name = fields.Text(key, kShortFieldBuffer);
        // The loop has no other end: an empty key stops it, and fields after that key are not
        // read.
        if (name.empty()) break;
        const std::string value = fields.Text(key + 1, name == "sid" ? kSidBuffer : kFieldBuffer);
        // A pair with an empty value counts as absent, so an empty "u" or "t" makes the login
        // incomplete, and a later pair of the same key can still fill in.
        if (!value.empty()) pairs.emplace(name, value);  // the first pair of a key wins
    }
    const auto value = [&pairs](const char* key) -> const std::string* {
        const auto found = pairs.find(key);
        return found == pairs.end() ? nullptr : &found->second;
    };
    if (value("u") == nullptr) return false;
    SetUserName(*value("u"));
    if (value("t") == nullptr) return false;
    m_sessionT = DecimalValue(*value("t"));
    // From here on the pairs are optional; one that is absent leaves the value of an earlier login
    // in place.
    if (value("un") != nullptr) m_userNumber = *value("un");
    if (value("n") != nullptr) m_n = *value("n");
    if (value("gct") != nullptr) m_gct = *value("gct");
    if (value("tk") != nullptr) m_token = *value("tk");
    if (value("tke") != nullptr) m_tokenExpiry = TimesSixty(DecimalValue(*value("tke")));
    if (value("sid") != nullptr) m_sid = *value("sid");
    m_loggedIn = true;
    // The login counts as the first sign of life: the first keep-alive follows 90 seconds later
    // and not at the next tick.
    m_lastKeepAliveMs = Manager().NowMs();
    return true;
}

int OVWTLogin::OnUpdateSuccess(int functionId, std::string& payload) {
    const PayloadFields fields(payload);
    switch (functionId) {
        case kLogin:
            if (!ReadLogin(payload)) {
                // A reply that came as a success but lacks a required pair ends as a failure;
                // returning here keeps the client from also hearing a success.
                Client().OnRequestFailure(kLogin, kIncompleteLogin);
                return 1;
            }
            break;
        case kKeepAlive:
            m_sessionT = fields.Number(1, kFieldBuffer);
            break;
        case kLogout:
            m_loggedIn = false;
            break;
        case kPushInformation:
            m_push.text1 = fields.Text(0, kShortTextBuffer);
            m_push.number1 = fields.Number(1);
            m_push.text2 = fields.Text(2, kShortTextBuffer);
            m_push.number2 = fields.Number(3);
            m_push.text3 = fields.Text(4, kLongTextBuffer);
            m_push.text4 = fields.Text(5, kLongTextBuffer);
            m_push.text5 = fields.Text(6, kLongTextBuffer);
            break;
        case 95:
            // One entry per "|"-item, sized from the payload itself.
            m_triples.assign(static_cast<std::size_t>(fields.Separators()) + 1, Triple{});
            // For example "1^2^x|3^4^y" has one separator and so gives two entries, {1, 2, "x"}
            // and {3, 4, "y"}. The item is taken at any length and only its text is cut.
            for (std::size_t i = 0; i < m_triples.size(); ++i) {
                const PayloadFields parts(fields.Text(static_cast<int>(i), PayloadFields::kAnyLength), '^');
                m_triples[i] = {parts.Number(0), parts.Number(1), parts.Text(2, kLongTextBuffer)};
            }
            break;
        case 127:
            m_wideValue = fields.Number(1, kFieldBuffer);
            break;
        default:
            break;
    }
    Client().OnRequestSuccess(functionId, payload);
    return 1;
}

int OVWTLogin::OnUpdateError(int functionId, std::string& payload) {
    std::int32_t code = 0;
    // Without a readable code nothing below runs, and the client is not called from here.
    if (!ReadErrorCode(functionId, payload, code)) return 1;
    if (functionId == kLogin && code == 206) {
        // The calls take the reply's fields one after the other, so their order must stay that of
        // the fields.
        NextReplyField(payload, m_errorText1, kErrorTextBuffer);
        NextReplyField(payload, m_errorText2, kErrorTextBuffer);
    } else if (functionId == kRegister && code == 48) {
        // The suggested name is read only behind a "u" field; for another field the name kept
        // earlier stays.
        bool isUser = false;
        ReplyFieldEquals(payload, "u", isUser);
        if (isUser) NextReplyField(payload, m_suggestedName, kSuggestedNameBuffer);
    }
    Client().OnRequestFailure(functionId, code);
    return 1;
}

}  // namespace sociallib
