/*
 * Translates generic social requests into calls on the community client. The parameters form a
 * sequence that is read front to back through the Read helpers, so the order of the reads is the
 * contract with whoever filled the request. The check helpers fail the request themselves, and an
 * operation that sees a check fail just returns. Once the client has been called the request stays
 * open, and the reply handlers finish it; the friends filter travels to them in the request's
 * m_resultInt.
 */
#include "lib/ovsociallib/src/ovlive/OVLiveSNSWrapper.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVLiveOVSocialLib.h"
#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"

namespace sociallib {

namespace {

// The parameters in order: each read takes its tag, then its value.
int ReadInt(SNSRequestState& request) {
    // The tag is read to move on and is not compared with anything: the caller must know which
    // type stands at this position.
    request.getParamType();
    return request.getIntParam();
}

bool ReadBool(SNSRequestState& request) {
    request.getParamType();
    return request.getBoolParam();
}

std::string ReadString(SNSRequestState& request) {
    request.getParamType();
    return request.getStringParam();
}

std::vector<std::string> ReadList(SNSRequestState& request) {
    request.getParamType();
    return request.getStringArrayParam();
}

OVLiveOVSocialLib* Community() {
    return OVLiveOVSocialLib::GetInstance();
}

// The checks: refused with the adapter's text, else the client.
OVLiveOVSocialLib* Configured(SNSRequestState& request) {
    // A null result means the request has already been failed, so the caller must return without
    // touching it again.
    OVLiveOVSocialLib* community = Community();
    if (community != nullptr && community->isConfigured()) return community;
    request.fail(OVLiveSNSWrapper::kNotConfiguredText);
    return nullptr;
}

// True also proves that the client exists, which getUserData relies on.
bool LoggedIn(SNSRequestState& request) {
    if (Community() != nullptr && Community()->isLoggedIn()) return true;
    request.fail(OVLiveSNSWrapper::kNotLoggedInText);
    return false;
}

// Refuses an empty list as well as a longer one, so callers may use front() after it.
bool OneUser(SNSRequestState& request, const std::vector<std::string>& users) {
    if (users.size() == 1) return true;
    request.fail(OVLiveSNSWrapper::kOneUserText);
    return false;
}

// The leaderboard id of the first parameter; false (the request failed)
// when it is not a number.
bool LeaderboardId(SNSRequestState& request, int& id) {
    // A zero from DecimalValue can mean a bad text or a real id 0, so only the exact text "0" is
    // let through with that value. "12" gives id 12.
    request.getParamCount();
    const std::string text = ReadString(request);
    id = DecimalValue(text);
    if (id != 0 || text == "0") return true;
    SNSWrapperBase::stringToIntError(request);
    return false;
}

}  // namespace

void OVLiveSNSWrapper::init(SNSRequestState& request) {
    OVLiveOVSocialLib* community = Community();
    // Configured cannot be used here: it would refuse the very state that init is meant to end.
    if (community == nullptr) return request.fail(kNotConfiguredText);
    // Already configured: answered at once, with no second request to the server.
    if (community->isConfigured()) {
        request.m_state = SNS_REQUEST_STATE_SUCCESS;
        return;
    }
    community->setSessionStates(0, 4);
    community->sendServerConfig();
}

void OVLiveSNSWrapper::getUid(SNSRequestState& request) {
    OVLiveOVSocialLib* community = Configured(request);
    // The short-circuit makes the first failing check the only one to report, so the request is
    // failed once, with one text.
    if (community == nullptr || !LoggedIn(request)) return;
    community->getUid();
}

// This network uses the id as the name, as getUserNames and the user record do too, so both
// requests share one path.
void OVLiveSNSWrapper::getName(SNSRequestState& request) {
    getUid(request);
}

void OVLiveSNSWrapper::getFriends(SNSRequestState& request) {
    OVLiveOVSocialLib* community = Configured(request);
    if (community == nullptr || !LoggedIn(request)) return;
    // Filter 2 is the default for request types that carry no filter parameter.
    int filter = 2;
    // Held in 64 bits, so the product of two ints below cannot overflow.
    std::int64_t page = 0, pageSize = 0;
    const bool friends = request.m_requestType == SNS_REQUEST_TYPE_FRIENDS;
    const bool data = request.m_requestType == SNS_REQUEST_TYPE_FRIENDS_DATA;
    if (friends || data) {
        request.getParamCount();
        filter = ReadInt(request);
        // Only the data request carries a page and a page size, and reading them for the plain one
        // would run past its parameters. There both stay 0.
        if (data) {
            page = ReadInt(request);
            pageSize = ReadInt(request);
        }
    }
    // Kept for OnFriendList, which applies the filter once the reply is in.
    request.m_resultInt = filter;
    constexpr std::int64_t kMost = std::numeric_limits<int>::max();
    // Page 2 of size 50 gives offset 100. Page 100000 of size 100000 would give 10000000000 and is
    // held at 2147483647, so the cast keeps its meaning.
    const int offset = static_cast<int>(std::max(std::min(page * pageSize, kMost), -kMost));
    const int count = static_cast<int>(pageSize);
    const bool avatars = !request.m_flag;
    switch (filter) {
        // Filters 0 and 1 send the same request; the reply handler tells them apart by the
        // friends' flags.
        case 0:
        case 1:
            community->getPlayingFriends(offset, count, avatars);
            break;
        case 2:
            community->getFriends(offset, count, avatars);
            break;
        default:
            request.fail(kUnknownFilterText);
            break;
    }
}

// getFriends reads the request type itself and takes the page parameters for this one.
void OVLiveSNSWrapper::getFriendsData(SNSRequestState& request) {
    getFriends(request);
}

void OVLiveSNSWrapper::addFriend(SNSRequestState& request) {
    OVLiveOVSocialLib* community = Configured(request);
    if (community == nullptr || !LoggedIn(request)) return;
    request.getParamCount();
    community->addFriend(ReadString(request));
}

void OVLiveSNSWrapper::getUserData(SNSRequestState& request) {
    if (!LoggedIn(request)) return;
    request.getParamCount();
    const std::vector<std::string> users = ReadList(request);
    if (!OneUser(request, users)) return;
    // Both uses are covered by the checks above: LoggedIn proved the client exists, and OneUser
    // that there is exactly one entry.
    Community()->getUserData(users.front());
}

// Needs neither the server nor a login: each id is its own name. An id listed twice gives one
// entry.
void OVLiveSNSWrapper::getUserNames(SNSRequestState& request) {
    request.getParamCount();
    request.m_userNames.clear();
    for (const std::string& id : ReadList(request)) request.m_userNames[id] = id;
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void OVLiveSNSWrapper::getCountry(SNSRequestState& request) {
    OVLiveOVSocialLib* community = Configured(request);
    if (community == nullptr || !LoggedIn(request)) return;
    request.getParamCount();
    // Each value is read in its own statement, because C++ does not fix the order in which the
    // arguments of one call are evaluated.
    const std::string user = ReadString(request);
    const std::string name = ReadString(request);
    const bool number = ReadBool(request);
    community->getCountry(user, name, number ? 1 : 0);
}

void OVLiveSNSWrapper::getAvatar(SNSRequestState& request) {
    OVLiveOVSocialLib* community = Configured(request);
    if (community == nullptr || !LoggedIn(request)) return;
    community->getAvatar();
}

void OVLiveSNSWrapper::getAppId(SNSRequestState& request) {
    requestNotSupported(request);
}

void OVLiveSNSWrapper::postMessageToWallWithoutDialog(SNSRequestState& request) {
    OVLiveOVSocialLib* community = Configured(request);
    if (community == nullptr || !LoggedIn(request)) return;
    request.getParamCount();
    std::string fifth;
    // The first four texts are read only to reach the fifth, the one that is posted.
    for (int i = 0; i < 5; ++i) fifth = ReadString(request);
    community->postToWall(fifth);
}

void OVLiveSNSWrapper::sendGameRequestToFriends(SNSRequestState& request) {
    OVLiveOVSocialLib* community = Configured(request);
    if (community == nullptr) return;
    request.getParamCount();
    const std::vector<std::string> recipients = ReadList(request);
    const std::string message = ReadString(request);
    const std::string third = ReadString(request);
    // Tested after the reads, recipients first: a wrong number of users is reported even when
    // nobody is logged in.
    if (!OneUser(request, recipients) || !LoggedIn(request)) return;
    community->sendMessage(recipients.front(), 8, third, message);
}

void OVLiveSNSWrapper::login(SNSRequestState& request) {
    OVLiveOVSocialLib* community = Configured(request);
    if (community == nullptr) return;
    community->setSessionStates(2, 4);
    community->login();
}

void OVLiveSNSWrapper::logout(SNSRequestState& request) {
    if (OVLiveOVSocialLib* community = Configured(request)) community->logout();
}

void OVLiveSNSWrapper::retrievePassword(SNSRequestState& request) {
    if (OVLiveOVSocialLib* community = Configured(request)) community->retrievePassword();
}

void OVLiveSNSWrapper::sendMessageTo(SNSRequestState& request) {
    OVLiveOVSocialLib* community = Configured(request);
    if (community == nullptr) return;
    request.getParamCount();
    const std::string message = ReadString(request);
    const std::vector<std::string> recipients = ReadList(request);
    const std::string subject = ReadString(request);
    // Not used, but it stands before the kind and must be read to reach it.
    ReadBool(request);
    const int kind = ReadInt(request);
    if (!OneUser(request, recipients) || !LoggedIn(request)) return;
    // Kind 1 is an online message of kind 8; every other kind goes encoded.
    if (kind == 1) {
        community->sendMessage(recipients.front(), 8, subject, message);
    } else {
        community->sendEncodedMessage(recipients.front(), subject, message);
    }
}

void OVLiveSNSWrapper::gotAchievement(SNSRequestState& request) {
    OVLiveOVSocialLib* community = Configured(request);
    if (community == nullptr) return;
    request.getParamCount();
    community->awardTrophy(ReadInt(request));
}

void OVLiveSNSWrapper::getLeaderboardRows(SNSRequestState& request) {
    int leaderboard = 0;
    // Comes first because the id is the first parameter; a bad id is therefore reported before a
    // missing configuration.
    if (!LeaderboardId(request, leaderboard)) return;
    OVLiveOVSocialLib* community = Configured(request);
    if (community == nullptr) return;
    const int first = ReadInt(request);
    const int count = ReadInt(request);
    const int t = ReadInt(request);
    // Read and dropped: the flag for the extra column stands behind it.
    ReadInt(request);
    const bool extra = ReadBool(request);
    community->getLeaderboardRows(leaderboard, first, count, t, extra ? 1 : 0);
}

void OVLiveSNSWrapper::postLeaderboardScore(SNSRequestState& request) {
    int leaderboard = 0;
    if (!LeaderboardId(request, leaderboard)) return;
    OVLiveOVSocialLib* community = Configured(request);
    if (community == nullptr) return;
    community->postLeaderboardScore(leaderboard, ReadInt(request));
}

void OVLiveSNSWrapper::getCurrentPlayerLeaderboardRank(SNSRequestState& request) {
    if (OVLiveOVSocialLib* community = Configured(request)) community->getCurrentPlayerLeaderboardRank();
}

void OVLiveSNSWrapper::getCurrentPlayerLeaderboardScore(SNSRequestState& request) {
    if (OVLiveOVSocialLib* community = Configured(request)) community->getCurrentPlayerLeaderboardScore();
}

bool OVLiveSNSWrapper::isLoggedIn() {
    return Community() != nullptr && Community()->isLoggedIn();
}

void OVLiveSNSWrapper::update() {
    if (OVLiveOVSocialLib* community = Community()) community->update();
}

std::string OVLiveSNSWrapper::getAppSecret() {
    return {};
}

}  // namespace sociallib
