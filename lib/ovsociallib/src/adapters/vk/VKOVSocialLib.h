#pragma once
// The VK adapter glue: it joins the VK adapter to the VK web components it
// owns (login, user), keeps the VK login state (application id, access
// token, user id, logged-in flag) and finishes the social client's active
// request when a component's answer or the manager's time-out says so. It
// keeps no queue: every result goes to the request the client reports active,
// and only when that request is a VK one. One glue per adapter; the
// settings of adapters made from the adapter table are the program's
// (SetVKSettings, and the configured "appID" through SetVKAppId).
//
// The access token is never logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lib/ovsociallib/src/SocialFiles.h"

namespace sociallib {

class ClientSNSInterface;
class OVWTManager;
class SNSRequestState;
class VKLogin;
class VKUser;
class VKUserFriend;
class VKiOSOVSocialLib;

struct VKSettings {
    // Fills the stream with the bytes at the address (empty when they cannot be had).
    using Downloader = std::function<void(CDynamicMemoryStream& stream, const std::string& url)>;

    // The game's server ("https://HOST:PORT"): the VK API and its OAuth
    // pages answer under serverUrl + "/vk".
    std::string serverUrl;
    // The "appID" of the configuration's "VK" entry.
    std::string appId;
    // Pictures; unset: downloadUrlToStream within the limits.
    Downloader download;
    DownloadLimits downloadLimits;
    // The key store file the login screen keeps the login in; empty: none kept.
    std::string keyStorePath;
    // The wall clock in milliseconds since the epoch (token expiry, the
    // login screen's stall timer); unset: the system's.
    std::function<std::int64_t()> nowMs;
    // Answers the sign-in page for the player: the account to sign in as,
    // empty to cancel. Unset: no login screen can be shown.
    std::function<std::string(const std::string& page)> presenter;
};

// The settings the adapters made from the adapter table start with.
void SetVKSettings(VKSettings settings);
// The configuration loader's setter of the "appID": the next adapters' application id.
void SetVKAppId(const std::string& appId);
const VKSettings& ProgramVKSettings();

class VKOVSocialLib {
public:
    // `client` answers the social client whose active request this glue
    // finishes and whose request manager the components send through (null: none).
    VKOVSocialLib(VKSettings settings, std::function<ClientSNSInterface*()> client);
    virtual ~VKOVSocialLib();
    VKOVSocialLib(const VKOVSocialLib&) = delete;
    VKOVSocialLib& operator=(const VKOVSocialLib&) = delete;

    // Once per client update, after the manager's: a VK request the manager
    // timed out in this update fails the active request; a login asked for
    // shows the screen; the screen's web view and stall timer run.
    virtual void Update();
    // A new platform object (and login screen), replacing the one there.
    void CreatePlatform();
    VKiOSOVSocialLib* Platform() { return m_platform.get(); }
    // The login screen is shown at the next update, after the one asking.
    void ShowLoginOnMainThread() { m_showLogin = true; }
    // The components' sends; 1 sent, 0 refused or not sent.
    virtual int HandleEventLogin();
    virtual int HandleEventLogout();
    virtual int HandleEventgetFriends(int friendsType, bool withPictures);
    virtual int HandleEventGetData(int friendsType, bool withPictures);
    virtual int HandleEventGetName(int functionId, const char* userIds);
    virtual int HandleEventGetUserNames(int functionId, const char* userIds, bool withPictures);
    virtual int HandleEventGetUserAvatar();
    virtual int HandleEventDownloadUserAvatar();
    virtual int HandleEventPostToWall(const char* ownerId, const char* message, const char* picture,
                                      const char* link);
    virtual int HandleEventGetAvatar(const char* userId, int size);
    // The wall photo road: photos.getWallUploadServer, the upload, photos.saveWallPhoto.
    virtual int HandleEventUploadPhoto(const char* pictureUrl, const char* userId);
    // An upload server's answer handed in from outside: the saveWallPhoto it leads to.
    virtual int HandleEventPhotoUploadAnswer(const char* answer);
    // The endings of the active VK request.
    virtual void OnNetworkError();
    virtual void OnRequestTimeout(int functionId);
    virtual void OnRequestSuccess(int functionId, const char* data, int length);
    virtual void OnRequestFailure(int functionId, const std::string& reason);

    // The login, user and friends components, each made unless it exists.
    void CreateComponents();
    VKLogin* Login() { return m_pVKLogin.get(); }
    VKUser* User() { return m_pVKUser.get(); }
    VKUserFriend* UserFriend() { return m_pVKUserFriend.get(); }

    const std::string& AppId() const { return m_appId; }
    void SetAppId(const std::string& appId) { m_appId = appId; }
    const std::string& AccessToken() const { return m_accessToken; }
    void SetAccessToken(const std::string& token) { m_accessToken = token; }
    const std::string& UserId() const { return m_userId; }
    void SetUserId(const std::string& userId) { m_userId = userId; }
    bool IsLoggedIn() const { return m_isLoggedIn; }
    void SetLoggedIn(bool loggedIn) { m_isLoggedIn = loggedIn; }

    // What the components reach.
    ClientSNSInterface* Client() const;
    // The client's request manager; null without one.
    OVWTManager* Manager() const;
    // The client's active request when it is a VK one, else null.
    SNSRequestState* ActiveRequest() const;
    // The VK API ("https://HOST:PORT/vk"), its OAuth pages under it too.
    std::string ApiUrl() const { return m_settings.serverUrl + "/vk"; }
    void Download(CDynamicMemoryStream& stream, const std::string& url) const;
    // The limits of the downloads and of the photo upload.
    const DownloadLimits& Limits() const { return m_settings.downloadLimits; }
    const VKSettings& Settings() const { return m_settings; }
    std::int64_t NowMs() const;

private:
    int MissingComponent(const char* what);

    VKSettings m_settings;
    std::function<ClientSNSInterface*()> m_client;
    std::unique_ptr<VKLogin> m_pVKLogin;
    std::unique_ptr<VKUser> m_pVKUser;
    std::unique_ptr<VKUserFriend> m_pVKUserFriend;
    std::unique_ptr<VKiOSOVSocialLib> m_platform;
    bool m_showLogin = false;
    std::string m_appId;
    std::string m_accessToken;
    std::string m_userId;
    bool m_isLoggedIn = false;
};

}  // namespace sociallib
