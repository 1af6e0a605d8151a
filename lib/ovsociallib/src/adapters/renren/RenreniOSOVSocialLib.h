#pragma once
// The platform class behind the Renren adapter: it sets up the Renren
// client package's connect centre with the application's keys, opens its
// login and share dialogs, sends the API calls the adapter needs through one
// request context per kind of call, answers questions about the current
// user from the package, and finishes the social client's active request
// when an answer, a dialog outcome or an error arrives. No token is logged.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/renren/RenrenParsers.h"
#include "platform/social/RenrenPackage.h"

namespace sociallib {

class ClientSNSInterface;

// The configuration loader's setters: the next platform objects' keys.
void renrenSetApiKey(const std::string& key);
void renrenSetSecretKey(const std::string& key);
void renrenSetAppId(const std::string& id);

struct RenrenSettings {
    std::string serverUrl;  // the game's server, "https://HOST:PORT"
    std::string caFile;     // the certificate to trust; empty: the process-wide one
    platform::RenrenPresenter presenter;
    renren::Downloader download;  // pictures; unset: downloadUrlToStream within the limits
    DownloadLimits downloadLimits;
};
// The settings the adapters made from the adapter table start with.
void SetRenrenSettings(RenrenSettings settings);
const RenrenSettings& ProgramRenrenSettings();

class RenreniOSOVSocialLib {
public:
    static constexpr const char* kScope = "feed.publishFeed,app.getAppList";
    static constexpr int kOrientation = 30;

    RenreniOSOVSocialLib(RenrenSettings settings, std::function<ClientSNSInterface*()> client);
    ~RenreniOSOVSocialLib();
    RenreniOSOVSocialLib(const RenreniOSOVSocialLib&) = delete;
    RenreniOSOVSocialLib& operator=(const RenreniOSOVSocialLib&) = delete;

    // The package's events and answers, then the work scheduled on the main loop.
    void Update();
    void Schedule(std::function<void()> work);

    bool renreniOSOVSocialLib_isLoggedIn() const;
    void renreniOSOVSocialLib_login();
    void renreniOSOVSocialLib_logout();
    void renreniOSOVSocialLib_getFriendsWithType(int filter);
    void renreniOSOVSocialLib_getFriendsDataWithPage(int page, int pageSize);
    void renreniOSOVSocialLib_getFriendsInGame();
    void renreniOSOVSocialLib_getUserData(const std::string& userId);
    void renreniOSOVSocialLib_likeObject(const std::string& objectId);
    void renreniOSOVSocialLib_postToWall();
    void renreniOSOVSocialLib_postToWallWithoutDialog();
    // The current user's; none without one.
    std::optional<std::string> renreniOSOVSocialLib_getMyName() const;
    std::optional<std::string> renreniOSOVSocialLib_getMyUid() const;
    std::optional<std::string> renreniOSOVSocialLib_getPicture(int large) const;
    std::string renreniOSOVSocialLib_getAppSecret() const { return m_secretKey; }
    const std::string& appId() const { return m_appId; }
    const std::string& accessToken() const { return m_accessToken; }
    bool isLoggedIn() const { return m_isLoggedIn; }
    const renren::Downloader& download() const { return m_download; }

    // The post inputs.
    std::string dialogMsg, dialogPictureUrl, dialogLink, dialogTitle, dialogDescription;

private:
    SNSRequestState* Active() const;
    // Sends "method" and the values in order, up to the first missing one.
    static void Send(platform::RenrenRequestContext* context, const char* method,
                     std::initializer_list<std::pair<const char*, const std::string*>> values);

    RenrenSettings m_settings;
    std::function<ClientSNSInterface*()> m_client;
    std::string m_apiKey, m_secretKey, m_appId;
    renren::Downloader m_download;
    std::string m_accessToken;
    bool m_isLoggedIn = false;
    std::unique_ptr<platform::RenrenConnectCenter> m_center;
    std::unique_ptr<platform::RenrenRequestContext> userGetInfo, postToWallRequest, friendDataRequest,
        friendsInGameRequest, likeObjectRequest;
    std::deque<std::function<void()>> m_scheduled;
};

}  // namespace sociallib
