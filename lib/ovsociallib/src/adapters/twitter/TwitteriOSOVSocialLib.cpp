/*
 * Drives the Twitter engine and, as its delegate, turns its callbacks into the state and results
 * of the social client's active request. Steps for the main loop wait in m_mainThread; Update runs
 * them and then pumps the engine, which brings the answers. The constructor queues the automatic
 * login, whose outcome marks the network as initialised whether it succeeded or not. A token check
 * is told apart from other requests only by m_isVerifyTokenRequest, so the flag must be set before
 * the check is sent and cleared as soon as its answer arrives.
 */
#include "lib/ovsociallib/src/adapters/twitter/TwitteriOSOVSocialLib.h"

#include <utility>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/SNSRequestState.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "platform/keystore/SecureItemStore.h"
#include "platform/social/SimNetTransport.h"

namespace sociallib {

namespace {

TwitterSettings& Program() {
    static TwitterSettings settings;
    return settings;
}

struct ConfigTexts {
    std::string apiKey, consumerKey, consumerSecret;
};
// Shared by all platform objects. The constructor reads the consumer key and secret once, so they
// have to be set before INIT makes the object.
ConfigTexts& Config() {
    static ConfigTexts texts;
    return texts;
}

// Ids may arrive as text or as numbers, and both end up as text: 12345 and "12345" give the same
// id. The unsigned branch serves values above the signed 64-bit maximum. Anything else, such as
// null, true or 1.5, gives empty text.
std::string TextOf(const Json::Value& value) {
    if (value.isString()) return value.asString();
    if (value.isInt64()) return std::to_string(value.asInt64());
    if (value.isUInt64()) return std::to_string(value.asUInt64());
    return {};
}

// Json's find may only be used on an object or null, hence the type check. Unlike operator[] on a
// non-const value, it does not add the missing key; the result is null instead.
const Json::Value* Member(const Json::Value& object, const char* key) {
    return object.isObject() ? object.find(key, key + std::char_traits<char>::length(key)) : nullptr;
}

}  // namespace

void SetTwitterSettings(TwitterSettings settings) {
    Program() = std::move(settings);
}

const TwitterSettings& ProgramTwitterSettings() {
    return Program();
}

void twitterSetApiKey(const std::string& key) {
    Config().apiKey = key;
}

void twitterSetConsumerKey(const std::string& key) {
    Config().consumerKey = key;
}

void twitterSetConsumerSecret(const std::string& secret) {
    Config().consumerSecret = secret;
}

const std::string& twitterConsumerKey() {
    return Config().consumerKey;
}

// Empty data, unreadable data and an answer without ids all give an empty list, so the caller
// cannot tell them apart.
std::vector<std::string> ReadTwitterFriendIds(const std::string& data) {
    Json::Value root;
    if (data.empty() || !platform::ParseAnswerJson(data, root)) return {};
    return TwitterFriendIdsOf(root);
}

std::vector<std::string> TwitterFriendIdsOf(const Json::Value& root) {
    std::vector<std::string> ids;
    const Json::Value* list = Member(root, "ids");
    if (list == nullptr || !list->isArray()) return ids;
    // Each element yields one entry, even one that is neither text nor a whole number: [7, "8",
    // null] gives "7", "8" and an empty text.
    for (const Json::Value& id : *list) ids.push_back(TextOf(id));
    return ids;
}

// The result has one entry per user in the same order, which userInfoReceived relies on when it
// takes the first. A missing field, or a user that is not an object, leaves the texts empty.
std::vector<TwitterLocalFriendInfo> ReadTwitterUsers(const std::vector<Json::Value>& users) {
    std::vector<TwitterLocalFriendInfo> read;
    for (const Json::Value& user : users) {
        TwitterLocalFriendInfo info;
        if (const Json::Value* id = Member(user, "id")) info.id = TextOf(*id);
        if (const Json::Value* name = Member(user, "name")) info.name = TextOf(*name);
        if (const Json::Value* image = Member(user, "profile_image_url")) info.imageUrl = TextOf(*image);
        read.push_back(std::move(info));
    }
    return read;
}

TwitteriOSOVSocialLib::TwitteriOSOVSocialLib(TwitterSettings settings,
                                             std::function<ClientSNSInterface*()> client)
    : m_settings(std::move(settings)),
      m_client(std::move(client)),
      m_twitterEngine(std::make_unique<platform::TwitterEngine>(m_settings.server, *this)) {
    m_twitterEngine->setConsumerKey(Config().consumerKey, Config().consumerSecret);
    // The automatic login is queued instead of run here, so it starts at the first Update, when
    // construction is over and the adapter already holds this object.
    m_mainThread.push_back([this] { attemptAutoLogin(); });
}

// The screen was made with a reference to the engine, so it goes first. The engine reports to this
// object, so it goes while the other members still exist.
TwitteriOSOVSocialLib::~TwitteriOSOVSocialLib() {
    m_screen.reset();
    m_twitterEngine.reset();
}

void TwitteriOSOVSocialLib::Update() {
    std::vector<std::function<void()>> work;
    // Steps queued while these run, or by an engine callback during Pump, land in the emptied
    // vector and wait for the next Update. Without the swap, a step that queues another could
    // invalidate the loop's iterators.
    work.swap(m_mainThread);
    for (const std::function<void()>& step : work) step();
    m_twitterEngine->Pump();
}

std::size_t TwitteriOSOVSocialLib::Pending() const {
    return m_mainThread.size() + m_twitterEngine->Pending();
}

// Both the network and the type have to match, so an answer from Twitter cannot finish a request
// that belongs to another network.
bool TwitteriOSOVSocialLib::IsActive(int type) const {
    ClientSNSInterface* client = Client();
    return client != nullptr && client->isCurrentActiveRequest(CLIENT_SNS_TWITTER, type);
}

void TwitteriOSOVSocialLib::FailActive(const std::string& text) const {
    ClientSNSInterface* client = Client();
    SNSRequestState* active = client == nullptr ? nullptr : client->getCurrentActiveRequestState();
    if (active != nullptr) active->fail(text);
}

void TwitteriOSOVSocialLib::SucceedActive(int type) const {
    if (IsActive(type)) Client()->getCurrentActiveRequestState()->m_state = SNS_REQUEST_STATE_SUCCESS;
}

void TwitteriOSOVSocialLib::MarkInitialized() const {
    if (ClientSNSInterface* client = Client()) client->setSNSInitialized(CLIENT_SNS_TWITTER);
}

// A downloader from the settings takes precedence. Otherwise the limits are copied, and the copy
// gets the server's certificate file only when it names none of its own.
void TwitteriOSOVSocialLib::Download(CDynamicMemoryStream& stream, const std::string& url) const {
    if (m_settings.download) return m_settings.download(stream, url);
    DownloadLimits limits = m_settings.downloadLimits;
    if (limits.caFile.empty()) limits.caFile = m_settings.server.caFile;
    downloadUrlToStream(stream, url, limits);
}

void TwitteriOSOVSocialLib::attemptAutoLogin() {
    const char* failure = nullptr;
    if (!vonder_isNetworkAvailable()) {
        failure = "no internet connection";
    } else if (platform::TwitterSignInScreen::controllerToEnterCredentials(*m_twitterEngine, *this,
                                                                           m_settings.presenter) != nullptr) {
        failure = "no token stored user needs to authorize";
    } else if (!m_twitterEngine->isAuthorized() && !m_twitterEngine->isRequestTokenValid()) {
        failure = "authorization/token failed";
    }
    // Without a failure the outcome is still open: requestSucceeded or requestFailed marks the
    // network as initialised once the token check is answered. The failures found here mark it at
    // once, logged out, and touch no request.
    if (failure == nullptr) return verifyToken();
    m_isLoggedIn = false;
    MarkInitialized();
    vonder_log("Twitter iOS SNS: Twitter initialized, auto login failed (%s).\n", failure);
}

// Makes the same checks as attemptAutoLogin, but shows the screen and reports failures to the
// active request. With a screen, the outcome arrives through the authentication callbacks; without
// one, the token at hand is verified.
void TwitteriOSOVSocialLib::login() {
    if (!vonder_isNetworkAvailable()) {
        hide();
        return FailActive("Twitter iOS SNS Error: No internet connection detected!");
    }
    std::unique_ptr<platform::TwitterSignInScreen> screen =
        platform::TwitterSignInScreen::controllerToEnterCredentials(*m_twitterEngine, *this,
                                                                    m_settings.presenter);
    if (screen != nullptr) {
        // The shown flag is set and the screen stored before Appear, so a callback made from
        // inside Appear finds both in place and its hide is not undone afterwards.
        show();
        m_screen = std::move(screen);
        m_screen->Appear();
        return;
    }
    if (!m_twitterEngine->isAuthorized() && !m_twitterEngine->isRequestTokenValid()) {
        m_isLoggedIn = false;
        hide();
        return FailActive("Twitter iOS SNS Error: Authorization or request token failed!");
    }
    verifyToken();
}

void TwitteriOSOVSocialLib::loginOnMainThread() {
    m_mainThread.push_back([this] { login(); });
}

void TwitteriOSOVSocialLib::verifyToken() {
    // Set before the call because the answer carries no other mark of being a token check. An
    // empty identifier means that nothing was sent, so requestFailed is called by hand to do the
    // same cleanup as for a refused token.
    m_isVerifyTokenRequest = true;
    if (m_twitterEngine->checkUserCredentials().empty()) requestFailed("", nullptr);
}

void TwitteriOSOVSocialLib::logout() {
    // The next friends query starts from the first page again, not from where the previous user's
    // list stood.
    m_cursor = kInitialCursor;
    m_twitterEngine->clearAccessToken();
    m_twitterEngine->clearsCookies();
    clearCachedTwitterOAuthData();
    m_isLoggedIn = false;
    SucceedActive(SNS_REQUEST_TYPE_LOGOUT);
}

// The engine answers an empty identifier when nothing was sent. This and the queries below turn
// that into false, on which the adapter fails the request.
bool TwitteriOSOVSocialLib::queryProfile() {
    return !m_twitterEngine->getUserInformationFor(m_twitterEngine->screenName()).empty();
}

bool TwitteriOSOVSocialLib::queryFriendIds() {
    return !m_twitterEngine->getFriendIds(m_twitterEngine->screenName(), m_cursor).empty();
}

bool TwitteriOSOVSocialLib::getUserData(const std::vector<std::string>& ids) {
    return !m_twitterEngine->getUserInformationForIds(ids).empty();
}

bool TwitteriOSOVSocialLib::sendUpdate(const std::string& text) {
    return !m_twitterEngine->sendUpdate(text).empty();
}

void TwitteriOSOVSocialLib::postMessage(const std::string& message, const std::string& link,
                                        const std::string& extra) {
    // Posting nothing would send the link's suffix alone and then report the request a success.
    if (message.empty()) return FailActive("Twitter iOS SNS Error: No message for publish message!");
    std::string text = message;
    // The message "Hi" with the link "L" goes out with a text ending in "App Store: L"; without a
    // link it goes out unchanged. The request is finished later, by statusesReceived.
    if (!link.empty()) text += " #Orvelle. App Store: " + link;
    if (extra.empty() && !sendUpdate(text))
        FailActive("Twitter iOS SNS Error: Request failed, with no error data!");
}

void TwitteriOSOVSocialLib::clearCachedTwitterOAuthData() {
    if (m_settings.keyStorePath.empty()) return;
    const int result =
        platform::SecureItemStore(m_settings.keyStorePath).Delete({kTwitterKeyService, "", kTwitterOAuthKey});
    // An item that was not there counts as removed, so clearing twice, or without ever having
    // signed in, logs nothing.
    if (result != platform::SecureItemStore::kOk && result != platform::SecureItemStore::kItemNotFound)
        vonder_log("Twitter iOS SNS: the key store did not remove the sign-in (%d)\n", result);
}

void TwitteriOSOVSocialLib::show() {
    m_shown = true;
}

void TwitteriOSOVSocialLib::hide() {
    m_shown = false;
}

void TwitteriOSOVSocialLib::requestSucceeded(const std::string& identifier) {
    if (identifier.empty()) return;
    vonder_log("Twitter iOS SNS: requestSuceeded: %s\n", identifier.c_str());
    ClientSNSInterface* client = Client();
    // A confirmed token has two meanings. Before the network is initialised it ends the automatic
    // login, which has no request to finish; afterwards it answers a login request. The
    // initialised state therefore has to be read before MarkInitialized changes it.
    if (m_isVerifyTokenRequest) {
        m_isVerifyTokenRequest = false;
        m_isLoggedIn = true;
        if (client != nullptr && client->isSNSInitialized(CLIENT_SNS_TWITTER)) {
            SucceedActive(SNS_REQUEST_TYPE_LOGIN);
        } else {
            vonder_log("Twitter iOS SNS: Twitter initialized, auto login succeeded.\n");
            MarkInitialized();
        }
    }
    SucceedActive(SNS_REQUEST_TYPE_FRIENDS);
}

void TwitteriOSOVSocialLib::requestFailed(const std::string& identifier,
                                          const platform::TwitterError* error) {
    if (!identifier.empty() && error != nullptr)
        vonder_log("Twitter iOS SNS: requestFailed: %s     error:%s\n", identifier.c_str(),
                   error->localizedDescription.c_str());
    if (m_isVerifyTokenRequest) {
        // Cleared first, so that a later failure of an ordinary request is not taken for a refused
        // token.
        m_isVerifyTokenRequest = false;
        m_twitterEngine->clearAccessToken();
        m_twitterEngine->clearsCookies();
        clearCachedTwitterOAuthData();
        ClientSNSInterface* client = Client();
        if (client != nullptr && client->isSNSInitialized(CLIENT_SNS_TWITTER)) {
            // The token has just been cleared, so the new login does not verify the same one
            // again. It is queued because this method can be running inside login, through
            // verifyToken, and a direct call would nest. The login request stays open meanwhile.
            loginOnMainThread();
        } else {
            m_isLoggedIn = false;
            vonder_log("Twitter iOS SNS: Twitter initialized, auto login failed (verify token failed).\n");
            MarkInitialized();
        }
        return;
    }
    FailActive(error != nullptr ? error->localizedDescription
                                : std::string("Twitter iOS SNS Error: Request failed, with no error data!"));
}

void TwitteriOSOVSocialLib::statusesReceived(const Json::Value&, const std::string&) {
    vonder_log("Twitter iOS SNS: statusReceived\n");
    // At most one of the two calls takes effect, since the active request has a single type.
    SucceedActive(SNS_REQUEST_TYPE_POST_TO_WALL);
    SucceedActive(SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG);
}

void TwitteriOSOVSocialLib::unparsedJsonReceived(const std::string& data, const std::string& identifier) {
    Json::Value root;
    // An answer that cannot be parsed is passed on as null, which friendIdsReceived takes as
    // having no ids.
    const bool read = !data.empty() && platform::ParseAnswerJson(data, root);
    friendIdsReceived(data, read ? &root : nullptr, identifier);
}

void TwitteriOSOVSocialLib::friendIdsReceived(const std::string&, const Json::Value* read,
                                              const std::string& identifier) {
    vonder_log("Twitter iOS SNS: unParsedJsonDataRecieved\n");
    // An answer that comes when no friends request is active is dropped. This check also
    // guarantees that the client and its active request exist for the next line.
    if (!IsActive(SNS_REQUEST_TYPE_FRIENDS)) return;
    SNSRequestState& request = *Client()->getCurrentActiveRequestState();
    request.m_resultList.clear();
    if (!identifier.empty() && read != nullptr) request.m_resultList = TwitterFriendIdsOf(*read);
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void TwitteriOSOVSocialLib::userInfoReceived(const std::vector<Json::Value>* users, const std::string&) {
    vonder_log("Twitter iOS SNS: userInfoReceived\n");
    const char* noData = "Twitter iOS SNS Error: userInfoReceived contained no data!";
    if (users == nullptr) return FailActive(noData);
    const std::vector<TwitterLocalFriendInfo> infos = ReadTwitterUsers(*users);
    for (const TwitterLocalFriendInfo& info : infos)
        vonder_log("uid: %s, name: %s, image_url: %s, friendCount: %d\n", info.id.c_str(), info.name.c_str(),
                   info.imageUrl.c_str(), info.friendCount);
    ClientSNSInterface* client = Client();
    SNSRequestState* request = client == nullptr ? nullptr : client->getCurrentActiveRequestState();
    // The active request may belong to another network by the time the answer arrives; it is then
    // left alone.
    if (request == nullptr || request->m_snsType != CLIENT_SNS_TWITTER) return;
    switch (request->m_requestType) {
        case SNS_REQUEST_TYPE_USER_DATA:
            request->m_userData.clear();
            for (const TwitterLocalFriendInfo& info : infos) {
                // When an id appears twice the first entry stays, and skipping here also avoids
                // downloading a picture that would not be kept.
                if (request->m_userData.count(info.id) != 0) continue;
                const SNSUserData::Fields fields{{SNSUserData::kId, info.id},
                                                 {SNSUserData::kName, info.name},
                                                 {SNSUserData::kPicture, info.imageUrl}};
                // Pictures are fetched only when the request's flag is set, one after another
                // inside this callback, so a long list holds up the Update that delivered it.
                if (request->m_flag) {
                    CDynamicMemoryStream picture;
                    Download(picture, info.imageUrl);
                    request->m_userData.emplace(info.id, SNSUserData(fields, picture));
                } else {
                    request->m_userData.emplace(info.id, SNSUserData(fields));
                }
            }
            break;
        case SNS_REQUEST_TYPE_USER_NAMES:
            request->m_userNames.clear();
            for (const TwitterLocalFriendInfo& info : infos) request->m_userNames.emplace(info.id, info.name);
            break;
        case SNS_REQUEST_TYPE_NAME:
        case SNS_REQUEST_TYPE_UID:
        case SNS_REQUEST_TYPE_AVATAR:
            // The answer names no user: there is no first one to read.
            if (infos.empty()) return request->fail(noData);
            if (request->m_requestType == SNS_REQUEST_TYPE_NAME) request->m_resultString = infos[0].name;
            if (request->m_requestType == SNS_REQUEST_TYPE_UID) request->m_resultString = infos[0].id;
            if (request->m_requestType == SNS_REQUEST_TYPE_AVATAR)
                Download(request->m_resultData, infos[0].imageUrl);
            break;
        default:
            // Returning here skips the success below, so a request of any other type keeps its
            // state.
            return;
    }
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

void TwitteriOSOVSocialLib::storeCachedOAuthData(const std::string& data, const std::string&) {
    if (m_settings.keyStorePath.empty()) return;
    const platform::SecureItemStore store(m_settings.keyStorePath);
    platform::SecureItem item;
    item.label = "Twitter sign-in";
    item.data = data;
    const platform::SecureItemKey key{kTwitterKeyService, "", kTwitterOAuthKey};
    // Update replaces an earlier sign-in and Add is tried only when there is none, so a repeated
    // sign-in does not need a removal first.
    int result = store.Update(key, item);
    if (result == platform::SecureItemStore::kItemNotFound) result = store.Add(key, item);
    if (result != platform::SecureItemStore::kOk)
        vonder_log("Twitter iOS SNS: the key store did not keep the sign-in (%d)\n", result);
}

std::string TwitteriOSOVSocialLib::cachedOAuthData(const std::string&) {
    platform::SecureItem item;
    // No key store path, no stored item and a failed read all give empty text, which is how the
    // engine sees that nothing is cached.
    if (m_settings.keyStorePath.empty() ||
        platform::SecureItemStore(m_settings.keyStorePath)
                .Find({kTwitterKeyService, "", kTwitterOAuthKey}, item) != platform::SecureItemStore::kOk)
        return {};
    return item.data;
}

void TwitteriOSOVSocialLib::authenticatedWithUsername(const std::string& username) {
    vonder_log("Twitter iOS SNS: Authenticated for %s\n", username.c_str());
    m_isLoggedIn = true;
    hide();
    // Finishes a request only if it is a login. The screen object itself stays in m_screen until
    // another login replaces it or the destructor releases it.
    SucceedActive(SNS_REQUEST_TYPE_LOGIN);
}

void TwitteriOSOVSocialLib::authenticationFailed() {
    m_isLoggedIn = false;
    hide();
    FailActive("Twitter iOS SNS Error: Authentication failed!");
}

// Cancelling ends the active request as a failure with its own text, so it can be told from a
// refused sign-in only by that text.
void TwitteriOSOVSocialLib::authenticationCanceled() {
    vonder_log("Twitter iOS SNS: Authentication canceled\n");
    m_isLoggedIn = false;
    hide();
    FailActive("Twitter iOS SNS Error: Authentication canceled!");
}

}  // namespace sociallib
