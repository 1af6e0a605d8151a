/*
 * Sends logins and API calls through one client object, m_manager, and writes the outcome into the
 * request the social client has active. The constructor wires the client's events to this object
 * first and restores the stored login afterwards; initToken then copies the login from m_manager
 * into the members and the key store. Requests leave through Query and come back through Finished,
 * which looks up the active request only at that point. Update has to be called regularly, because
 * it pumps the client and runs the scheduled work.
 */
#include "lib/ovsociallib/src/adapters/sinaweibo/SinaWeiboiOSOVSocialLib.h"

#include <json/value.h>

#include <cstdlib>
#include <utility>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "platform/keystore/SecureItemStore.h"
#include "webtools/Log.h"

namespace sociallib {

namespace {

// A function-local static is built at its first use, so the setters below work even when they are
// called while other globals are still being constructed.
std::string& AppKey() {
    static std::string key;
    return key;
}
std::string& AppSecret() {
    static std::string secret;
    return secret;
}
SinaWeiboSettings& Program() {
    static SinaWeiboSettings settings;
    return settings;
}

// The limit of 18 digits keeps the later strtoll from overflowing: the largest text let through,
// eighteen nines, is below the 64-bit maximum of about 9.22e18. Empty text, a sign or a space is
// refused.
bool IsDigits(const std::string& text) {
    return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

void sinaWeiboSetAppKey(const std::string& key) {
    AppKey() = key;
}
void sinaWeiboSetAppSecret(const std::string& secret) {
    AppSecret() = secret;
}
void SetSinaWeiboSettings(SinaWeiboSettings settings) {
    Program() = std::move(settings);
}
const SinaWeiboSettings& ProgramSinaWeiboSettings() {
    return Program();
}

// The key and the secret are copied here, so a later call of the setters changes only the objects
// made after it.
SinaWeiboiOSOVSocialLib::SinaWeiboiOSOVSocialLib(SinaWeiboSettings settings,
                                                 std::function<ClientSNSInterface*()> client)
    : m_settings(std::move(settings)),
      m_client(std::move(client)),
      m_appKey(AppKey()),
      m_appSecret(AppSecret()) {
    m_download = DownloaderOr(m_settings.download, m_settings.downloadLimits, m_settings.caFile);
    platform::SinaWeiboSettings package;
    package.serverUrl = m_settings.serverUrl;
    package.caFile = m_settings.caFile;
    package.appKey = m_appKey;
    package.appSecret = m_appSecret;
    package.redirectUri = m_settings.serverUrl + "/simnet/sinaweibo/oauth2/default.html";
    package.presenter = m_settings.presenter;
    package.nowMs = m_settings.nowMs;
    // The handlers capture this object's address, which stays valid because the class cannot be
    // copied and owns the client that holds them.
    platform::SinaWeiboDelegate events;
    events.didLogIn = [this] {
        vonder_log("didLogIn\n");
        if (!m_manager->IsLoggedIn()) return;
        m_isLoggedIn = true;
        // The token and user id are copied before the request is marked finished, so whoever sees
        // the success can already read them.
        initToken();
        if (ClientSNSInterface* social = m_client();
            social != nullptr &&
            social->isCurrentActiveRequest(CLIENT_SNS_SINA_WEIBO, SNS_REQUEST_TYPE_LOGIN))
            social->getCurrentActiveRequestState()->m_state = SNS_REQUEST_STATE_SUCCESS;
    };
    events.logInDidCancel = [this] {
        ClientSNSInterface* social = m_client();
        // A cancellation that arrives when no login request is active is ignored and leaves the
        // login flag as it was.
        if (social == nullptr ||
            !social->isCurrentActiveRequest(CLIENT_SNS_SINA_WEIBO, SNS_REQUEST_TYPE_LOGIN))
            return;
        m_isLoggedIn = false;
        FailActive(sinaweibo::kErrorLoginCancelled);
    };
    events.logInDidFail = [this](const platform::SinaWeiboError& error) {
        m_isLoggedIn = false;
        FailActive(std::string(sinaweibo::kErrorAuthentication) + error.description);
    };
    events.didLogOut = [this] {
        vonder_log("didLogOut\n");
        removeAuthData();
    };
    events.accessTokenInvalidOrExpired = [this](const platform::SinaWeiboError& error) {
        vonder_log("sinaweiboAccessTokenInvalidOrExpired %s\n", error.description.c_str());
        removeAuthData();
    };
    m_manager = std::make_unique<platform::SinaWeiboClient>(std::move(package), std::move(events));

    // The stored login, only when whole.
    if (!m_settings.keyStorePath.empty()) {
        // All three items must be found and the expiry must be plain digits before the client is
        // given any of them, so it never starts with a token that lacks its user or expiry.
        const platform::SecureItemStore store(m_settings.keyStorePath);
        platform::SecureItem token, expiry, user;
        if (store.Find({kSinaWeiboKeyService, "", kSinaWeiboKeyToken}, token) ==
                platform::SecureItemStore::kOk &&
            store.Find({kSinaWeiboKeyService, "", kSinaWeiboKeyExpiry}, expiry) ==
                platform::SecureItemStore::kOk &&
            store.Find({kSinaWeiboKeyService, "", kSinaWeiboKeyUserId}, user) ==
                platform::SecureItemStore::kOk &&
            IsDigits(expiry.data)) {
            m_manager->SetAccessToken(token.data);
            m_manager->SetExpirationDateMs(std::strtoll(expiry.data.c_str(), nullptr, 10));
            m_manager->SetUserID(user.data);
        }
    }
    // The client decides whether the restored values count as a login. Only then does initToken
    // fill the members, which also writes the same values back to the key store.
    m_isLoggedIn = m_manager->IsLoggedIn();
    if (m_isLoggedIn) initToken();
}

SinaWeiboiOSOVSocialLib::~SinaWeiboiOSOVSocialLib() = default;

// The queue is swapped out before it is run, so work that schedules more work neither changes the
// deque being walked nor runs again in the same pass. Work scheduled by a client event during Pump
// still runs in this call, since the swap comes after it.
void SinaWeiboiOSOVSocialLib::Update() {
    m_manager->Pump();
    std::deque<std::function<void()>> due;
    due.swap(m_scheduled);
    for (const std::function<void()>& work : due) work();
}

void SinaWeiboiOSOVSocialLib::Schedule(std::function<void()> work) {
    m_scheduled.push_back(std::move(work));
}

// The pointer is fetched anew for each use and is null when there is no social client or no active
// request, so callers have to check it.
SNSRequestState* SinaWeiboiOSOVSocialLib::Active() const {
    ClientSNSInterface* social = m_client();
    return social != nullptr ? social->getCurrentActiveRequestState() : nullptr;
}

void SinaWeiboiOSOVSocialLib::FailActive(const std::string& text) const {
    if (SNSRequestState* active = Active()) sinaweibo::Fail(*active, text);
}

// Without an access token nothing is copied, and the members and the key store keep what they had.
// This must run before the queries that send m_currentUserId, because the user id is set nowhere
// else.
void SinaWeiboiOSOVSocialLib::initToken() {
    if (m_manager->AccessToken().empty()) return;
    m_sessionKey = m_manager->RefreshToken();
    m_accessToken = m_manager->AccessToken();
    m_expirationDateMs = m_manager->ExpirationDateMs();
    m_currentUserId = m_manager->UserID();
    // The token and the refresh token stay out of the log.
    ovwebtools::Log(ovwebtools::kLogMinor, "sinaweibo: sinaweiboDidLogIn userID = %s expirationDate = %lld",
                    m_currentUserId.c_str(), static_cast<long long>(m_expirationDateMs));
    m_isLoggedIn = true;
    storeAuthData();
}

void SinaWeiboiOSOVSocialLib::storeAuthData() const {
    if (m_settings.keyStorePath.empty()) return;
    const platform::SecureItemStore store(m_settings.keyStorePath);
    // An expiry of 0 or less becomes empty text and is skipped below. One of 1700000000000 is
    // stored as those 13 digits, which IsDigits accepts at the next start.
    const std::pair<const char*, std::string> items[] = {
        {kSinaWeiboKeyToken, m_manager->AccessToken()},
        {kSinaWeiboKeyExpiry,
         m_manager->ExpirationDateMs() > 0 ? std::to_string(m_manager->ExpirationDateMs()) : std::string()},
        {kSinaWeiboKeyUserId, m_manager->UserID()},
    };
    for (const auto& [name, value] : items) {
        if (value.empty()) continue;
        platform::SecureItem item;
        item.account = name;
        item.data = value;
        const platform::SecureItemKey key{kSinaWeiboKeyService, "", name};
        // Update changes an existing item and Add runs only when there was none. A failure is
        // logged by item name and result, never by value, and the loop goes on to the other items.
        int result = store.Update(key, item);
        if (result == platform::SecureItemStore::kItemNotFound) result = store.Add(key, item);
        if (result != platform::SecureItemStore::kOk)
            vonder_log("Sina Weibo: the key store did not keep %s (%d)\n", name, result);
    }
}

void SinaWeiboiOSOVSocialLib::removeAuthData() const {
    if (m_settings.keyStorePath.empty()) return;
    const platform::SecureItemStore store(m_settings.keyStorePath);
    for (const char* name : {kSinaWeiboKeyToken, kSinaWeiboKeyExpiry, kSinaWeiboKeyUserId})
        store.Delete({kSinaWeiboKeyService, "", name});
}

// False tells the caller that the URL was not taken; the client sees a URL only while a Sina Weibo
// login request is active.
bool SinaWeiboiOSOVSocialLib::handleOpenURL(const std::string& url) {
    ClientSNSInterface* social = m_client();
    if (social == nullptr || !social->isCurrentActiveRequest(CLIENT_SNS_SINA_WEIBO, SNS_REQUEST_TYPE_LOGIN))
        return false;
    return m_manager->HandleOpenURL(url);
}

void SinaWeiboiOSOVSocialLib::didBecomeActive() {
    m_manager->ApplicationDidBecomeActive();
}

// Asks the client again and refreshes the flag that the plain isLoggedIn() returns without asking.
bool SinaWeiboiOSOVSocialLib::sinaweiboiOSOVSocialLib_isLoggedIn() {
    m_isLoggedIn = m_manager->IsLoggedIn();
    return m_isLoggedIn;
}

void SinaWeiboiOSOVSocialLib::sinaweiboiOSOVSocialLib_login() {
    m_manager->LogIn();
}

// Only the flag is cleared here; deleting the stored items is left to the client's didLogOut
// event.
void SinaWeiboiOSOVSocialLib::sinaweiboiOSOVSocialLib_logout() {
    m_isLoggedIn = false;
    m_manager->LogOut();
}

void SinaWeiboiOSOVSocialLib::Query(const std::string& path, const platform::SinaWeiboParams& params,
                                    const std::string& method) {
    m_manager->Request(path, params, method,
                       [this](const Json::Value* result, const platform::SinaWeiboError* error) {
                           Finished(result, error);
                       });
}

void SinaWeiboiOSOVSocialLib::sinaweiboiOSOVSocialLib_getFriends() {
    Query("friendships/friends/ids.json", {}, "GET");
}

void SinaWeiboiOSOVSocialLib::sinaweiboiOSOVSocialLib_getFriendsDataWithPage(int page, int pageSize) {
    Query("friendships/friends.json",
          {{"cursor", std::to_string(page)}, {"count", std::to_string(pageSize)}, {"uid", m_currentUserId}},
          "GET");
}

// With empty ids the uid parameter is left out altogether instead of being sent empty.
void SinaWeiboiOSOVSocialLib::sinaweiboiOSOVSocialLib_getUserData(const std::string& ids) {
    platform::SinaWeiboParams params;
    if (!ids.empty()) params.emplace_back("uid", ids);
    Query("users/show.json", params, "GET");
}

void SinaWeiboiOSOVSocialLib::sinaweiboiOSOVSocialLib_getMyInfo() {
    sinaweiboiOSOVSocialLib_getUserData(m_currentUserId);
}

// Sends the same query as sinaweiboiOSOVSocialLib_getMyInfo; what is made of the answer is settled
// in HandleResult, which receives the active request.
void SinaWeiboiOSOVSocialLib::sinaweiboiOSOVSocialLib_getPicture() {
    sinaweiboiOSOVSocialLib_getUserData(m_currentUserId);
}

// Both parts are required. If either is empty the active request fails at once and nothing is
// sent, so no answer needs to be awaited.
void SinaWeiboiOSOVSocialLib::Post(const std::string& status, const std::string& picture) {
    if (status.empty() || picture.empty()) return FailActive(sinaweibo::kErrorImageOrMessage);
    Query("statuses/upload.json", {{"status", status}, {"pic", picture}}, "POST");
}

void SinaWeiboiOSOVSocialLib::sinaweiboiOSOVSocialLib_postToWallWithoutDialog() {
    CDynamicMemoryStream bytes;
    // The stream is read right after this call, so the downloader has to finish before it returns.
    // A download without bytes gives an empty picture, which Post refuses.
    m_download(bytes, dialogPictureUrl);
    const std::string picture =
        bytes.getSize() == 0 ? std::string()
                             : std::string(reinterpret_cast<const char*>(bytes.getBuffer()), bytes.getSize());
    Post(dialogDescription + " " + dialogLink, picture);
}

void SinaWeiboiOSOVSocialLib::sinaweiboiOSOVSocialLib_postPhotoToWall(const std::string& photo) {
    Post(dialogMsg, photo);
}

// An answer that finds no active request is dropped. When both pointers are null the answer counts
// as a failure with a default-made error, so HandleFailure can be called the same way in both
// cases.
void SinaWeiboiOSOVSocialLib::Finished(const Json::Value* result, const platform::SinaWeiboError* error) {
    SNSRequestState* active = Active();
    if (active == nullptr) return;
    if (error != nullptr || result == nullptr) {
        const platform::SinaWeiboError none;
        const platform::SinaWeiboError& failed = error != nullptr ? *error : none;
        vonder_log("Sina Weibo iOS SNS ERROR: %s (%d)\n", failed.description.c_str(), failed.code);
        return sinaweibo::HandleFailure(failed.description, failed.userInfo, *active);
    }
    sinaweibo::HandleResult(*result, *active, m_currentUserId, m_download);
}

}  // namespace sociallib
