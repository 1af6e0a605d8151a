#pragma once
// The platform class behind the Facebook adapter: it owns the client
// package's active session (opened silently at start from a kept token,
// logged in, logged out, asked for read and publish permissions), issues
// every Graph request, REST "fql.query" request and web dialog the adapter's
// operations need, and finishes the social client's active request with an
// answer or an error text.
//
// Each entry function copies its inputs into the pending-input slots and
// queues a task on this class's main queue, which Update runs (once a frame,
// from the adapter's update, on the main thread); the package's completions
// arrive inside Update too. Every completion works on the client's active
// request as it finds it then, never on a remembered one. Publishing
// operations first pass the publish-permission gate ("me/permissions", and
// the user asked once for "publish_actions").
//
// Ids going into FQL texts and "?ids=" paths must be digits ("1 OR 1=1"
// fails the request before anything is sent); Graph path segments taken from
// outside are percent-encoded. Nothing logged here holds a token.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/facebook/FacebookParsers.h"

namespace platform {
class FacebookPackage;
class FacebookSession;
struct FacebookError;
enum class FacebookSessionState;
}  // namespace platform

namespace sociallib {

class ClientSNSInterface;

class FacebookiOSOVSocialLib {
public:
    struct Settings {
        // The avatar's download; unset: downloadUrlToStream within the limits
        // (trusting the package's certificate unless they name one).
        facebook::Downloader download;
        DownloadLimits downloadLimits;
    };
    struct PostTexts {
        std::string message, link, name, picture, description, actionName, caption;
    };
    static constexpr const char* kReadPermissions = "email, user_birthday";
    static constexpr const char* kPublishPermissions = "publish_actions";
    static constexpr const char* kDefaultCaption = "by Orvelle";

    // `client` answers the social client whose active request this class finishes (null: none).
    FacebookiOSOVSocialLib(platform::FacebookPackage& package, std::function<ClientSNSInterface*()> client,
                           Settings settings = {});
    // Closes the active session; nothing queued or pending runs afterwards.
    ~FacebookiOSOVSocialLib();
    FacebookiOSOVSocialLib(const FacebookiOSOVSocialLib&) = delete;
    FacebookiOSOVSocialLib& operator=(const FacebookiOSOVSocialLib&) = delete;

    // The main queue: the package's completions, then the tasks queued before.
    void Update();

    // Entry functions (the adapter's; the photo post also the camera's).
    void facebookInit();
    void facebookLogin();
    void facebookLogout();
    void facebookRequestMe();
    void facebookGetFriends(int filter);
    void facebookGetFriendsByIds(const std::string& ids, int filter);
    void facebookGetFriendsData(int filter, int offset, int size);
    void facebookHasPermission(const std::string& name);
    void facebookRequestPermissions(const std::string& permissions, bool read);
    void facebookGetUserData(const std::string& ids);
    void facebookGetUserNames(const std::string& ids);
    void facebookGetAvatar();
    void facebookGetApp();
    void facebookLikeObject(const std::string& objectId);
    void facebookPostToWall(const PostTexts& post);
    void facebookPostToWallWithoutDialog(const PostTexts& post);
    void facebookPostPhotoToWall(const std::string& photo, const std::string& message);
    void facebookPostOpenGraphAction(const std::string& space, const std::string& action,
                                     const std::string& objectValue, const std::string& objectKey);
    void facebookSendGameRequest(const std::string& recipients, const std::string& message);
    void facebookGetUserScore(const std::string& userId);
    void facebookGetAppScores(const std::string& appId);
    void facebookUpdateUserScore(int score);
    void facebookDeleteUserScore();
    void facebookGetUserAchievements(const std::string& userId);
    void facebookGotAchievement(const std::string& url);
    void facebookResetAchievement(const std::string& url);
    // At once: the application id into the active APP_ID request.
    void facebookGetAppId();
    bool facebookIsLoggedIn();
    bool facebookHandleOpenURL(const std::string& url);
    std::string facebookGetAccessToken();
    // The application became active: the session hears it, and the
    // installation is reported.
    void didBecomeActive();

    // The completion of the shell's own open-graph post (result or error).
    // It answers Facebook's open-graph action request only: while another
    // network's or kind's request is active it finishes nothing.
    void getShellResponse(const Json::Value* result, const platform::FacebookError* error);

    // A dialog's result address, as its completion hands it on (null: none).
    void dialogCompleteWithUrl(const std::string* url);

    // What the pet photo camera sets when its view loads; only kept here.
    using PhotoShareCallback = void (*)(void* caller, bool shared);
    void setPhotoShareCallback(PhotoShareCallback callback, void* caller);
    void setPhotoShareAlertTexts(const std::string& title, const std::string& message);

    // The state of the last open test and URL hand-over.
    bool isLoggedIn() const { return m_isLoggedIn; }
    bool valueHandleOpenUrl() const { return m_valueHandleOpenUrl; }

private:
    enum class Pending {
        kNone,
        kFeedPost,
        kOpenGraphAction,
        kAchievementGrant,
        kAchievementReset,
        kScoreUpdate,
        kScoreDeletion
    };
    using Result = const Json::Value*;

    void Queue(std::function<void()> task) { m_tasks.push_back(std::move(task)); }
    SNSRequestState* Active() const;
    bool IsActive(int type) const;
    platform::FacebookSession* Session() const;

    void sessionStateChanged(platform::FacebookSession& session, platform::FacebookSessionState state,
                             const platform::FacebookError* error, bool isFirstRequest);
    void checkLoginPermissions(platform::FacebookSessionState state);
    void checkLoginDelegateWithState(platform::FacebookSessionState state);
    void CheckPublishPermissions(const std::string& name, bool askIfNeeded);
    void RequestPublishPermissions();
    void CallPendingRequest();
    static std::optional<std::string> HasPermission(const std::string& name, Result result,
                                                    const platform::FacebookError* error);
    void getResponse(Result result, const platform::FacebookError* error);
    static void setErrorForRequest(SNSRequestState* request, const std::string& message);
    void setError(const platform::FacebookError& error, SNSRequestState* request);
    std::function<void(Result, const platform::FacebookError*)> ToResponse();

    // The rows of the request table.
    void sendRequest(const std::string& path, std::vector<std::pair<std::string, std::string>> params,
                     const std::string& method);
    void RunFriends();
    void RunFriendsByIds();
    void RunFriendsData();
    void RunPermissionTest();
    void RunNewPermissions();
    void RunFeedDialog();
    void RunPhoto();
    void RunRequestsDialog();
    void RunFql(const std::string& query);
    // Fails the active request and answers false when the id list is not digits.
    bool CheckIds();
    std::vector<std::pair<std::string, std::string>> PostParameters(bool forDialog) const;
    void AddToken(std::vector<std::pair<std::string, std::string>>& params) const;
    void DialogDone(bool completed, const std::string& url, const platform::FacebookError* error,
                    const char* notCompletedText, bool onlyWithActive);

    platform::FacebookPackage& m_package;
    std::function<ClientSNSInterface*()> m_client;
    Settings m_settings;
    std::deque<std::function<void()>> m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    bool m_valueHandleOpenUrl = false;
    bool m_isLoggedIn = false;
    PhotoShareCallback m_photoShareCallbak = nullptr;
    void* m_photoShareCaller = nullptr;
    std::string m_photoShareSuccessAlertTitle;
    std::string m_photoShareSuccessAlertMessage;

    // Pending inputs.
    PostTexts m_post;
    std::string m_photo;
    std::string m_recipients;
    std::string m_graphNamespace, m_graphAction, m_graphObjectValue, m_graphObjectKey;
    int m_friendFilter = 0;
    int m_pageOffset = 0;
    int m_pageSize = 0;
    std::string m_ids;
    std::string m_likeTarget;
    std::string m_permissionText;
    bool m_readPermission = false;
    std::string m_userScoresPath;
    std::string m_appScoresPath;
    std::string m_scoreText;
    std::string m_achievementUrl;
    std::string m_gateName;
    Pending m_pending = Pending::kNone;
};

}  // namespace sociallib
