/*
 * Adapts social requests to the Facebook platform class: each method reads its parameters off the
 * request, in a fixed order, and passes them to an entry function of the platform object. The
 * request itself is not passed on; the platform class finds the active one again through the
 * client callback when a reply arrives. Methods that need a session go through Guard first and
 * stop when it answers false, since the request has then failed already. Parameter reads are
 * sequential, so adding, dropping or swapping one shifts every later value.
 */
#include "lib/ovsociallib/src/adapters/facebook/FacebookSNSWrapper.h"

#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/AdapterParams.h"
#include "platform/social/FacebookPackage.h"

namespace sociallib {

using adapters::Joined;
using adapters::NextInt;
using adapters::NextList;
using adapters::NextString;

namespace {

// Holds what SetFacebookPackage was given until a default-made adapter picks it up. Each such
// adapter copies the shared pointer and the settings, so a later change does not reach adapters
// that already exist.
struct ProgramPackage {
    std::shared_ptr<platform::FacebookPackage> package;
    FacebookiOSOVSocialLib::Settings settings;
};

ProgramPackage& TheProgramPackage() {
    // Allocated and never deleted, so no destructor runs at process exit while an adapter might
    // still be going down.
    static ProgramPackage* given = new ProgramPackage();  // lives for the whole process
    return *given;
}

}  // namespace

void SetFacebookPackage(std::shared_ptr<platform::FacebookPackage> package,
                        FacebookiOSOVSocialLib::Settings settings) {
    TheProgramPackage() = {std::move(package), std::move(settings)};
}

// With no package set, each adapter makes its own default one here, so two such adapters share
// nothing. The stored settings are used in either case.
FacebookSNSWrapper::FacebookSNSWrapper()
    : FacebookSNSWrapper(TheProgramPackage().package != nullptr ? TheProgramPackage().package
                                                                : std::make_shared<platform::FacebookPackage>(
                                                                      platform::FacebookPackageSettings()),
                         TheProgramPackage().settings) {}

// The platform object keeps a reference to *m_package, so m_package has to be initialised before
// it and destroyed after it; the order of the members in the class gives both. The package must
// not be null, as it is dereferenced here. The client is asked for through the callback at each
// use, not fixed now.
FacebookSNSWrapper::FacebookSNSWrapper(std::shared_ptr<platform::FacebookPackage> package,
                                       FacebookiOSOVSocialLib::Settings settings)
    : m_package(std::move(package)),
      m_platform(std::make_unique<FacebookiOSOVSocialLib>(
          *m_package, [this] { return client(); }, std::move(settings))) {}

FacebookSNSWrapper::~FacebookSNSWrapper() = default;

// On false the request already carries its error, so a caller must return without touching it or
// calling the platform class.
bool FacebookSNSWrapper::Guard(SNSRequestState& request) {
    if (isLoggedIn()) return true;
    userNotLoggedInError(request);
    return false;
}

FacebookiOSOVSocialLib::PostTexts FacebookSNSWrapper::ReadPost(SNSRequestState& request) {
    request.getParamCount();
    FacebookiOSOVSocialLib::PostTexts post;
    // The order of this list is the order in which the parameters are read, with the description
    // ahead of the action name and the caption last. Reordering it would put texts into the wrong
    // fields without any error.
    for (std::string* text : {&post.message, &post.link, &post.name, &post.picture, &post.description,
                              &post.actionName, &post.caption})
        *text = NextString(request);
    return post;
}

void FacebookSNSWrapper::init(SNSRequestState& request) {
    // Only queues the opening of the session. The request is marked finished below, so the later
    // session report finds no INIT waiting and acts on login and logout requests alone.
    m_platform->facebookInit();
    if (client() != nullptr) client()->setSNSInitialized(CLIENT_SNS_FACEBOOK);
    // Finished at once, before the session has opened.
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void FacebookSNSWrapper::getUid(SNSRequestState& request) {
    // getUid and getName send the same request for the user; getResponse picks "id" or "name" from
    // the reply by the type of the active request.
    if (Guard(request)) m_platform->facebookRequestMe();
}

void FacebookSNSWrapper::getName(SNSRequestState& request) {
    if (Guard(request)) m_platform->facebookRequestMe();
}

void FacebookSNSWrapper::getFriends(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const int filter = NextInt(request);
    const std::string ids = Joined(NextList(request));
    // An empty list means no restriction to certain friends and takes the general friends query;
    // otherwise the joined ids are checked by the platform class before they enter a query.
    if (ids.empty()) {
        m_platform->facebookGetFriends(filter);
    } else {
        m_platform->facebookGetFriendsByIds(ids, filter);
    }
}

void FacebookSNSWrapper::getFriendsData(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const int filter = NextInt(request);
    // Pages count from zero: page 3 of size 50 gives offset 150. The product is taken in unsigned
    // arithmetic, so one that is too large wraps instead of being a signed overflow. Size zero
    // gives offset zero, and the query then carries no limit.
    const int page = NextInt(request);
    const int size = NextInt(request);
    // 32-bit, as the page arithmetic always was.
    const int offset =
        size != 0 ? static_cast<int>(static_cast<unsigned>(page) * static_cast<unsigned>(size)) : 0;
    m_platform->facebookGetFriendsData(filter, offset, size);
}

void FacebookSNSWrapper::hasPermission(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    m_platform->facebookHasPermission(NextString(request));
}

void FacebookSNSWrapper::requestPermissions(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const std::string permissions = NextString(request);
    // Non-zero asks for read permissions, zero for publish permissions; the session has a separate
    // call for each.
    const int read = NextInt(request);
    m_platform->facebookRequestPermissions(permissions, read != 0);
}

void FacebookSNSWrapper::getUserData(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    m_platform->facebookGetUserData(Joined(NextList(request)));
}

void FacebookSNSWrapper::getUserNames(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    m_platform->facebookGetUserNames(Joined(NextList(request)));
}

void FacebookSNSWrapper::getAvatar(SNSRequestState& request) {
    if (Guard(request)) m_platform->facebookGetAvatar();
}

// Needs no login: the answer is the session's app id, or an empty text when there is no session.
void FacebookSNSWrapper::getAppId(SNSRequestState&) {
    m_platform->facebookGetAppId();
}

void FacebookSNSWrapper::likeApplication(SNSRequestState& request) {
    requestNotSupported(request);
}

void FacebookSNSWrapper::likeObject(SNSRequestState& request) {
    request.getParamCount();
    m_platform->facebookLikeObject(NextString(request));
}

void FacebookSNSWrapper::reservedOperation1(SNSRequestState& request) {
    requestNotSupported(request);
}

void FacebookSNSWrapper::postMessageToWall(SNSRequestState& request) {
    if (!Guard(request)) return;
    const FacebookiOSOVSocialLib::PostTexts post = ReadPost(request);
    request.m_dialogShown = true;
    m_platform->facebookPostToWall(post);
}

void FacebookSNSWrapper::postMessageToWallWithoutDialog(SNSRequestState& request) {
    // The parameters are read only once the login check has passed.
    if (Guard(request)) m_platform->facebookPostToWallWithoutDialog(ReadPost(request));
}

void FacebookSNSWrapper::postPhotoToWallWithoutDialog(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const std::string message = NextString(request);
    // The builder carries the photo's bytes in the answer text.
    m_platform->facebookPostPhotoToWall(request.m_resultString, message);
}

void FacebookSNSWrapper::postMessageToFriendsWall(SNSRequestState& request) {
    snsNotSupportedError(request);
}

void FacebookSNSWrapper::postMessageToFriendsWallWithoutDialog(SNSRequestState& request) {
    snsNotSupportedError(request);
}

void FacebookSNSWrapper::postOpenGraphAction(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const std::string space = NextString(request);
    const std::string action = NextString(request);
    // The object's value comes before its key in the parameters, and facebookPostOpenGraphAction
    // takes them in that order too.
    const std::string value = NextString(request);
    const std::string key = NextString(request);
    m_platform->facebookPostOpenGraphAction(space, action, value, key);
}

void FacebookSNSWrapper::sendGameRequestToFriends(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const std::string recipients = Joined(NextList(request));
    const std::string message = NextString(request);
    NextString(request);  // read, not used
    request.m_dialogShown = true;
    m_platform->facebookSendGameRequest(recipients, message);
}

void FacebookSNSWrapper::login(SNSRequestState& request) {
    request.m_dialogShown = true;
    m_platform->facebookLogin();
}

// There is no login check, since logging out without a session counts as success in
// facebookLogout.
void FacebookSNSWrapper::logout(SNSRequestState&) {
    m_platform->facebookLogout();
}

void FacebookSNSWrapper::gotAchievement(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    m_platform->facebookGotAchievement(NextString(request));
}

void FacebookSNSWrapper::getApp(SNSRequestState&) {
    m_platform->facebookGetApp();
}

void FacebookSNSWrapper::getUserScore(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    // An empty user id is passed on as it is; facebookGetUserScore turns it into the current user.
    m_platform->facebookGetUserScore(NextString(request));
}

void FacebookSNSWrapper::getAppScores(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    m_platform->facebookGetAppScores(NextString(request));
}

void FacebookSNSWrapper::updateUserScore(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    m_platform->facebookUpdateUserScore(NextInt(request));
}

void FacebookSNSWrapper::deleteUserScore(SNSRequestState& request) {
    if (Guard(request)) m_platform->facebookDeleteUserScore();
}

void FacebookSNSWrapper::getUserAchievements(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    std::string user = NextString(request);
    // The default has to be set here: facebookGetUserAchievements builds its path straight from
    // the id and has no fallback for an empty one.
    if (user.empty()) user = "me";
    m_platform->facebookGetUserAchievements(user);
}

void FacebookSNSWrapper::resetAchievement(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    m_platform->facebookResetAchievement(NextString(request));
}

bool FacebookSNSWrapper::isLoggedIn() {
    return m_platform->facebookIsLoggedIn();
}

// Queued entry calls do nothing until this runs, so requests stay unfinished if it is not called
// regularly.
void FacebookSNSWrapper::update() {
    m_platform->Update();
}

bool FacebookSNSWrapper::handleOpenURL(const std::string& url) {
    return m_platform->facebookHandleOpenURL(url);
}

std::string FacebookSNSWrapper::getAccessToken() {
    return m_platform->facebookGetAccessToken();
}

// Gives the same text as getAccessToken, empty without a session.
std::string FacebookSNSWrapper::getAppSecret() {
    return getAccessToken();
}

}  // namespace sociallib
