/*
 * Supplies the default behaviour an adapter inherits for each operation it does not override. Most
 * operations end in requestNotSupported, five end in answerEmpty, and both finish the request
 * before they return, so a request sent to an adapter without that feature does not stay pending.
 * The failure helpers differ only in their wording: each builds a text from the request's network
 * and type and hands it to SNSRequestState::fail. The functions here keep no state of their own;
 * the outcome is written into the request.
 */
#include "lib/ovsociallib/src/SNSWrapperBase.h"

namespace sociallib {

namespace {

// Returns the table's own string, so the reference does not depend on the request's lifetime. It
// is empty for a network without a display text, and the message then simply lacks the name.
const std::string& Network(const SNSRequestState& request) {
    return NetworkDisplayName(request.m_snsType);
}

const std::string& Type(const SNSRequestState& request) {
    return RequestTypeDisplayText(request.m_requestType);
}

}  // namespace

// Operations the base does not serve.
#define LARK_SNS_NOT_SUPPORTED(name)                      \
    void SNSWrapperBase::name(SNSRequestState& request) { \
        requestNotSupported(request);                     \
    }
// Each line defines one virtual operation of the class. An operation newly declared in the header
// needs a line here, or in the empty-answer list below, or a body of its own; otherwise linking
// fails.
LARK_SNS_NOT_SUPPORTED(init)
LARK_SNS_NOT_SUPPORTED(getUid)
LARK_SNS_NOT_SUPPORTED(getFriends)
LARK_SNS_NOT_SUPPORTED(getFriendsData)
LARK_SNS_NOT_SUPPORTED(addFriend)
LARK_SNS_NOT_SUPPORTED(hasPermission)
LARK_SNS_NOT_SUPPORTED(requestPermissions)
LARK_SNS_NOT_SUPPORTED(getUserData)
LARK_SNS_NOT_SUPPORTED(getUserNames)
LARK_SNS_NOT_SUPPORTED(likeApplication)
LARK_SNS_NOT_SUPPORTED(likeObject)
LARK_SNS_NOT_SUPPORTED(reservedOperation1)
LARK_SNS_NOT_SUPPORTED(postMessageToWall)
LARK_SNS_NOT_SUPPORTED(postMessageToWallWithoutDialog)
LARK_SNS_NOT_SUPPORTED(postPhotoToWallWithoutDialog)
LARK_SNS_NOT_SUPPORTED(postMessageToFriendsWall)
LARK_SNS_NOT_SUPPORTED(postMessageToFriendsWallWithoutDialog)
LARK_SNS_NOT_SUPPORTED(uploadPhoto)
LARK_SNS_NOT_SUPPORTED(postOpenGraphAction)
LARK_SNS_NOT_SUPPORTED(sendGameRequestToFriends)
LARK_SNS_NOT_SUPPORTED(login)
LARK_SNS_NOT_SUPPORTED(logout)
LARK_SNS_NOT_SUPPORTED(retrievePassword)
LARK_SNS_NOT_SUPPORTED(sendMessageTo)
LARK_SNS_NOT_SUPPORTED(issueAchievementChallenge)
LARK_SNS_NOT_SUPPORTED(selectAchievementChallengeablePlayers)
LARK_SNS_NOT_SUPPORTED(gotAchievement)
LARK_SNS_NOT_SUPPORTED(issueLeaderboardChallenge)
LARK_SNS_NOT_SUPPORTED(selectLeaderboardChallengeablePlayers)
LARK_SNS_NOT_SUPPORTED(getLeaderboardRows)
LARK_SNS_NOT_SUPPORTED(postLeaderboardScore)
LARK_SNS_NOT_SUPPORTED(getCurrentPlayerLeaderboardRank)
LARK_SNS_NOT_SUPPORTED(getCurrentPlayerLeaderboardScore)
LARK_SNS_NOT_SUPPORTED(getLeaderboards)
LARK_SNS_NOT_SUPPORTED(getApp)
LARK_SNS_NOT_SUPPORTED(getUserScore)
LARK_SNS_NOT_SUPPORTED(getAppScores)
LARK_SNS_NOT_SUPPORTED(updateUserScore)
LARK_SNS_NOT_SUPPORTED(deleteUserScore)
LARK_SNS_NOT_SUPPORTED(getUserAchievements)
LARK_SNS_NOT_SUPPORTED(getNumberOfMatches)
LARK_SNS_NOT_SUPPORTED(showAchievements)
LARK_SNS_NOT_SUPPORTED(reservedOperation2)
LARK_SNS_NOT_SUPPORTED(incrementAchievement)
LARK_SNS_NOT_SUPPORTED(resetAchievements)
LARK_SNS_NOT_SUPPORTED(resetAchievement)
LARK_SNS_NOT_SUPPORTED(showLeaderboardByID)
LARK_SNS_NOT_SUPPORTED(reservedOperation3)
LARK_SNS_NOT_SUPPORTED(reservedOperation4)
#undef LARK_SNS_NOT_SUPPORTED

// Operations the base answers with the empty text.
#define LARK_SNS_EMPTY_ANSWER(name)                       \
    void SNSWrapperBase::name(SNSRequestState& request) { \
        answerEmpty(request);                             \
    }
LARK_SNS_EMPTY_ANSWER(getName)
LARK_SNS_EMPTY_ANSWER(getCountry)
LARK_SNS_EMPTY_ANSWER(getAvatar)
LARK_SNS_EMPTY_ANSWER(getUserAvatar)
LARK_SNS_EMPTY_ANSWER(getAppId)
#undef LARK_SNS_EMPTY_ANSWER

bool SNSWrapperBase::isLoggedIn() {
    // An adapter that does not track a login counts as logged out.
    return false;
}

void SNSWrapperBase::update() {}

void SNSWrapperBase::onApplicationBecameActive() {}

bool SNSWrapperBase::handleOpenURL(const std::string&) {
    // False tells the caller that this adapter did not take the address.
    return false;
}

std::string SNSWrapperBase::getAccessToken() {
    return {};
}

std::string SNSWrapperBase::getAppSecret() {
    return {};
}

// Leaves the request as it is, including its state. It therefore suits only requests that are
// already finished: one still pending would stay pending after this call. Not being virtual, it
// behaves the same for every adapter.
void SNSWrapperBase::noOperation(SNSRequestState&) {}

// Touches only the text and the state. The response type and the other answer members keep what
// the request was created with.
void SNSWrapperBase::answerEmpty(SNSRequestState& request) {
    request.m_resultString.clear();
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

// For network 7 and request type 13 the text is "ERROR: CLIENT_SNS_TWITTER does not support
// request or it hasn't been implemented yet: SNS_REQUEST_TYPE_ADD_FRIEND!" and a newline, which
// ClientSocialLibrary::Pump strips before logging.
void SNSWrapperBase::requestNotSupported(SNSRequestState& request) {
    request.fail("ERROR: " + Network(request) +
                 " does not support request or it hasn't been implemented yet: " + Type(request) + "!\n");
}

// Names only the network, because here the whole network is unavailable and not a single kind of
// request.
void SNSWrapperBase::snsNotSupportedError(SNSRequestState& request) {
    request.fail(
        "ERROR: You didn't mark SNS " + Network(request) +
        " in snsConfig.json as being supported or Device/OS Firmware doesn't currently support it!\n");
}

void SNSWrapperBase::isHtmlNotSupportedError(SNSRequestState& request) {
    request.fail("ERROR: " + Network(request) +
                 " SNS doesn't support the isHtml flag for request: " + Type(request) + "!\n");
}

// For a parameter that arrives as text but has to be a number; the offending text itself is not
// put into the message.
void SNSWrapperBase::stringToIntError(SNSRequestState& request) {
    request.fail("ERROR: " + Network(request) +
                 " SNS parameter conversion from string to Int failed for request : " + Type(request) +
                 "!\n");
}

void SNSWrapperBase::userNotLoggedInError(SNSRequestState& request) {
    request.fail("ERROR: User is not logged into " + Network(request) +
                 " SNS so they can't make request : " + Type(request) + "!\n");
}

}  // namespace sociallib
