#pragma once
// Base of every network adapter: one virtual operation per request kind, in
// a fixed order; most fail the request as not supported, five answer the
// empty text. Adapters override what their network offers and finish each
// request with an answer (SNS_REQUEST_STATE_SUCCESS) or an error text, at
// once or later on the main thread.

#include <string>

#include "lib/ovsociallib/src/SNSRequestState.h"

namespace sociallib {

class ClientSNSInterface;

class SNSWrapperBase {
public:
    SNSWrapperBase() = default;
    SNSWrapperBase(const SNSWrapperBase&) = delete;
    SNSWrapperBase& operator=(const SNSWrapperBase&) = delete;
    virtual ~SNSWrapperBase() = default;

    virtual void init(SNSRequestState& request);
    virtual void getUid(SNSRequestState& request);
    virtual void getFriends(SNSRequestState& request);
    virtual void getFriendsData(SNSRequestState& request);
    virtual void addFriend(SNSRequestState& request);
    virtual void hasPermission(SNSRequestState& request);
    virtual void requestPermissions(SNSRequestState& request);
    virtual void getUserData(SNSRequestState& request);
    virtual void getUserNames(SNSRequestState& request);
    virtual void getName(SNSRequestState& request);
    virtual void getCountry(SNSRequestState& request);
    virtual void getAvatar(SNSRequestState& request);
    virtual void getUserAvatar(SNSRequestState& request);
    virtual void getAppId(SNSRequestState& request);
    virtual void likeApplication(SNSRequestState& request);
    virtual void likeObject(SNSRequestState& request);
    // Holds its place; no request kind is settled for it.
    virtual void reservedOperation1(SNSRequestState& request);
    virtual void postMessageToWall(SNSRequestState& request);
    virtual void postMessageToWallWithoutDialog(SNSRequestState& request);
    virtual void postPhotoToWallWithoutDialog(SNSRequestState& request);
    virtual void postMessageToFriendsWall(SNSRequestState& request);
    virtual void postMessageToFriendsWallWithoutDialog(SNSRequestState& request);
    virtual void uploadPhoto(SNSRequestState& request);
    virtual void postOpenGraphAction(SNSRequestState& request);
    virtual void sendGameRequestToFriends(SNSRequestState& request);
    virtual void login(SNSRequestState& request);
    virtual void logout(SNSRequestState& request);
    virtual void retrievePassword(SNSRequestState& request);
    virtual void sendMessageTo(SNSRequestState& request);
    virtual void issueAchievementChallenge(SNSRequestState& request);
    virtual void selectAchievementChallengeablePlayers(SNSRequestState& request);
    virtual void gotAchievement(SNSRequestState& request);
    virtual void issueLeaderboardChallenge(SNSRequestState& request);
    virtual void selectLeaderboardChallengeablePlayers(SNSRequestState& request);
    virtual void getLeaderboardRows(SNSRequestState& request);
    virtual void postLeaderboardScore(SNSRequestState& request);
    virtual void getCurrentPlayerLeaderboardRank(SNSRequestState& request);
    virtual void getCurrentPlayerLeaderboardScore(SNSRequestState& request);
    virtual void getLeaderboards(SNSRequestState& request);
    virtual void getApp(SNSRequestState& request);
    virtual void getUserScore(SNSRequestState& request);
    virtual void getAppScores(SNSRequestState& request);
    virtual void updateUserScore(SNSRequestState& request);
    virtual void deleteUserScore(SNSRequestState& request);
    virtual void getUserAchievements(SNSRequestState& request);
    virtual void getNumberOfMatches(SNSRequestState& request);
    virtual bool isLoggedIn();
    // Once per frame, before the queue is served.
    virtual void update();
    virtual void onApplicationBecameActive();
    virtual bool handleOpenURL(const std::string& url);
    virtual std::string getAccessToken();
    virtual std::string getAppSecret();
    virtual void showAchievements(SNSRequestState& request);
    virtual void reservedOperation2(SNSRequestState& request);
    virtual void incrementAchievement(SNSRequestState& request);
    virtual void resetAchievements(SNSRequestState& request);
    virtual void resetAchievement(SNSRequestState& request);
    virtual void showLeaderboardByID(SNSRequestState& request);
    virtual void reservedOperation3(SNSRequestState& request);
    virtual void reservedOperation4(SNSRequestState& request);

    // The operation of requests created already failed: runs nothing.
    void noOperation(SNSRequestState& request);

    // The standard failures: response type 1, the text, SNS_REQUEST_STATE_ERROR.
    static void requestNotSupported(SNSRequestState& request);
    static void snsNotSupportedError(SNSRequestState& request);
    static void isHtmlNotSupportedError(SNSRequestState& request);
    static void stringToIntError(SNSRequestState& request);
    static void userNotLoggedInError(SNSRequestState& request);

    // The client interface that made the adapter; set before its first request.
    void attach(ClientSNSInterface* client) { m_client = client; }

protected:
    ClientSNSInterface* client() const { return m_client; }
    // The empty answer: "" and SNS_REQUEST_STATE_SUCCESS.
    static void answerEmpty(SNSRequestState& request);

private:
    ClientSNSInterface* m_client = nullptr;
};

}  // namespace sociallib
