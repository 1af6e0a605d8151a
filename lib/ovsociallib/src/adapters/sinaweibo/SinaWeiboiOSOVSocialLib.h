#pragma once
// The platform class behind the Sina Weibo adapter: it owns the client
// object of the Sina Weibo client package, keeps the user's login (access
// token, expiry, user id) in the key store so that it survives a restart,
// issues the API requests the adapter needs and finishes the social client's
// active request when an answer, a login event or an error arrives.
//
// The stored login: three items of the key store (service
// kSinaWeiboKeyService), "AccessTokenKey", "ExpirationDateKey" (milliseconds
// since the epoch, decimal text) and "UserIDKey"; restored only when all
// three are there. No token is ever logged.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/sinaweibo/SinaWeiboParsers.h"
#include "platform/social/SinaWeiboPackage.h"

namespace sociallib {

class ClientSNSInterface;

constexpr const char* kSinaWeiboKeyService = "SinaWeiboAuthData";
constexpr const char* kSinaWeiboKeyToken = "AccessTokenKey";
constexpr const char* kSinaWeiboKeyExpiry = "ExpirationDateKey";
constexpr const char* kSinaWeiboKeyUserId = "UserIDKey";

// The configuration loader's setters: the next platform objects' application key and secret.
void sinaWeiboSetAppKey(const std::string& key);
void sinaWeiboSetAppSecret(const std::string& secret);

struct SinaWeiboSettings {
    std::string serverUrl;     // the game's server, "https://HOST:PORT"
    std::string caFile;        // the certificate to trust; empty: the process-wide one
    std::string keyStorePath;  // the key store file; empty: no login is kept
    std::function<platform::SinaWeiboLoginDecision()> presenter;
    std::function<std::int64_t()> nowMs;  // the wall clock; unset: the system's
    sinaweibo::Downloader download;       // pictures; unset: downloadUrlToStream within the limits
    DownloadLimits downloadLimits;
};
// The settings the adapters made from the adapter table start with.
void SetSinaWeiboSettings(SinaWeiboSettings settings);
const SinaWeiboSettings& ProgramSinaWeiboSettings();

class SinaWeiboiOSOVSocialLib {
public:
    // Makes the client object and restores the stored login. `client`
    // answers the social client whose active request this class finishes.
    SinaWeiboiOSOVSocialLib(SinaWeiboSettings settings, std::function<ClientSNSInterface*()> client);
    ~SinaWeiboiOSOVSocialLib();
    SinaWeiboiOSOVSocialLib(const SinaWeiboiOSOVSocialLib&) = delete;
    SinaWeiboiOSOVSocialLib& operator=(const SinaWeiboiOSOVSocialLib&) = delete;

    // The package's events and answers, and the work scheduled on the main loop.
    void Update();
    // Runs `work` at the next Update (the main loop's next pass).
    void Schedule(std::function<void()> work);
    // Transfers running and work not yet run.
    std::size_t Pending() const { return m_manager->Pending() + m_scheduled.size(); }

    bool handleOpenURL(const std::string& url);
    void didBecomeActive();
    bool sinaweiboiOSOVSocialLib_isLoggedIn();
    void sinaweiboiOSOVSocialLib_login();
    void sinaweiboiOSOVSocialLib_logout();
    void sinaweiboiOSOVSocialLib_getFriends();
    void sinaweiboiOSOVSocialLib_getFriendsDataWithPage(int page, int pageSize);
    void sinaweiboiOSOVSocialLib_getUserData(const std::string& ids);
    void sinaweiboiOSOVSocialLib_getMyInfo();
    void sinaweiboiOSOVSocialLib_getPicture();
    void sinaweiboiOSOVSocialLib_postToWallWithoutDialog();
    // The pet photo camera's post: `photo` (encoded picture bytes) with dialogMsg.
    void sinaweiboiOSOVSocialLib_postPhotoToWall(const std::string& photo);
    std::string sinaweiboiOSOVSocialLib_getAppSecret() const { return m_appSecret; }
    const std::string& accessToken() const { return m_accessToken; }
    const std::string& currentUserId() const { return m_currentUserId; }
    bool isLoggedIn() const { return m_isLoggedIn; }
    const std::string& appKey() const { return m_appKey; }

    void initToken();
    void storeAuthData() const;
    void removeAuthData() const;

    // The post inputs.
    std::string dialogMsg, dialogPictureUrl, dialogLink, dialogTitle, dialogDescription;

private:
    SNSRequestState* Active() const;
    void FailActive(const std::string& text) const;
    void Query(const std::string& path, const platform::SinaWeiboParams& params, const std::string& method);
    void Finished(const Json::Value* result, const platform::SinaWeiboError* error);
    void Post(const std::string& status, const std::string& picture);

    SinaWeiboSettings m_settings;
    std::function<ClientSNSInterface*()> m_client;
    std::string m_appKey, m_appSecret;
    sinaweibo::Downloader m_download;
    std::unique_ptr<platform::SinaWeiboClient> m_manager;
    std::string m_accessToken;
    std::string m_sessionKey;
    std::int64_t m_expirationDateMs = 0;
    std::string m_currentUserId;
    bool m_isLoggedIn = false;
    std::deque<std::function<void()>> m_scheduled;
};

}  // namespace sociallib
