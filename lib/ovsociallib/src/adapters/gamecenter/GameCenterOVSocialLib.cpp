/*
 * Turns game-kit answers into results on the social client's requests: sign-in, the access token,
 * photos, friends and player data. Kit answers are mostly copied and handed on through schedule,
 * and Update pumps the kit and then runs the queued work, so requests progress only while Update
 * keeps being called. Sign-in goes from authenticateLocalPlayer to onAuthenticateHandler and on to
 * updateAccessToken, which takes the token from the keychain or asks m_encoding; its reply returns
 * through the two GKEncoding methods. Requests belong to the client and are looked up afresh in
 * each handler, because the active one can change between a call and its answer.
 */
#include "lib/ovsociallib/src/adapters/gamecenter/GameCenterOVSocialLib.h"

#include <stb_image_write.h>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/SNSWrapperBase.h"
#include "platform/keystore/SecureItemStore.h"
#include "webtools/Log.h"

namespace sociallib {

using platform::GameKitError;
using platform::GameKitScore;

namespace {

// Receives the encoder's output, with context being the string that Png passes in. Appending keeps
// the result right however many pieces arrive.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// The photo's pixels as PNG bytes; empty when they cannot be encoded.
std::string Png(const platform::GameKitPhoto& photo) {
    std::string png;
    // The encoder reads width * height * 4 bytes without knowing the buffer's size, so a mismatch
    // has to be refused here. A 2 by 3 photo needs exactly 24 bytes. Widening the width first
    // makes the whole product a size_t calculation instead of an int one.
    if (photo.width < 1 || photo.height < 1 ||
        photo.rgba.size() != static_cast<std::size_t>(photo.width) * photo.height * 4)
        return png;
    // The 4 is the number of channels per pixel, and the last argument is the length of a row in
    // bytes, with no padding between rows. On failure any partial output is cleared, so an empty
    // string is the one sign of failure.
    if (stbi_write_png_to_func(&AppendBytes, &png, photo.width, photo.height, 4, photo.rgba.data(),
                               photo.width * 4) == 0)
        png.clear();
    return png;
}

void Succeed(SNSRequestState* request) {
    if (request != nullptr) request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

}  // namespace

// A null request is ignored, which lets callers pass active() without testing it. With setType
// false, m_responseType keeps its earlier value.
void GameCenterOVSocialLib::Fail(SNSRequestState* request, const std::string& text, bool setType) {
    if (request == nullptr) return;
    request->m_resultString = text;
    if (setType) request->m_responseType = 1;
    request->m_state = SNS_REQUEST_STATE_ERROR;
}

// The text lives in the account field of the item found under the service and key. A missing path,
// a missing item and a failed lookup all give an empty string, so callers treat each of them as
// "nothing stored".
std::string ReadKeychainString(const std::string& storePath, const std::string& service,
                               const std::string& key) {
    if (storePath.empty()) return std::string();
    platform::SecureItem item;
    if (platform::SecureItemStore(storePath).Find({service, "", key}, item) != platform::SecureItemStore::kOk)
        return std::string();
    return item.account;
}

// m_encoding receives this object as its delegate while construction is still going on, which
// works because GCEncoding's constructor only stores the pointer. Its random source is read from
// m_settings, since the settings parameter has been moved from; m_settings therefore has to be
// declared before m_encoding.
GameCenterOVSocialLib::GameCenterOVSocialLib(platform::GameKit& kit,
                                             std::function<ClientSNSInterface*()> client, Settings settings)
    : m_kit(kit),
      m_client(std::move(client)),
      m_settings(std::move(settings)),
      m_encoding(kit, this, m_settings.random) {}

GameCenterOVSocialLib::~GameCenterOVSocialLib() = default;

void GameCenterOVSocialLib::setGameViewControoler(std::shared_ptr<GameViewController> controller) {
    m_settings.gameViewController = std::move(controller);
}

// Pumping comes first, so work queued by the answers it delivers runs in the same call. The queue
// is swapped out before it is run: work that queues more work then adds to a fresh queue, which
// waits for the next Update, and does not disturb the loop.
void GameCenterOVSocialLib::Update() {
    m_kit.Pump();
    std::deque<std::function<void()>> ready;
    ready.swap(m_mainQueue);
    for (std::function<void()>& work : ready) work();
}

SNSRequestState* GameCenterOVSocialLib::active() const {
    ClientSNSInterface* client = m_client ? m_client() : nullptr;
    return client != nullptr ? client->getCurrentActiveRequestState() : nullptr;
}

// Checks the network and the type as well, which active() does not. Handlers test this before they
// write a result, so that a late answer does not land in another request.
bool GameCenterOVSocialLib::isActive(int type) const {
    ClientSNSInterface* client = m_client ? m_client() : nullptr;
    return client != nullptr && client->isCurrentActiveRequest(CLIENT_SNS_GAME_CENTER, type);
}

// Meant for login and logout only: any type other than login is given the logout operation.
std::unique_ptr<SNSRequestState> GameCenterOVSocialLib::newRequest(int type, int state) const {
    const SNSOperation operation =
        type == SNS_REQUEST_TYPE_LOGIN ? &SNSWrapperBase::login : &SNSWrapperBase::logout;
    return std::make_unique<SNSRequestState>(CLIENT_SNS_GAME_CENTER, operation, type, SNS_RESPONSE_NONE,
                                             state);
}

// ---- Authentication --------------------------------------------------------

void GameCenterOVSocialLib::authenticateLocalPlayer() {
    if (m_kit.GetLocalPlayer() == nullptr) {
        // Nothing would ever answer: the request that started this fails.
        SNSRequestState* request = active();
        // The isActive tests come first so that request is looked into only when one of the two
        // types is active.
        if ((isActive(SNS_REQUEST_TYPE_INIT) || isActive(SNS_REQUEST_TYPE_LOGIN)) && !request->isFinished())
            Fail(request, kNoLocalPlayerText);
        return;
    }
    if (systemAtLeast(6.0)) {
        // The handler is not registered again when the player is already signed in. An answer
        // without error is scheduled instead, so the waiting request still gets finished.
        if (m_isLoggedIn) return schedule(Guarded(m_alive, [this] { onAuthenticateHandler(nullptr); }));
        // The kit can call this handler more than once, first with a sign-in view to show and
        // later with the outcome; onAuthenticateChange tells the two apart.
        m_kit.SetAuthenticateHandler(
            Guarded(m_alive, [this](std::shared_ptr<platform::GameKitViewController> controller,
                                    const GameKitError* error) { onAuthenticateChange(controller, error); }));
        return;
    }
    m_kit.AuthenticateWithCompletion(Guarded(m_alive, [this](const GameKitError* error) {
        // Whether the player is signed in is read from the player itself, not concluded from the
        // absence of an error.
        m_isLoggedIn = m_kit.GetLocalPlayer() != nullptr && m_kit.GetLocalPlayer()->authenticated;
        std::optional<GameKitError> held;
        if (error != nullptr) held = *error;
        schedule(Guarded(m_alive, [this, held] { onAuthenticateHandler(held ? &*held : nullptr); }));
    }));
}

void GameCenterOVSocialLib::onAuthenticateChange(
    const std::shared_ptr<platform::GameKitViewController>& controller, const GameKitError* error) {
    // A view without an error means the player still has to sign in. It is kept in m_authVC so
    // that the next answer can take it down, and the request stays open until then.
    if (error == nullptr && controller) {
        m_authVC = controller;
        PresentModalViewController(controller);
        return;
    }
    m_isLoggedIn = m_kit.GetLocalPlayer() != nullptr && m_kit.GetLocalPlayer()->authenticated;
    if (m_authVC) {
        DismissModalViewController(m_authVC);
        m_authVC.reset();
    }
    std::optional<GameKitError> held;
    if (error != nullptr) held = *error;
    schedule(Guarded(m_alive, [this, held] { onAuthenticateHandler(held ? &*held : nullptr); }));
}

// Sorts a sign-in answer into three cases by the active request: start-up still open, no login
// asked for (the player changed outside the game's control), or a login the game is waiting for.
// m_uid holds the last known player and is what a change is measured against.
void GameCenterOVSocialLib::onAuthenticateHandler(const GameKitError* error) {
    ovwebtools::Log(ovwebtools::kLogMinor, "GameCenterOVSocialLib::onAuthenticateHandler!");
    if (error != nullptr) ovwebtools::Log(ovwebtools::kLogMinor, "%s", error->description.c_str());
    ClientSNSInterface* client = m_client ? m_client() : nullptr;
    if (client == nullptr) return;
    SNSRequestState* request = active();
    const platform::GameKit::LocalPlayer* player = m_kit.GetLocalPlayer();
    const std::string playerId = player != nullptr ? player->playerId : std::string();

    // The start-up request ends as a success whether or not a player is signed in. The outcome of
    // the sign-in itself goes into a separate login request placed right behind it.
    if (isActive(SNS_REQUEST_TYPE_INIT) && !request->isFinished()) {
        // The first answer after start-up.
        std::unique_ptr<SNSRequestState> login =
            newRequest(SNS_REQUEST_TYPE_LOGIN, SNS_REQUEST_STATE_INACTIVE);
        if (m_isLoggedIn) {
            m_uid = playerId;
            login->m_state = SNS_REQUEST_STATE_PROCESSING;
            // The login has to be in the client's queue before updateAccessToken runs, because
            // that looks it up through getActiveLoginRequest and does nothing when it finds none.
            client->insertRequestAfterFront(std::move(login));
            loadAchievements();
            updateAccessToken();
        } else {
            m_uid.clear();
            // The kit's own description replaces the general one when there is an error, and the
            // errorMessage stays. With the description "No network", the login's text becomes "No
            // network You weren't previously logged in".
            GameKitError notBefore = GCEncoding::OwnError("You weren't previously logged in");
            if (error != nullptr) notBefore.description = error->description;
            setError(&notBefore, login.get());
            // The error is written before this line because the move leaves login empty.
            client->insertRequestAfterFront(std::move(login));
        }
        request->m_state = SNS_REQUEST_STATE_SUCCESS;
        return;
    }
    if (!isActive(SNS_REQUEST_TYPE_LOGIN)) {
        // The player changed outside a login.
        if (m_isLoggedIn) {
            // The same player reported again is no change, so no second login is added and the
            // achievements are not loaded again.
            if (player == nullptr || (!m_uid.empty() && m_uid == playerId)) return;
            m_uid = playerId;
            // Put at the front as still processing, so that updateAccessToken finds it and
            // finishes it once the token is known.
            client->pushFrontRequest(newRequest(SNS_REQUEST_TYPE_LOGIN, SNS_REQUEST_STATE_PROCESSING));
            loadAchievements();
            updateAccessToken();
            return;
        }
        // An empty m_uid means nobody was known to be signed in, so there is no logout to
        // announce.
        if (m_uid.empty()) return;
        m_uid.clear();
        // The player is already gone, so the logout enters the queue as finished and only tells
        // the game. The cached achievements and the token belonged to that player and are dropped
        // with it.
        client->pushFrontRequest(newRequest(SNS_REQUEST_TYPE_LOGOUT, SNS_REQUEST_STATE_SUCCESS));
        m_achievements.clear();
        m_accessToken.clear();
        return;
    }
    // The game asked for a login.
    if (error != nullptr) setError(error, request);
    if (!m_isLoggedIn) {
        Fail(request, "GameCenterOVSocialLib:onAuthenticateHandler: ERROR: Player wasn't authenticated!");
        return;
    }
    m_uid = playerId;
    loadAchievements();
    updateAccessToken();
}

// Looks for the marker anywhere in the text, whereas GCEncoding::TokenOf wants it at the start.
// "OrvelleMatchSocial = p1_ab" and plain "p1_ab" both give "p1_ab"; a text that ends right after
// the marker is returned whole.
std::string GameCenterOVSocialLib::TokenOfStoredText(const std::string& text) {
    const std::string marker = GCEncoding::kMarker;
    const std::size_t at = text.find(marker);
    if (at != std::string::npos && at + marker.size() < text.size()) return text.substr(at + marker.size());
    return text;
}

// Tries the sources from cheapest to slowest: the token stored in the keychain, then the match
// whose id is stored there, then a search through the player's matches. It needs a login request
// in the client, since that is what it finishes.
void GameCenterOVSocialLib::updateAccessToken() {
    ClientSNSInterface* client = m_client ? m_client() : nullptr;
    SNSRequestState* login =
        client != nullptr ? client->getActiveLoginRequest(CLIENT_SNS_GAME_CENTER) : nullptr;
    if (login == nullptr) return;
    const platform::GameKit::LocalPlayer* player = m_kit.GetLocalPlayer();
    if (player == nullptr || player->playerId.empty()) return Fail(login, "Error: you don't have an uid");
    const std::string& uid = player->playerId;
    const std::string stored =
        ReadKeychainString(m_settings.keyStorePath, m_settings.bundleIdentifier, kMatchDataItem + uid);
    const std::string matchId =
        ReadKeychainString(m_settings.keyStorePath, m_settings.bundleIdentifier, kMatchItem + uid);
    // A stored token finishes the login at once, without loading any match.
    if (!stored.empty()) {
        m_accessToken = TokenOfStoredText(stored);
        return Succeed(login);
    }
    // Matches need 5.0, so on an older system the login succeeds with an empty token.
    if (!systemAtLeast(5.0)) {
        m_accessToken.clear();
        return Succeed(login);
    }
    // From here the login stays open. m_encoding answers later through
    // GKEncodingDidFinishWithResult or GKEncodingDidFailWithError.
    if (!matchId.empty()) return m_encoding.loadMatchWithID(matchId);
    m_encoding.findMatch();
}

void GameCenterOVSocialLib::GKEncodingDidFailWithError(const GameKitError& error) {
    SNSRequestState* request = active();
    if (request == nullptr) return;
    // During start-up the active request is the start-up one, while the token is being fetched for
    // the login queued behind it, so the error is sent there. If no such login exists, request
    // becomes null and setError ignores it.
    if (request->m_requestType == SNS_REQUEST_TYPE_INIT) {
        ClientSNSInterface* client = m_client ? m_client() : nullptr;
        request = client != nullptr ? client->getActiveLoginRequest(CLIENT_SNS_GAME_CENTER) : nullptr;
    }
    m_accessToken.clear();
    setError(&error, request);
}

void GameCenterOVSocialLib::GKEncodingDidFinishWithResult(const GCEncodingResult* result) {
    SNSRequestState* request = active();
    if (request == nullptr) return;
    // The answer itself does not say which operation it belongs to, so the type of the active
    // request decides how it is read. During start-up it is handled as a login and goes to the
    // login request behind the active one.
    int kind = request->m_requestType;
    if (kind == SNS_REQUEST_TYPE_INIT) {
        ClientSNSInterface* client = m_client ? m_client() : nullptr;
        request = client != nullptr ? client->getActiveLoginRequest(CLIENT_SNS_GAME_CENTER) : nullptr;
        kind = SNS_REQUEST_TYPE_LOGIN;
        if (request == nullptr) return;
    }
    if (result == nullptr) Fail(request, "Game Center error: the current request got a nil result.");
    if (kind == SNS_REQUEST_TYPE_NUMBER_OF_MATCHES) {
        // numberMatches is set by getNumberOfMatches alone; a result from a token operation has
        // none and counts as a failure here, whereas a count of 0 is a valid answer.
        if (result != nullptr && result->numberMatches) {
            request->m_resultInt = *result->numberMatches;
            request->m_state = SNS_REQUEST_STATE_SUCCESS;
        } else {
            Fail(request, "Game Center error: the current request got a nil result as number of matches.");
        }
    } else if (kind == SNS_REQUEST_TYPE_LOGIN) {
        request->m_userNames.clear();
        const platform::GameKit::LocalPlayer* player = m_kit.GetLocalPlayer();
        const std::string* token = result != nullptr ? result->Text("matchData") : nullptr;
        // The token is taken only while a player with an id is present, so none is stored for a
        // player who has gone. Without a new token, m_accessToken keeps its value.
        if (player != nullptr && !player->playerId.empty() && token != nullptr) m_accessToken = *token;
        request->m_state = SNS_REQUEST_STATE_SUCCESS;
    }
}

// ---- Identity, photos, friends, players ------------------------------------

void GameCenterOVSocialLib::gameCenterOVSocialLib_getUid() {
    // The type check comes first so that active() is certain to be the request being answered. The
    // answer is set before the call returns, with no kit callback involved.
    if (!isActive(SNS_REQUEST_TYPE_UID)) return;
    const platform::GameKit::LocalPlayer* player = m_kit.GetLocalPlayer();
    SNSRequestState* request = active();
    if (player != nullptr && !player->playerId.empty()) {
        request->m_resultString = player->playerId;
        request->m_state = SNS_REQUEST_STATE_SUCCESS;
    } else {
        request->m_state = SNS_REQUEST_STATE_ERROR;
    }
}

void GameCenterOVSocialLib::gameCenterOVSocialLib_getName() {
    if (!isActive(SNS_REQUEST_TYPE_NAME)) return;
    const platform::GameKit::LocalPlayer* player = m_kit.GetLocalPlayer();
    SNSRequestState* request = active();
    if (player != nullptr && !player->alias.empty()) {
        request->m_resultString = player->alias;
        request->m_state = SNS_REQUEST_STATE_SUCCESS;
    } else {
        request->m_state = SNS_REQUEST_STATE_ERROR;
    }
}

void GameCenterOVSocialLib::gameCenterOVSocialLib_getAvatar(int sizeFlag) {
    if (!systemAtLeast(5.0)) return sendError("getAvatar isn't supported on iOS less than 5.0");
    const platform::GameKit::LocalPlayer* player = m_kit.GetLocalPlayer();
    if (player == nullptr || !player->authenticated) return;
    // A sizeFlag of 0 passes true and anything else passes false, which is also what getUserAvatar
    // passes.
    m_kit.LoadPhoto(player->playerId, sizeFlag == 0,
                    Guarded(m_alive, [this](const platform::GameKitPhoto* photo, const GameKitError* error) {
                        onPhoto(SNS_REQUEST_TYPE_AVATAR, photo, error);
                    }));
}

// The return value tells whether a photo was asked for, not whether one arrived. The player must
// already be in m_otherPlayers, which onGetUserDataLoad fills, so a user's data has to be loaded
// before the avatar.
bool GameCenterOVSocialLib::gameCenterOVSocialLib_getUserAvatar(const std::string& playerId) {
    if (!systemAtLeast(5.0)) {
        sendError("getUserAvatar isn't supported on iOS less than 5.0");
        return false;
    }
    if (playerId.empty() || m_otherPlayers.count(playerId) == 0) return false;
    m_kit.LoadPhoto(playerId, false,
                    Guarded(m_alive, [this](const platform::GameKitPhoto* photo, const GameKitError* error) {
                        onPhoto(SNS_REQUEST_TYPE_USER_AVATAR, photo, error);
                    }));
    return true;
}

// Common end of both avatar calls, with type naming the request the photo was loaded for. Photo
// and error are copied because the encoding runs later, in scheduled work.
void GameCenterOVSocialLib::onPhoto(int type, const platform::GameKitPhoto* photo,
                                    const GameKitError* error) {
    std::optional<platform::GameKitPhoto> heldPhoto;
    std::optional<GameKitError> heldError;
    if (photo != nullptr) heldPhoto = *photo;
    if (error != nullptr) heldError = *error;
    schedule(Guarded(m_alive, [this, type, heldPhoto, heldError] {
        // If the request has changed since the load began, the photo is dropped instead of being
        // written into a request of another type.
        if (!isActive(type)) return;
        SNSRequestState* request = active();
        if (heldError) {
            ovwebtools::Log(ovwebtools::kLogMinor, "GameCenterOVSocialLib: photo: %s",
                            heldError->description.c_str());
            return setError(&*heldError, request);
        }
        // Neither photo nor error would leave the request waiting for ever.
        if (!heldPhoto) return Fail(request, kNoPhotoText);
        const std::string png = Png(*heldPhoto);
        if (png.empty()) return Fail(request, "Game Center error: UIImagePNGRepresentation returns null.");
        request->m_resultData = CDynamicMemoryStream(png.data(), static_cast<std::uint32_t>(png.size()));
        request->m_state = SNS_REQUEST_STATE_SUCCESS;
    }));
}

void GameCenterOVSocialLib::gameCenterOVSocialLib_getFriends() {
    const platform::GameKit::LocalPlayer* player = m_kit.GetLocalPlayer();
    if (player == nullptr || !player->authenticated) return;
    // One load serves both friend requests; onGetFriendsDataLoad looks at the active request to
    // choose the form of the result.
    m_kit.LoadFriendIds(
        Guarded(m_alive, [this](const std::vector<std::string>* ids, const GameKitError* error) {
            std::optional<std::vector<std::string>> heldIds;
            std::optional<GameKitError> heldError;
            if (ids != nullptr) heldIds = *ids;
            if (error != nullptr) heldError = *error;
            schedule(Guarded(m_alive, [this, heldIds, heldError] {
                onGetFriendsDataLoad(heldIds ? &*heldIds : nullptr, heldError ? &*heldError : nullptr);
            }));
        }));
}

// The kit gives only ids, so a friends-data entry uses the id as its name as well. For ids a, b, a
// the plain list keeps all three, while the friends data has one entry each for a and b.
void GameCenterOVSocialLib::onGetFriendsDataLoad(const std::vector<std::string>* ids,
                                                 const GameKitError* error) {
    const bool friends = isActive(SNS_REQUEST_TYPE_FRIENDS);
    if (!friends && !isActive(SNS_REQUEST_TYPE_FRIENDS_DATA)) return;
    SNSRequestState* request = active();
    if (error != nullptr) {
        ovwebtools::Log(ovwebtools::kLogMinor, "GameCenterOVSocialLib: friends: %s",
                        error->description.c_str());
        setError(error, request);
    }
    std::vector<std::string> collected;
    if (ids != nullptr) {
        request->m_resultList.clear();
        request->m_userData.clear();
        for (const std::string& id : *ids) {
            if (friends) {
                collected.push_back(id);
            } else if (request->m_userData.count(id) == 0) {
                request->m_userData.emplace(id, SNSUserData(SNSUserData::Fields{{"name", id}}));
            }
        }
    }
    // Also after an error: the request ends as a success carrying the error text.
    request->m_resultList = collected;
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

// Serves both the user-data and the user-names request. The players are copied here and sorted
// into the right form by onGetUserDataLoad.
void GameCenterOVSocialLib::gameCenterOVSocialLib_getUserData(const std::vector<std::string>& ids) {
    m_kit.LoadPlayers(ids, Guarded(m_alive, [this](const std::vector<platform::GameKitPlayer>* players,
                                                   const GameKitError* error) {
                          std::optional<std::vector<platform::GameKitPlayer>> heldPlayers;
                          std::optional<GameKitError> heldError;
                          if (players != nullptr) heldPlayers = *players;
                          if (error != nullptr) heldError = *error;
                          schedule(Guarded(m_alive, [this, heldPlayers, heldError] {
                              onGetUserDataLoad(heldPlayers ? &*heldPlayers : nullptr,
                                                heldError ? &*heldError : nullptr);
                          }));
                      }));
}

void GameCenterOVSocialLib::onGetUserDataLoad(const std::vector<platform::GameKitPlayer>* players,
                                              const GameKitError* error) {
    const bool data = isActive(SNS_REQUEST_TYPE_USER_DATA);
    if (!data && !isActive(SNS_REQUEST_TYPE_USER_NAMES)) return;
    SNSRequestState* request = active();
    if (error != nullptr) {
        ovwebtools::Log(ovwebtools::kLogMinor, "GameCenterOVSocialLib: players: %s",
                        error->description.c_str());
        setError(error, request);
    }
    if (data) {
        request->m_userData.clear();
        if (players != nullptr)
            for (const platform::GameKitPlayer& player : *players) {
                // A single player without an id or alias fails the whole request, even when the
                // others are complete.
                if (player.playerId.empty() || player.alias.empty())
                    return Fail(request, "Error: A user has a null id or alias");
                // Remembers the player so that getUserAvatar accepts the id later. The first
                // record seen for an id is kept, and later loads do not replace it.
                if (m_otherPlayers.count(player.playerId) == 0)
                    m_otherPlayers.emplace(player.playerId, player);
                request->m_userData.emplace(
                    player.playerId,
                    SNSUserData(SNSUserData::Fields{{"isFriend", player.isFriend ? "true" : "false"},
                                                    {"id", player.playerId},
                                                    {"name", player.alias}}));
            }
    } else {
        request->m_userNames.clear();
        if (players != nullptr)
            for (const platform::GameKitPlayer& player : *players) {
                if (player.playerId.empty() || player.alias.empty()) {
                    // Names gathered before the incomplete player are removed, so a failed request
                    // does not carry a partial list.
                    request->m_userNames.clear();
                    return Fail(request, "Error: no player connected");
                }
                request->m_userNames.emplace(player.playerId, player.alias);
            }
    }
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

// ---- Presentation and errors -----------------------------------------------

void GameCenterOVSocialLib::PresentModalViewController(
    const std::shared_ptr<platform::GameKitViewController>& controller) {
    // The game may have set no controller, or one without a present function; the view is then not
    // shown and the call has no effect.
    if (!m_settings.gameViewController || !m_settings.gameViewController->present || !controller) return;
    m_settings.gameViewController->present(*controller);
}

void GameCenterOVSocialLib::DismissModalViewController(
    const std::shared_ptr<platform::GameKitViewController>& controller) {
    if (!m_settings.gameViewController || !m_settings.gameViewController->dismiss || !controller) return;
    m_settings.gameViewController->dismiss(*controller);
}

void GameCenterOVSocialLib::viewControllerDidFinish(
    const std::shared_ptr<platform::GameKitViewController>& controller) {
    if (controller) DismissModalViewController(controller);
}

// Joins the description and the optional errorMessage into one text. An error made by
// GCEncoding::OwnError for "No match was found or made." reads "The operation couldn't be
// completed. (OVSocialLib_GKEncoding error 300.) No match was found or made." A null error still
// fails the request, with an empty text.
void GameCenterOVSocialLib::setError(const GameKitError* error, SNSRequestState* request) {
    if (request == nullptr) return;
    std::string text = error != nullptr ? error->description : std::string();
    if (error != nullptr && !error->errorMessage.empty()) text += " " + error->errorMessage;
    ovwebtools::Log(ovwebtools::kLogMinor, "GameCenterOVSocialLib: error: %s", text.c_str());
    Fail(request, text);
}

void GameCenterOVSocialLib::sendError(const std::string& message) {
    SNSRequestState* request = active();
    if (request == nullptr) return;
    // Built the same way as the encoder's errors, so the game sees one form of text whichever side
    // refused the call.
    const GameKitError error = GCEncoding::OwnError(message);
    setError(&error, request);
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", "a," gives "a" and "", and an empty input
// gives one empty string, so the result is never an empty list. Names are not trimmed, so a space
// after a comma stays part of the name.
std::vector<std::string> GameCenterOVSocialLib::SplitPlayers(const std::string& joined) {
    std::vector<std::string> players;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = joined.find(',', start);
        players.push_back(
            joined.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return players;
        // May equal the length of the text after a trailing comma; substr accepts that position
        // and returns an empty part.
        start = comma + 1;
    }
}

}  // namespace sociallib
