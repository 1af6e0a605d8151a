/*
 * Turns each login, load, story post and invitation into a call on the Kakao package and writes
 * the outcome into a request of the social client. A call that finds no package object, local user
 * or story controller fails the active request at once with a fixed text. Otherwise the package
 * answers later through a completion, and the request is looked up again at that point, since it
 * may have ended meanwhile. Update has to run regularly: it pumps the package, then runs the work
 * queued in m_main under m_mainMutex.
 */
#include "lib/ovsociallib/src/adapters/kakao/KakaoOVSocialLib.h"

#include <json/value.h>

#include <memory>
#include <utility>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

namespace {

// Built on the first call, so it can be used while other static objects are still being
// constructed.
KakaoSettings& Program() {
    static KakaoSettings settings;
    return settings;
}

std::string Description(const platform::KakaoError* error) {
    return error != nullptr ? error->localizedDescription : std::string();
}

}  // namespace

// Reaches only the adapters made afterwards: the wrapper's default constructor copies these
// settings, so an existing one keeps its own.
void SetKakaoSettings(KakaoSettings settings) {
    Program() = std::move(settings);
}
const KakaoSettings& ProgramKakaoSettings() {
    return Program();
}

KakaoOVSocialLib::KakaoOVSocialLib(const std::string& clientId, const std::string& clientSecret,
                                   KakaoSettings settings, std::function<ClientSNSInterface*()> client)
    : m_settings(std::move(settings)),
      m_client(std::move(client)),
      m_redirectUri("kakao" + clientId + "://exec") {
    m_download = DownloaderOr(m_settings.download, m_settings.downloadLimits, m_settings.caFile);
    platform::KakaoPackageSettings package;
    package.serverUrl = m_settings.serverUrl;
    package.caFile = m_settings.caFile;
    package.keyStorePath = m_settings.keyStorePath;
    package.presenter = m_settings.presenter;
    package.storyController = m_settings.storyController;
    package.openUrl = m_settings.openUrl;
    // Without an opener of the program's own, the address is queued rather than handled on the
    // spot, so HandleOpenURL is not entered from inside the package call that opened it.
    if (!package.openUrl)
        package.openUrl = [this](const std::string& url) { PostToMain([this, url] { handleOpenUrl(url); }); };
    m_auth = std::make_unique<platform::KakaoAuth>(clientId, clientSecret, m_redirectUri, "", "",
                                                   std::move(package));
    // Registered once m_auth is set, because the handler reads the tokens through m_auth.
    m_auth->SetAuthenticationDidChange([this] { kakaoAuthenticationDidChange(); });
}

KakaoOVSocialLib::~KakaoOVSocialLib() {
    // reset clears the pointer before it destroys the object, so a change notification sent during
    // the destruction finds m_auth null and returns. The queue and its mutex still exist at this
    // point.
    m_auth.reset();
}

// The pump comes first, so work it queues still runs in the same call. Work queued by the work
// itself waits for the next Update, which keeps one call from looping without end.
void KakaoOVSocialLib::Update() {
    if (m_auth != nullptr) m_auth->Pump();
    std::deque<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(m_mainMutex);
        due.swap(m_main);
    }
    // Run outside the lock: a piece of work may call PostToMain, which would deadlock on the
    // non-recursive mutex if it were still held.
    for (const std::function<void()>& work : due) work();
}

// Work that Update has already taken out of the queue is no longer counted, even while it runs.
std::size_t KakaoOVSocialLib::Pending() const {
    std::lock_guard<std::mutex> lock(m_mainMutex);
    return m_main.size() + (m_auth != nullptr ? m_auth->Pending() : 0);
}

void KakaoOVSocialLib::PostToMain(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(m_mainMutex);
    m_main.push_back(std::move(work));
}

// Asks for the client at each call and keeps no pointer, so null covers both no client and no
// active request.
SNSRequestState* KakaoOVSocialLib::Active() const {
    ClientSNSInterface* social = m_client();
    return social != nullptr ? social->getCurrentActiveRequestState() : nullptr;
}

// Compares ids instead of holding on to a request pointer. A story post begun by request 7 gets
// null when request 8 is active at the time of the answer, so the late result is dropped and
// request 8 stays untouched.
SNSRequestState* KakaoOVSocialLib::StillActive(int id) const {
    SNSRequestState* active = Active();
    return active != nullptr && active->m_id == id ? active : nullptr;
}

void KakaoOVSocialLib::FailActive(const std::string& text) const {
    if (SNSRequestState* active = Active()) active->fail(text);
}

// Copies both tokens together; the wrapper's getAccessToken answers from this copy, not from the
// package.
void KakaoOVSocialLib::kakaoAuthenticationDidChange() {
    if (m_auth == nullptr) return;
    m_accessToken = m_auth->AccessToken();
    m_refreshToken = m_auth->RefreshToken();
}

bool KakaoOVSocialLib::isAuthenticated() const {
    return m_auth != nullptr && m_auth->Authenticated();
}

// Sets the state alone, so a false result leaves an error without a text.
void KakaoOVSocialLib::authSucceded(bool succeeded) {
    if (SNSRequestState* active = Active())
        active->m_state = succeeded ? SNS_REQUEST_STATE_SUCCESS : SNS_REQUEST_STATE_ERROR;
}

void KakaoOVSocialLib::logoutSucceeded(bool succeeded) {
    authSucceded(succeeded);
}

// Success needs both a null error and an authenticated package. With a null error but no
// authentication the request fails with the bare prefix, as Description gives an empty text.
void KakaoOVSocialLib::login() {
    if (m_auth == nullptr) return FailActive(kakao::kErrorNoAuth);
    m_auth->Authenticate([this](const platform::KakaoError* error) {
        const bool failed = error != nullptr;
        const std::string description = Description(error);
        // Inside the package's pump, on the main thread.
        if (!failed && isAuthenticated()) return authSucceded(true);
        SNSRequestState* active = Active();
        if (active == nullptr) return;
        vonder_log("Kakao login failed: %s\n", description.c_str());
        active->fail(std::string(kakao::kErrorPrefix) + description);
    });
}

// An error outranks the success flag; only without one does the flag decide the state.
void KakaoOVSocialLib::logout() {
    if (m_auth == nullptr) return FailActive(kakao::kErrorNoAuth);
    platform::KakaoLocalUser* user = m_auth->LocalUser();
    if (user == nullptr) return FailActive(kakao::kErrorNoLocalUser);
    user->Logout([this](bool success, const platform::KakaoError* error) {
        if (error != nullptr) {
            if (SNSRequestState* active = Active())
                active->fail(std::string(kakao::kErrorPrefix) + error->localizedDescription);
            return;
        }
        logoutSucceeded(success);
    });
}

bool KakaoOVSocialLib::handleOpenUrl(const std::string& url) {
    return m_auth != nullptr && m_auth->HandleOpenURL(url);
}

// The package's error is not read here: a failed load arrives as a null reply, which ReadLocalUser
// turns into a failure without a text. The tree is copied because the queued work reads it after
// this completion has returned, and the copy is shared because std::function needs a copyable
// target.
void KakaoOVSocialLib::LoadLocalUser(kakao::UserLoad load) {
    if (m_auth == nullptr) return FailActive(kakao::kErrorNoAuth);
    platform::KakaoLocalUser* user = m_auth->LocalUser();
    if (user == nullptr) return FailActive(kakao::kErrorNoLocalUser);
    user->LoadLocalUser([this, load](const Json::Value* reply, const platform::KakaoError*) {
        // On the package's thread: the reply goes to the main thread before
        // anything reads or writes a request.
        std::shared_ptr<const Json::Value> kept =
            reply != nullptr ? std::make_shared<const Json::Value>(*reply) : nullptr;
        // The active request is looked up when the work runs, not when it is queued. Any picture
        // is downloaded there too, within Update.
        PostToMain([this, load, kept] {
            if (SNSRequestState* active = Active())
                kakao::ReadLocalUser(kept.get(), load, *active, m_download);
        });
    });
}

void KakaoOVSocialLib::loadUserId() {
    LoadLocalUser(kakao::UserLoad::kId);
}
void KakaoOVSocialLib::loadUserName() {
    LoadLocalUser(kakao::UserLoad::kName);
}
void KakaoOVSocialLib::loadUserAvatar() {
    LoadLocalUser(kakao::UserLoad::kAvatar);
}
void KakaoOVSocialLib::loadUserData() {
    LoadLocalUser(kakao::UserLoad::kData);
}

// A package error fails the request without a text, while a missing reply without an error goes on
// to ReadFriends, which fails it with kErrorFriendsInfo.
void KakaoOVSocialLib::LoadFriends(kakao::FriendsLoad load, int friendsType, const std::string& ids) {
    if (m_auth == nullptr) return FailActive(kakao::kErrorNoAuth);
    platform::KakaoLocalUser* user = m_auth->LocalUser();
    if (user == nullptr) return FailActive(kakao::kErrorNoLocalUser);
    user->LoadFriends(
        [this, load, friendsType, ids](const Json::Value* reply, const platform::KakaoError* error) {
            SNSRequestState* active = Active();
            if (active == nullptr) return;
            if (error != nullptr) return kakao::FailWithoutText(*active);
            if (load != kakao::FriendsLoad::kData && reply != nullptr)
                vonder_log("Kakao friends: %s\n", reply->toStyledString().c_str());
            kakao::ReadFriends(reply, load, friendsType, ids, *active, m_download);
        });
}

void KakaoOVSocialLib::loadFriends(int friendsType) {
    LoadFriends(kakao::FriendsLoad::kByType, friendsType, "");
}
// The type 0 is a filler: with kWithIds both friend lists are searched and only the ids select.
void KakaoOVSocialLib::loadFriendsWithIds(const std::string& ids) {
    LoadFriends(kakao::FriendsLoad::kWithIds, 0, ids);
}
void KakaoOVSocialLib::loadFriendsData(int friendsType) {
    LoadFriends(kakao::FriendsLoad::kData, friendsType, "");
}

Json::Value KakaoOVSocialLib::StoryMetaInfo() {
    Json::Value meta(Json::arrayValue);
    for (const auto& [os, url] :
         {std::pair<const char*, const char*>{"android", "custum_var=1"}, {"ios", "custum_var=2"}}) {
        Json::Value entry(Json::objectValue);
        entry["os"] = os;
        entry["executeurl"] = url;
        meta.append(entry);
    }
    return meta;
}

// The controller is tested before the download, so no picture is fetched for a view that can't be
// shown. The download has to fill the stream before it returns, as its size is read right after.
void KakaoOVSocialLib::doStoryPost(const std::string& pictureUrl) {
    SNSRequestState* started = Active();
    if (started == nullptr) return;
    platform::KakaoStoryController* story = m_auth != nullptr ? m_auth->StoryController() : nullptr;
    if (story == nullptr) return started->fail(kakao::kErrorNoStoryController);
    CDynamicMemoryStream picture;
    m_download(picture, pictureUrl);
    // An empty download becomes an empty image, without building a string from the buffer of an
    // empty stream.
    const std::string image =
        picture.getSize() == 0
            ? std::string()
            : std::string(reinterpret_cast<const char*>(picture.getBuffer()), picture.getSize());
    // The view calls back more than once: only its first call counts.
    auto marker = std::make_shared<std::string>("firstCall");
    const int id = started->m_id;
    // The marker is shared, so every copy of the callback sees it cleared. The first call uses it
    // up even if the request is no longer active; a later call can't change the outcome.
    story->ShowStoryView(image, StoryMetaInfo(),
                         [this, marker, id](bool success, const platform::KakaoError* error) {
                             if (*marker != "firstCall") return;
                             marker->clear();
                             SNSRequestState* request = StillActive(id);
                             if (request == nullptr) return;
                             if (success) {
                                 request->m_state = SNS_REQUEST_STATE_SUCCESS;
                                 return;
                             }
                             if (error != nullptr) return request->fail(error->localizedDescription);
                             kakao::FailWithoutText(*request);
                         });
}

// Nothing is checked until the queued work runs, so the request concerned is the one active then.
// The texts are captured by value because the caller's strings may be gone by that time.
void KakaoOVSocialLib::sendGameRequestToFriends(const std::string& receiver, const std::string& message) {
    PostToMain([this, receiver, message] {
        SNSRequestState* started = Active();
        if (started == nullptr) return;
        platform::KakaoLocalUser* user = m_auth != nullptr ? m_auth->LocalUser() : nullptr;
        if (user == nullptr) return started->fail(kakao::kErrorNoLocalUser);
        if (receiver.empty()) return started->fail(kakao::kErrorNoReceiver);
        // Only the id goes into the completion; StillActive finds the request again by it.
        const int id = started->m_id;
        user->SendLinkMessage({receiver, message, ""},
                              [this, id](bool success, const platform::KakaoError* error) {
                                  SNSRequestState* request = StillActive(id);
                                  if (request == nullptr) return;
                                  if (success) {
                                      request->m_state = SNS_REQUEST_STATE_SUCCESS;
                                      return;
                                  }
                                  // Description accepts a null error, so a failure without one
                                  // still gets the fixed part of the text.
                                  request->fail("Request failed with " + Description(error));
                              });
    });
}

}  // namespace sociallib
