/*
 * Turns social requests into calls on the Game Center platform class. A typical handler checks the
 * login, reads its parameters from the request in a fixed order and forwards them; the platform
 * class then finishes the client's active request, often in a later update(). Requests refused
 * here are ended on the spot, and the two view requests succeed as soon as the view has been asked
 * for. The kit and settings for the default constructor sit in one process-wide store, so
 * SetGameKit has to run before a wrapper is built that way.
 */
#include "lib/ovsociallib/src/adapters/gamecenter/GameCenterSNSWrapper.h"

#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/AdapterParams.h"

namespace sociallib {

using adapters::Joined;
using adapters::NextBool;
using adapters::NextInt;
using adapters::NextList;
using adapters::NextString;

namespace {

// Until SetGameKit is called the kit is null, which makes isGameCenterAvailable() false.
struct ProgramKit {
    std::shared_ptr<platform::GameKit> kit;
    GameCenterOVSocialLib::Settings settings;
};

// Built on first use and never deleted, so it can be reached during static initialisation and at
// exit.
ProgramKit& TheProgramKit() {
    static ProgramKit* given = new ProgramKit();  // lives for the whole process
    return *given;
}

}  // namespace

// Replaces kit and settings together. A wrapper built earlier keeps its own kit pointer and its
// own settings.
void SetGameKit(std::shared_ptr<platform::GameKit> kit, GameCenterOVSocialLib::Settings settings) {
    TheProgramKit() = {std::move(kit), std::move(settings)};
}

// A null kit counts as unavailable. Version 4.0 gives false, 5.0 gives true.
bool isGameCenterAvailable(const platform::GameKit* kit) {
    return kit != nullptr && kit->SystemVersionNumber() >= 4.1;
}

bool isGameCenterAvailable() {
    return isGameCenterAvailable(TheProgramKit().kit.get());
}

// Falls back to a kit with default settings when none was given, because the other constructor
// dereferences the kit.
GameCenterSNSWrapper::GameCenterSNSWrapper()
    : GameCenterSNSWrapper(TheProgramKit().kit != nullptr
                               ? TheProgramKit().kit
                               : std::make_shared<platform::GameKit>(platform::GameKitSettings()),
                           TheProgramKit().settings) {}

// `kit` must not be null. m_kit has to be set before m_platform, which holds a reference to the
// kit. The lambda captures `this` and asks for the client at the time of an answer, so the wrapper
// must stay at one address while m_platform lives.
GameCenterSNSWrapper::GameCenterSNSWrapper(std::shared_ptr<platform::GameKit> kit,
                                           GameCenterOVSocialLib::Settings settings)
    : m_kit(std::move(kit)),
      m_platform(std::make_unique<GameCenterOVSocialLib>(
          *m_kit, [this] { return client(); }, std::move(settings))) {}

GameCenterSNSWrapper::~GameCenterSNSWrapper() = default;

std::string GameCenterSNSWrapper::JoinPlayers(const std::vector<std::string>& ids) {
    return Joined(ids);
}

// Writes the failure into the request passed in, not into the client's active one. On false the
// request is already finished, so the caller must return without touching the platform class.
bool GameCenterSNSWrapper::Guard(SNSRequestState& request) {
    if (isLoggedIn()) return true;
    request.m_state = SNS_REQUEST_STATE_ERROR;
    request.m_responseType = 1;
    request.m_resultString = kNotAuthenticatedText;
    return false;
}

// Marks the network initialised without waiting for the authentication answer, so initialised does
// not mean logged in.
void GameCenterSNSWrapper::init(SNSRequestState&) {
    m_platform->authenticateLocalPlayer();
    if (client() != nullptr) client()->setSNSInitialized(CLIENT_SNS_GAME_CENTER);
}

void GameCenterSNSWrapper::getUid(SNSRequestState& request) {
    if (Guard(request)) m_platform->gameCenterOVSocialLib_getUid();
}

// Two request types carry a filter parameter; others read nothing and keep 2. A logged-in FRIENDS
// request with filter 1 ends as not supported, while the same request logged out gets the
// not-authenticated error, since Guard comes first.
void GameCenterSNSWrapper::getFriends(SNSRequestState& request) {
    int filter = 2;
    if (request.m_requestType == SNS_REQUEST_TYPE_FRIENDS ||
        request.m_requestType == SNS_REQUEST_TYPE_FRIENDS_DATA) {
        // The count itself is unused, but handlers with parameters call this ahead of their first
        // Next call.
        request.getParamCount();
        filter = NextInt(request);
    }
    if (!Guard(request)) return;
    if (filter != 2) return snsNotSupportedError(request);
    m_platform->gameCenterOVSocialLib_getFriends();
}

void GameCenterSNSWrapper::getFriendsData(SNSRequestState& request) {
    getFriends(request);
}

// Has no login check, unlike getFriends: the ids are passed on in either state.
void GameCenterSNSWrapper::getUserData(SNSRequestState& request) {
    request.getParamCount();
    m_platform->gameCenterOVSocialLib_getUserData(NextList(request));
}

void GameCenterSNSWrapper::getUserNames(SNSRequestState& request) {
    getUserData(request);
}

void GameCenterSNSWrapper::getName(SNSRequestState& request) {
    if (Guard(request)) m_platform->gameCenterOVSocialLib_getName();
}

void GameCenterSNSWrapper::getAvatar(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    m_platform->gameCenterOVSocialLib_getAvatar(NextInt(request));
}

void GameCenterSNSWrapper::getUserAvatar(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    if (m_platform->gameCenterOVSocialLib_getUserAvatar(NextString(request))) return;
    // On a false answer the error goes to the request active now, looked up again through the
    // client. The type check keeps this text off a request of another kind.
    ClientSNSInterface* social = client();
    if (social != nullptr &&
        social->isCurrentActiveRequest(CLIENT_SNS_GAME_CENTER, SNS_REQUEST_TYPE_USER_AVATAR)) {
        SNSRequestState* active = social->getCurrentActiveRequestState();
        active->m_resultString = kUserDataFirstText;
        active->m_responseType = 1;
        active->m_state = SNS_REQUEST_STATE_ERROR;
    }
}

void GameCenterSNSWrapper::getAppId(SNSRequestState& request) {
    requestNotSupported(request);
}

void GameCenterSNSWrapper::likeApplication(SNSRequestState& request) {
    requestNotSupported(request);
}

void GameCenterSNSWrapper::postMessageToWall(SNSRequestState& request) {
    requestNotSupported(request);
}

// Takes the same path as init; the outcome reaches the active request through the platform class.
void GameCenterSNSWrapper::login(SNSRequestState&) {
    m_platform->authenticateLocalPlayer();
}

void GameCenterSNSWrapper::logout(SNSRequestState& request) {
    requestNotSupported(request);
}

// Parameters are read as id, players, message, in separate statements because C++ leaves the
// evaluation order of call arguments open. SplitPlayers cuts at commas, so an id must not contain
// one, and an empty joined text gives one empty id rather than none.
void GameCenterSNSWrapper::issueAchievementChallenge(SNSRequestState& request) {
    request.getParamCount();
    const std::string id = NextString(request);
    const std::string players = JoinPlayers(NextList(request));
    const std::string message = NextString(request);
    m_platform->gameCenterOVSocialLib_issueAchievementChallenge(
        id, GameCenterOVSocialLib::SplitPlayers(players), message);
}

void GameCenterSNSWrapper::selectAchievementChallengeablePlayers(SNSRequestState& request) {
    request.getParamCount();
    const std::string id = NextString(request);
    const std::string players = JoinPlayers(NextList(request));
    m_platform->gameCenterOVSocialLib_selectAchievementChallengeablePlayers(
        id, GameCenterOVSocialLib::SplitPlayers(players));
}

void GameCenterSNSWrapper::gotAchievement(SNSRequestState& request) {
    request.getParamCount();
    m_platform->gameCenterOVSocialLib_gotAchievement(NextString(request));
}

// The joined player text is handed over unsplit, as the platform method takes a single string.
void GameCenterSNSWrapper::issueLeaderboardChallenge(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const std::string id = NextString(request);
    const std::string players = JoinPlayers(NextList(request));
    const std::string message = NextString(request);
    m_platform->issueLeaderboardChallengeWithOwnScore(id, players, message);
}

void GameCenterSNSWrapper::selectLeaderboardChallengeablePlayers(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    m_platform->findLeaderboardChallengeablePlayers(NextString(request));
}

void GameCenterSNSWrapper::postLeaderboardScore(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const std::string id = NextString(request);
    const int score = NextInt(request);
    const bool setAsDefault = NextBool(request);
    // The context travels as a signed int; -1 becomes 4294967295 where unsigned has 32 bits.
    const unsigned context = static_cast<unsigned>(NextInt(request));
    m_platform->reportLeaderboardScore(id, score, setAsDefault, context);
}

void GameCenterSNSWrapper::getLeaderboards(SNSRequestState& request) {
    if (Guard(request)) m_platform->loadLeaderboardList();
}

void GameCenterSNSWrapper::getNumberOfMatches(SNSRequestState& request) {
    if (Guard(request)) m_platform->gcEncoding().getNumberOfMatches();
}

bool GameCenterSNSWrapper::isLoggedIn() {
    return m_platform->gameCenterOVSocialLib_isLoggedIn();
}

// Has to be called once a frame: the kit's answers are delivered in here, and requests waiting for
// one stay open without it.
void GameCenterSNSWrapper::update() {
    m_platform->Update();
}

std::string GameCenterSNSWrapper::getAccessToken() {
    return m_platform->accessToken();
}

// Gives the player's access token, so it is empty while no token is set and deserves the same care
// in logs.
std::string GameCenterSNSWrapper::getAppSecret() {
    return getAccessToken();
}

// Success means the view was requested, not that the player saw or closed it; with no view
// controller in the settings nothing appears.
void GameCenterSNSWrapper::showAchievements(SNSRequestState& request) {
    if (!Guard(request)) return;
    m_platform->showAchievements();
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void GameCenterSNSWrapper::incrementAchievement(SNSRequestState& request) {
    if (!isLoggedIn()) return userNotLoggedInError(request);
    request.getParamCount();
    // The id is read before the call so that it is taken ahead of the progress value.
    const std::string id = NextString(request);
    m_platform->gameCenterOVSocialLib_incrementAchievement(id, NextInt(request));
}

void GameCenterSNSWrapper::resetAchievements(SNSRequestState& request) {
    if (!isLoggedIn()) return userNotLoggedInError(request);
    m_platform->gameCenterOVSocialLib_resetAchievements();
}

// Finishes at once like showAchievements, without waiting for the view to be dismissed.
void GameCenterSNSWrapper::showLeaderboardByID(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    m_platform->gameCenterOVSocialLib_showLeaderboardByID(NextString(request));
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

}  // namespace sociallib
