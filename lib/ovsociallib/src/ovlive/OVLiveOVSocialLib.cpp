/*
 * Drives the community network for the game: an operation picks or makes its component, hands it
 * the stored credentials or its arguments, and the component sends. Outcomes return through the
 * On... callbacks, which record the error id and function id and settle whichever social request
 * is active in the client interface. Until the configuration has arrived, time-outs and refused
 * requests count as a failed configuration instead. A few operations answer from values already
 * held and send nothing. update() must run regularly, since the keep-alive, the manager's
 * time-outs and the avatar deadline are noticed only there.
 */
#include "lib/ovsociallib/src/ovlive/OVLiveOVSocialLib.h"

#include <algorithm>
#include <cstring>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/ovlive/OVWTLeaderboard.h"
#include "lib/ovsociallib/src/ovlive/OVWTLogin.h"
#include "lib/ovsociallib/src/ovlive/OVWTMessage.h"
#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"
#include "lib/ovsociallib/src/ovlive/OVWTUser.h"
#include "lib/ovsociallib/src/ovlive/OVWTUserFriend.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "webtools/Codecs.h"

namespace sociallib {

namespace {

// Limits for sendMessage, counted in bytes and not in characters.
constexpr std::size_t kSubjectBytes = 64;
constexpr std::size_t kBodyBytes = 256;
constexpr int kEncodedMessageKind = 2;
constexpr int kOnlineMessageKind = 8;

// Clears `field` and keeps at most its size less one byte of `text`.
template <std::size_t N>
void Keep(char (&field)[N], const std::string& text) {
    // Clearing the whole field first ends the text with a zero byte and leaves nothing of a longer
    // earlier one. With N = 128, a text of 200 bytes keeps its first 127.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The name "..." counts as no name, just like the empty one.
bool IsSignedIn(const char* name) {
    return name[0] != '\0' && std::strcmp(name, "...") != 0;
}

}  // namespace

// Frees the names at once, but the new array is made only by the next SetFriendName. Pointers and
// references handed out earlier (a stored name, the packed bytes) are dead after this. A negative
// capacity counts as 0.
void _OVLIVEOVSOCIALLIB_FRIEND_LIST::Reset(int capacity) {
    m_names.reset();
    m_packed.reset();
    m_packedLength = 0;
    m_capacity = std::max(capacity, 0);
    m_count = 0;
}

// The returned pointer refers to the stored copy and stays good until the next Reset, because the
// array never grows or moves.
const char* _OVLIVEOVSOCIALLIB_FRIEND_LIST::SetFriendName(const char* name) {
    if (m_capacity > 0 && m_names == nullptr)
        m_names = std::make_unique<std::string[]>(static_cast<std::size_t>(m_capacity));
    // Tested before the count goes up, so a null name uses no place. With capacity 0 there is no
    // array, and this line returns before it would be touched.
    if (m_count >= m_capacity || name == nullptr) return nullptr;
    std::string& stored = m_names[static_cast<std::size_t>(m_count++)];
    stored = name;
    return stored.c_str();
}

// Works in two passes, one to add up the size and one to write, and both must cut lengths alike or
// the writing would overrun the buffer. "Al" and "Bob" become 00 02 'A' 'l' 00 03 'B' 'o' 'b', 9
// bytes. Call it after the last SetFriendName: names added later are not in the packed list until
// it runs again.
void _OVLIVEOVSOCIALLIB_FRIEND_LIST::PackFriendList() {
    m_packed.reset();
    m_packedLength = 0;
    // Without names the packed pointer stays null and the length 0, so a reader has to go by the
    // length.
    if (m_count == 0) return;
    // Of 25 stored names the first 20 are packed; the others stay reachable through Name().
    const int packed = std::min(m_count, kPackedNames);
    std::size_t size = 0;
    for (int i = 0; i < packed; ++i) size += std::min<std::size_t>(Name(i).size(), 0xFFFF) + 2;
    m_packed = std::make_unique<std::uint8_t[]>(size);
    std::size_t at = 0;
    for (int i = 0; i < packed; ++i) {
        // A name too long for its 16-bit length keeps the bytes it counts.
        const std::size_t length = std::min<std::size_t>(Name(i).size(), 0xFFFF);
        // High byte first: a length of 300 is written as 0x01, 0x2C.
        m_packed[at++] = static_cast<std::uint8_t>(length >> 8);
        m_packed[at++] = static_cast<std::uint8_t>(length & 0xFF);
        std::memcpy(m_packed.get() + at, Name(i).data(), length);
        at += length;
    }
    m_packedLength = static_cast<int>(at);
}

OVLiveOVSocialLib::OVLiveOVSocialLib(const Environment& environment) : m_environment(environment) {}

// Defined here and not in the header, because destroying the component pointers needs their
// complete types, which only the includes above provide.
OVLiveOVSocialLib::~OVLiveOVSocialLib() = default;

// Binds references, not copies: a component made from this sees the shared configuration as it
// changes and reports its outcomes to this client.
CommunityContext OVLiveOVSocialLib::Context() {
    return {m_environment.manager, *this, m_environment.config, m_environment.settings};
}

OVWTLogin& OVLiveOVSocialLib::LoginComponent() {
    return Ensure(m_cLogin);
}

OVWTUser& OVLiveOVSocialLib::UserComponent() {
    return Ensure(m_cUser);
}

OVWTUserFriend& OVLiveOVSocialLib::FriendComponent() {
    return Ensure(m_cUserFriend);
}

OVWTMessage& OVLiveOVSocialLib::MessageComponent() {
    return Ensure(m_cMessage);
}

OVWTLeaderboard& OVLiveOVSocialLib::LeaderboardComponent() {
    return Ensure(m_cLeaderboard);
}

// Null when no request is active, so callers test it or ask IsActive first.
SNSRequestState* OVLiveOVSocialLib::Active() {
    return m_environment.sns.getCurrentActiveRequestState();
}

void OVLiveOVSocialLib::FailActive(const std::string& text) {
    if (SNSRequestState* active = Active()) active->fail(text);
}

// Without an active request both the text and the code are dropped; m_errorID is then what still
// tells of the failure.
void OVLiveOVSocialLib::FailActive(const std::string& text, int code) {
    if (SNSRequestState* active = Active()) {
        active->fail(text);
        active->m_resultInt = code;
    }
}

// Takes the bare error text, since the prefix put before it already holds the "ERROR: " part. A
// lost connection reads "OVLiveOVSocialLib:ERROR: ServerConfig failed! Because: Connection
// failed."
void OVLiveOVSocialLib::FailConfiguration(const std::string& errorText) {
    const std::string text = kConfigFailedPrefix + errorText;
    // The INIT waiting for the configuration hears it; only without one is
    // a failed INIT queued, so the queue never waits on it for nothing.
    if (IsActive(SNS_REQUEST_TYPE_INIT) && Active()->m_state == SNS_REQUEST_STATE_PROCESSING) {
        Active()->fail(text);
        return;
    }
    m_environment.sns.addErrorRequest(CLIENT_SNS_OVLIVE, SNS_REQUEST_TYPE_INIT, text);
}

// Both network and type must match, so another network's INIT is never taken for this one's.
bool OVLiveOVSocialLib::IsActive(int type) {
    return m_environment.sns.isCurrentActiveRequest(CLIENT_SNS_OVLIVE, type);
}

// A reply that comes while a request of another type or network is active leaves that request as
// it is.
void OVLiveOVSocialLib::Finish(int type) {
    if (IsActive(type)) Active()->m_state = SNS_REQUEST_STATE_SUCCESS;
}

// The negative ids are set on this side: -2 for no answer, -3 for an unreadable one, -4 for an
// HTTP error status. An id without a text of its own is put into the default text, so the number
// is not lost.
std::string OVLiveOVSocialLib::getErrorString(int errorId) {
    switch (errorId) {
        case 27:
            return "No response from server.";
        case 41:
            return "Timeout.";
        case 46:
            return "No username.";
        case 47:
            return "No password.";
        case 49:
            return "Invalid username or password.";
        case 67:
            return "Username doesn't exist.";
        case 16398:
            return "Too many players.";
        case 16464:
            return "Same account login.";
        case -2:
            return "Connection failed.";
        case kUnreadableReply:
            return "Unreadable answer from server.";
        case kServerErrorId:
            return "Server error.";
        default:
            return "No error string avaliable, lookup by error code: " + std::to_string(errorId);
    }
}

// Clears what the previous request left, so an id other than -1 seen after a send belongs to that
// send or to something later.
void OVLiveOVSocialLib::OnSendStarted() {
    m_errorID = -1;
    m_lastFunctionId = -1;
}

// No function id comes with this outcome, so the last one is set to -1. With the configuration
// loaded and no request active, only the ids record the failure.
void OVLiveOVSocialLib::OnNetworkError() {
    vonder_log("COVLive::OnNetworkError-- m_errorID: %d\n", m_errorID);
    m_errorID = -2;
    m_lastFunctionId = -1;
    ClearAvatarDeadline();
    if (Active() != nullptr) {
        FailActive(kErrorPrefix + getErrorString(-2), -2);
    } else if (!m_configured) {
        FailConfiguration(getErrorString(-2));
    }
}

void OVLiveOVSocialLib::OnRequestTimeout(int functionId) {
    vonder_log("COVLive::OnRequestTimeout-- func_id: %d, m_errorID: %d\n", functionId, m_errorID);
    m_errorID = 41;
    m_lastFunctionId = functionId;
    ClearAvatarDeadline();
    // Comes before the function id is looked at: until the configuration is there, a time-out of
    // whatever function counts as a failed configuration.
    if (!m_configured) return FailConfiguration(getErrorString(41));
    // A keep-alive or device report runs beside the player's requests, so its time-out must not
    // fail the unrelated request that happens to be active. The ids above still record it.
    if (Active() != nullptr && functionId != OVWTLogin::kKeepAlive && functionId != OVWTUser::kDeviceReport)
        FailActive(kErrorPrefix + getErrorString(41), 41);
}

void OVLiveOVSocialLib::OnRequestFailure(int functionId, int errorId) {
    ReportFailure(functionId, errorId, getErrorString(errorId));
}

void OVLiveOVSocialLib::OnServerError(int functionId, int httpStatus) {
    ReportFailure(functionId, kServerErrorId, "Server error (HTTP " + std::to_string(httpStatus) + ").");
}

// Common end of OnRequestFailure and OnServerError, which differ only in id and text. HTTP status
// 503 on a configured client fails the active request with "OVLiveOVSocialLib:ERROR: Server error
// (HTTP 503)." and the code -4.
void OVLiveOVSocialLib::ReportFailure(int functionId, int errorId, const std::string& text) {
    m_errorID = errorId;
    m_lastFunctionId = functionId;
    ClearAvatarDeadline();
    vonder_log("OVLiveOVSocialLib::OnRequestFailure-- func_id: %d, errorid: %d\n", functionId, errorId);
    if (!m_configured) return FailConfiguration(text);
    if (functionId != OVWTLogin::kKeepAlive && functionId != OVWTUser::kDeviceReport && Active() != nullptr)
        FailActive(kErrorPrefix + text, errorId);
}

void OVLiveOVSocialLib::update() {
    if (m_cLogin != nullptr) m_cLogin->KeepAliveTick();
    const OVWTManager& manager = m_environment.manager;
    // -1 means that nothing timed out. A time-out whose requester is another network is left
    // alone.
    const int timedOut = manager.GetTimedOutFunctionId();
    if (timedOut != -1 && manager.GetRequesterSns() == CLIENT_SNS_OVLIVE) {
        // The configuration may stand in from its saved file, reporting success itself.
        if (m_pOVVonderSereverConfig == nullptr || !m_pOVVonderSereverConfig->OnWebConfigTimeout(timedOut))
            OnRequestTimeout(timedOut);
    }
    // A deadline of 0 means no wait. The time-out handling above clears the deadline, so an avatar
    // request it has just failed is not failed here a second time. Started at 100000 ms, the wait
    // ends in the first update at or after 115000 ms.
    if (m_avatarDeadline != 0 && static_cast<std::uint64_t>(manager.NowMs()) >= m_avatarDeadline &&
        IsActive(SNS_REQUEST_TYPE_AVATAR) && Active()->m_state == SNS_REQUEST_STATE_PROCESSING) {
        Active()->m_state = SNS_REQUEST_STATE_ERROR;
        Active()->m_resultString = kAvatarTimedOutText;
        ClearAvatarDeadline();
    }
}

std::string OVLiveOVSocialLib::getServerVersionNumber() const {
    vonder_log("[OVLiveOVSocialLib] load config - OVLiveOVSocialLib::getServerVersionNumber() \n");
    std::string version = "1.0.0";
    // Calling an unset std::function would throw, so this is tested first and the default version
    // is returned.
    if (!m_environment.settings.readFile) {
        vonder_log("[OVLiveOVSocialLib] load config - %s not found \n", OVWTServerConfig::kShippedFile);
        return version;
    }
    ReadSettingLines(m_environment.settings.readFile(OVWTServerConfig::kShippedFile),
                     [&version](const std::string& key, const std::string& value) {
                         // Each matching entry overwrites the one before, so the last "GameVer"
                         // handed over counts.
                         if (key == "GameVer") version = value;
                     });
    return version;
}

// The game version is read only when the component is made; once it exists, a changed file has no
// effect on it.
void OVLiveOVSocialLib::createServerConfig() {
    if (m_pOVVonderSereverConfig != nullptr) return;
    m_pOVVonderSereverConfig =
        std::make_unique<OVWTServerConfig>(Context(), getServerVersionNumber().c_str(), 0);
}

// Ends in one of three ways: not sent, which is reported as a network error; already loaded, which
// is reported as a success; or sent, where the outcome comes later through the callbacks. When 0
// is returned, the failure has already been reported.
int OVLiveOVSocialLib::sendServerConfig() {
    createServerConfig();
    vonder_log("--> send server config\n");
    int result = 0;
    const int sent = m_pOVVonderSereverConfig->GetWebConfig(&result);
    if (sent == 0) {
        // Nothing could be sent (no configuration address, or a game version
        // out of format): the INIT fails now instead of waiting for nothing.
        vonder_log("--> server config not sent: %d\n", result);
        OnNetworkError();
    } else if (result == 1) {
        // Loaded already: nothing went out, and no reply will come.
        OnRequestSuccess(OVWTServerConfig::kFunctionId, std::string());
    }
    return sent;
}

// Only stores the two values; closeSession acts on them.
void OVLiveOVSocialLib::setSessionStates(int current, int next) {
    m_currentSession = current;
    m_nextSession = next;
}

void OVLiveOVSocialLib::setUserName(const std::string& name) {
    Keep(m_userName, name);
}

void OVLiveOVSocialLib::setPassword(const std::string& password) {
    Keep(m_password, password);
}

// Asking makes no component: a client that never needed the login component is simply not logged
// in.
bool OVLiveOVSocialLib::isLoggedIn() const {
    return m_cLogin != nullptr && m_cLogin->isLoggedIn();
}

// Uses the stored name and password, so setUserName and setPassword come first. The user, friend
// and message components exist from here on whatever the send returns, while the leaderboard is
// still made on first need.
int OVLiveOVSocialLib::login() {
    OVWTLogin& login = Ensure(m_cLogin);
    Ensure(m_cUser);
    Ensure(m_cUserFriend);
    Ensure(m_cMessage);
    return login.SendLogin(m_userName, m_password, "", 1, "", "EN", 1, "");
}

int OVLiveOVSocialLib::logout() {
    if (!isLoggedIn()) {
        // The code passed on is the last one recorded, not one for this refusal: it is -1 when
        // nothing has failed since the last send began.
        FailActive(kNotLoggedInText, m_errorID);
        return 0;
    }
    return m_cLogin->SendLogout();
}

// Sends nothing. A name request and a uid request get the same answer, the user number held by the
// login component. The type test also makes sure there is an active request to fill.
void OVLiveOVSocialLib::getUid() {
    if (!IsActive(SNS_REQUEST_TYPE_NAME) && !IsActive(SNS_REQUEST_TYPE_UID)) return;
    SNSRequestState& request = *Active();
    request.m_resultString = Ensure(m_cLogin).GetUserNumber();
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

int OVLiveOVSocialLib::getAPNSInfo() {
    return Ensure(m_cLogin).SendGetAPNSInfo(0);
}

// Registers the stored name and password, so both have to be set before.
int OVLiveOVSocialLib::registerUser() {
    return Ensure(m_cLogin).sendRegister(m_userName, m_password, "", "", 0, "", 1, "", 1);
}

int OVLiveOVSocialLib::getUserData(const std::string& name) {
    return Ensure(m_cUser).sendGetUserInfo(name.c_str(), 0);
}

int OVLiveOVSocialLib::requestUserAvatar(const std::string& name) {
    return Ensure(m_cUser).sendGetUserAvatar(name.c_str(), 0);
}

int OVLiveOVSocialLib::getAvatar() {
    OVWTUser& user = Ensure(m_cUser);
    // Set before the send, so that a failure reported during the send can clear it again; set
    // afterwards, it would outlive that failure.
    m_avatarDeadline = static_cast<std::uint64_t>(m_environment.manager.NowMs()) + kAvatarTimeoutMs;
    // The login's "un" is the player's user number: it goes as one ("un").
    if (m_cLogin == nullptr) return user.sendGetUserAvatar(nullptr, 0);
    // The last argument tells the two kinds of name apart: 1 here for a user number, 0 in
    // requestUserAvatar for a name.
    return user.sendGetUserAvatar(m_cLogin->GetUserNumber().c_str(), 1);
}

int OVLiveOVSocialLib::getCountry(const std::string& user, const std::string& name, int number) {
    return Ensure(m_cUser).sendGetCountry(user.c_str(), name.c_str(), number);
}

int OVLiveOVSocialLib::SendFriends(int start, int count, int playing, bool avatarFlag) {
    return Ensure(m_cUserFriend).sendGetUserFriends(start, count, playing, avatarFlag ? 1 : 0);
}

int OVLiveOVSocialLib::getFriends(int start, int count, bool avatarFlag) {
    return SendFriends(start, count, 0, avatarFlag);
}

int OVLiveOVSocialLib::getPlayingFriends(int start, int count, bool avatarFlag) {
    return SendFriends(start, count, 1, avatarFlag);
}

int OVLiveOVSocialLib::setUserState(int state) {
    vonder_log("Handling event set user state: %d\n", state);
    return Ensure(m_cUser).sendSetUserState(state);
}

// Forced, it sends a logout whenever a login component exists and puts both states at 4. Otherwise
// the next state becomes the current one, and a logout goes out only if that next state was 4 and
// the player is logged in. With current 2 and next 3, an unforced call leaves current 3 and next
// 4; a second one leaves both at 4.
int OVLiveOVSocialLib::closeSession(bool force) {
    if (force) {
        if (m_cLogin != nullptr) m_cLogin->SendLogout();
        m_currentSession = 4;
    } else if (m_nextSession == 4 && isLoggedIn()) {
        m_cLogin->SendLogout();
    }
    if (!force) m_currentSession = m_nextSession;
    m_nextSession = 4;
    return 4;
}

int OVLiveOVSocialLib::sendInvitation(const std::string& recipient) {
    return Ensure(m_cMessage)
        .SendOnlineMessage(recipient, kOnlineMessageKind, kInvitationSubject,
                           std::string(m_userName) + " has invited you to play.", -1, false);
}

int OVLiveOVSocialLib::addFriend(const std::string& name) {
    return Ensure(m_cUserFriend).sendAddUserFriend(name.c_str(), nullptr, 0);
}

int OVLiveOVSocialLib::sendMessage(const std::string& recipient, int type, const std::string& subject,
                                   const std::string& body) {
    // Longer texts are cut without notice: a body of 300 bytes goes out as its first 256, and a
    // shorter one unchanged.
    return Ensure(m_cMessage)
        .SendOnlineMessage(recipient, type, subject.substr(0, kSubjectBytes), body.substr(0, kBodyBytes), -1,
                           false);
}

// The limits of sendMessage are not applied here. Base64 makes four characters of every three
// bytes, so the texts sent are longer than those given.
int OVLiveOVSocialLib::sendEncodedMessage(const std::string& recipient, const std::string& subject,
                                          const std::string& body) {
    OVWTMessage& message = Ensure(m_cMessage);
    const std::string encodedSubject = ovwebtools::Base64EncodeText(subject);
    const std::string encodedBody = ovwebtools::Base64EncodeText(body);
    return message.SendOnlineMessage(recipient, kEncodedMessageKind, encodedSubject, encodedBody, -1, false);
}

int OVLiveOVSocialLib::postToWall(const std::string& message) {
    // The message may be the player's own words: only its size is logged.
    vonder_log("OVLIVE POST TO WALL msg: %d bytes\n", static_cast<int>(message.size()));
    return Ensure(m_cUser).sendPostOnMyWall(message.c_str());
}

int OVLiveOVSocialLib::retrievePassword() {
    return Ensure(m_cUser).sendRetrievalPassword(m_userName);
}

int OVLiveOVSocialLib::awardTrophy(int trophyId) {
    OVWTUser& user = Ensure(m_cUser);
    // The request finishes on the award's outcome (reply 85, or its failure).
    if (!isLoggedIn() || !IsSignedIn(m_userName) || !IsSignedIn(m_loggedInUserName)) {
        FailActive(kNotLoggedInText, m_errorID);
        return 0;
    }
    // The component takes a list and its length, so the single id goes as a list of one.
    const int trophies[] = {trophyId};
    return user.sendAwardTrophy(trophies, 1);
}

int OVLiveOVSocialLib::getLeaderboardRows(int leaderboardId, int first, int count, int t, int c) {
    if (m_cLeaderboard == nullptr) vonder_log("init vonder leaderboard\n");
    OVWTLeaderboard& board = Ensure(m_cLeaderboard);
    if (m_cLogin == nullptr && Active() != nullptr) {
        FailActive(kNotLoggedInText, m_errorID);
        return 0;
    }
    if (m_cLogin != nullptr) {
        vonder_log("getting leaderboard m_uid from login m_uid\n");
        // Set again before each request, because the board is kept and may have been made under an
        // earlier login.
        board.SetUserName(m_cLogin->GetUserName());
    }
    return board.sendRankRows(leaderboardId, first, count, t, c);
}

// The login component is required before the board is touched, since the score is sent under its
// user name.
int OVLiveOVSocialLib::postLeaderboardScore(int leaderboardId, int score) {
    if (m_cLogin == nullptr) {
        FailActive(kNotLoggedInText, m_errorID);
        return 0;
    }
    if (m_cLeaderboard == nullptr) vonder_log("init vonder leaderboard\n");
    OVWTLeaderboard& board = Ensure(m_cLeaderboard);
    vonder_log("getting leaderboard m_uid from login m_uid and sending score\n");
    board.SetUserName(m_cLogin->GetUserName());
    return board.sendHighscore(score, leaderboardId, 1, false);
}

// Sends nothing: the rank is the one the board already holds, so the leaderboard component has to
// exist first, as it does after getLeaderboardRows.
void OVLiveOVSocialLib::getCurrentPlayerLeaderboardRank() {
    if (m_cLeaderboard == nullptr) {
        FailActive(
            std::string(kErrorPrefix) + "getCurrentPlayerLeaderboardRank need to load a leaderboard first.",
            m_errorID);
        return;
    }
    // The result is stored only in a request of this very type; another active request keeps its
    // answer and state.
    if (!IsActive(SNS_REQUEST_TYPE_GET_USER_LEADERBOARD_RANK)) return;
    Active()->m_resultInt = m_cLeaderboard->getPlayerRank();
    Active()->m_state = SNS_REQUEST_STATE_SUCCESS;
}

// Works like the rank above, with the score the board holds, and has a request type of its own.
void OVLiveOVSocialLib::getCurrentPlayerLeaderboardScore() {
    if (m_cLeaderboard == nullptr) {
        FailActive(
            std::string(kErrorPrefix) + "getCurrentPlayerLeaderboardScore need to load a leaderboard first.",
            m_errorID);
        return;
    }
    if (!IsActive(SNS_REQUEST_TYPE_GET_USER_LEADERBOARD_SCORE)) return;
    Active()->m_resultInt = m_cLeaderboard->getPlayerScore();
    Active()->m_state = SNS_REQUEST_STATE_SUCCESS;
}

}  // namespace sociallib
