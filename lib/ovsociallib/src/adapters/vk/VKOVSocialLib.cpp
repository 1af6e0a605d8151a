/*
 * Connects the social client's request queue with the VK components. The HandleEvent methods pass
 * a request to the login, user or friend component, which must have been made by CreateComponents
 * first; a missing one fails the request. Outcomes come back through OnRequestSuccess,
 * OnRequestFailure, OnNetworkError and OnRequestTimeout, which write them into the client's active
 * request, found afresh through ActiveRequest. Update drives what no answer triggers: time-outs,
 * opening the login screen and the screen's own update.
 */
#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"

#include <chrono>
#include <utility>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/SNSTypes.h"
#include "lib/ovsociallib/src/adapters/vk/VKLogin.h"
#include "lib/ovsociallib/src/adapters/vk/VKUser.h"
#include "lib/ovsociallib/src/adapters/vk/VKUserFriend.h"
#include "lib/ovsociallib/src/adapters/vk/VKiOSOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/vk/VkScreen.h"
#include "lib/ovsociallib/src/ovlive/OVWTManager.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

namespace {

// Made at first use, so a setter may run during static initialization, and never destroyed, so it
// can still be read while the process exits.
VKSettings& TheProgramSettings() {
    static VKSettings* settings = new VKSettings();  // lives for the whole process
    return *settings;
}

const char* Text(const char* text) {
    return text == nullptr ? "" : text;
}

}  // namespace

// Replaces the whole settings, the app id included: an id given to SetVKAppId earlier is lost
// unless the new settings carry it.
void SetVKSettings(VKSettings settings) {
    TheProgramSettings() = std::move(settings);
}

void SetVKAppId(const std::string& appId) {
    TheProgramSettings().appId = appId;
}

const VKSettings& ProgramVKSettings() {
    return TheProgramSettings();
}

// The app id is read from m_settings because the parameter has already been moved from. Members
// initialize in declaration order, so the class must declare m_settings before m_appId.
VKOVSocialLib::VKOVSocialLib(VKSettings settings, std::function<ClientSNSInterface*()> client)
    : m_settings(std::move(settings)), m_client(std::move(client)), m_appId(m_settings.appId) {}

// The screen and the components were built with a reference to this object. Resetting them in the
// body destroys them while the settings and the client callback still exist, whatever the member
// order, and the screen goes before the components.
VKOVSocialLib::~VKOVSocialLib() {
    m_platform.reset();
    m_pVKUserFriend.reset();
    m_pVKUser.reset();
    m_pVKLogin.reset();
}

// Fills in what is missing and keeps existing components, so a repeated call does not drop their
// state. CreatePlatform, by contrast, replaces its object on each call, and pointers to the old
// one do not survive it.
void VKOVSocialLib::CreateComponents() {
    if (m_pVKLogin == nullptr) m_pVKLogin = std::make_unique<VKLogin>(*this);
    if (m_pVKUser == nullptr) m_pVKUser = std::make_unique<VKUser>(*this);
    if (m_pVKUserFriend == nullptr) m_pVKUserFriend = std::make_unique<VKUserFriend>(*this);
}

void VKOVSocialLib::CreatePlatform() {
    m_platform.reset();  // the old screen goes first: the new one reads the stored login afresh
    m_platform = std::make_unique<VKiOSOVSocialLib>(*this);
}

std::int64_t VKOVSocialLib::NowMs() const {
    if (m_settings.nowMs) return m_settings.nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

ClientSNSInterface* VKOVSocialLib::Client() const {
    return m_client ? m_client() : nullptr;
}

// Null when there is no client, no manager, or a manager of another type (dynamic_cast); Update
// checks for it.
OVWTManager* VKOVSocialLib::Manager() const {
    const ClientSNSInterface* client = Client();
    // The web request manager is the one the client's queue waits for.
    return client == nullptr ? nullptr : dynamic_cast<OVWTManager*>(client->requestManager());
}

// An active request of another network counts as none, so a late VK answer cannot end, say, a
// Twitter request that has become active meanwhile.
SNSRequestState* VKOVSocialLib::ActiveRequest() const {
    ClientSNSInterface* client = Client();
    SNSRequestState* active = client == nullptr ? nullptr : client->getCurrentActiveRequestState();
    return active != nullptr && active->m_snsType == CLIENT_SNS_VK ? active : nullptr;
}

void VKOVSocialLib::Download(CDynamicMemoryStream& stream, const std::string& url) const {
    if (m_settings.download) {
        // Emptied first so that bytes of an earlier download do not stay in front of the new ones.
        // downloadLimits is not passed to a custom downloader.
        stream = CDynamicMemoryStream();
        m_settings.download(stream, url);
        return;
    }
    downloadUrlToStream(stream, url, m_settings.downloadLimits);
}

void VKOVSocialLib::Update() {
    if (m_pVKLogin != nullptr) m_pVKLogin->Update();
    // An id of -1 means that nothing timed out. The manager also records which network asked, so
    // time-outs of other networks are skipped here.
    const OVWTManager* manager = Manager();
    if (manager != nullptr && manager->GetTimedOutFunctionId() != -1 &&
        manager->GetRequesterSns() == CLIENT_SNS_VK)
        OnRequestTimeout(manager->GetTimedOutFunctionId());
    // The flag is cleared before the call: the screen opens once per request, and a new request
    // made while it opens is kept for the next Update.
    if (std::exchange(m_showLogin, false)) showVKLoginScreen(*this);
    if (m_platform != nullptr && m_platform->Controller() != nullptr) m_platform->Controller()->Update();
}

// Fails the active VK request and returns 0, so a handler can return the result directly. The -1
// stands in for a function id and ends up in the log alone.
int VKOVSocialLib::MissingComponent(const char* what) {
    OnRequestFailure(-1, what);
    return 0;
}

int VKOVSocialLib::HandleEventLogin() {
    if (m_pVKLogin == nullptr) return MissingComponent("m_pVKLogin NULL");
    return m_pVKLogin->SendLogin();
}

int VKOVSocialLib::HandleEventLogout() {
    if (m_pVKLogin == nullptr) return MissingComponent("m_pVKLogin NULL");
    return m_pVKLogin->SendLogout();
}

int VKOVSocialLib::HandleEventgetFriends(int friendsType, bool withPictures) {
    vonder_log("VKOVSocialLib::HandleEventgetFriends\n");
    // Checked before the component, so a wrong type is reported as such even when the component is
    // missing. After it the default case below can be reached with 2 only.
    if (friendsType < 0 || friendsType > 2) {
        OnRequestFailure(-1, "friendsType parameter is wrong");
        return 0;
    }
    if (m_pVKUserFriend == nullptr) return MissingComponent("m_pVKUserFriend NULL");
    switch (friendsType) {
        case 0:
            return m_pVKUserFriend->SendGetUserFriendsPlaying(withPictures);
        case 1:
            return m_pVKUserFriend->SendGetUserFriendsNotPlaying(withPictures);
        default:
            return m_pVKUserFriend->sendGetUserFriends(FUNCTION_VK_GET_USER_FRIENDS, withPictures, "", "", "",
                                                       -1, -1, -1, "");
    }
}

int VKOVSocialLib::HandleEventGetData(int, bool withPictures) {
    vonder_log("VKOVSocialLib::HandleEventGetData\n");
    if (m_pVKUserFriend == nullptr) return MissingComponent("m_pVKUserFriend NULL");
    // Uses its own function id, which has no case in OnRequestSuccess: unlike type 2 of
    // HandleEventgetFriends, this request is not finished there.
    return m_pVKUserFriend->sendGetUserFriends(FUNCTION_VK_GET_USER_FRIENDS_DATA, withPictures,
                                               m_userId.c_str(), VKUserFriend::kDataFields, "", -1, -1, -1,
                                               "");
}

int VKOVSocialLib::HandleEventGetName(int functionId, const char* userIds) {
    vonder_log("VKOVSocialLib::HandleEventGetName\n");
    if (m_pVKUser == nullptr) return MissingComponent("m_pVKUser NULL");
    return m_pVKUser->SendGetName(functionId, userIds);
}

int VKOVSocialLib::HandleEventGetUserNames(int, const char* userIds, bool withPictures) {
    vonder_log("VKOVSocialLib::HandleEventGetUserNames\n");
    if (m_pVKUser == nullptr) return MissingComponent("m_pVKUser NULL");
    return m_pVKUser->SendGetData(userIds, VKUser::kDataFields, withPictures);
}

int VKOVSocialLib::HandleEventGetUserAvatar() {
    vonder_log("VKOVSocialLib::HandleEventGetUserAvatar\n");
    return 0;
}

int VKOVSocialLib::HandleEventDownloadUserAvatar() {
    vonder_log("VKOVSocialLib::HandleEventDownloadUserAvatar\n");
    return 0;
}

int VKOVSocialLib::HandleEventPostToWall(const char* ownerId, const char* message, const char* picture,
                                         const char* link) {
    vonder_log("VKOVSocialLib::HandleEventPostToWall\n");
    if (m_pVKUser == nullptr) return MissingComponent("m_pVKUser NULL");
    return m_pVKUser->HandlePostToWall(ownerId, message, picture, link);
}

int VKOVSocialLib::HandleEventGetAvatar(const char* userId, int size) {
    // A null pointer must not reach a %s, hence the two log lines; the component receives ""
    // instead of null.
    if (userId != nullptr) {
        vonder_log("VKOVSocialLib::HandleEventGetAvatar uid = %s pictureSize = %d \n", userId, size);
    } else {
        vonder_log("VKOVSocialLib::HandleEventGetAvatar pictureSize = %d \n", size);
    }
    if (m_pVKUser == nullptr) return MissingComponent("m_pVKUser NULL");
    return m_pVKUser->SendGetUserAvatar(Text(userId), size);
}

int VKOVSocialLib::HandleEventUploadPhoto(const char* pictureUrl, const char* userId) {
    // The picture address can carry a token, so it is masked for the log; the component gets it
    // unchanged. If either argument is null the details are left out, but the upload goes on with
    // "" in its place.
    if (pictureUrl != nullptr && userId != nullptr) {
        vonder_log("VKOVSocialLib::HandleEventUploadPhoto photo = %s uid = %s \n",
                   WithoutTokenValues(pictureUrl).c_str(), userId);
    } else {
        vonder_log("VKOVSocialLib::HandleEventUploadPhoto \n");
    }
    if (m_pVKUser == nullptr) return MissingComponent("m_pVKUser NULL");
    return m_pVKUser->HandleUploadPhoto(Text(pictureUrl), Text(userId));
}

int VKOVSocialLib::HandleEventPhotoUploadAnswer(const char* answer) {
    if (m_pVKUser == nullptr) return MissingComponent("m_pVKUser NULL");
    return m_pVKUser->ProcessPostPhotoToServerJSON(Text(answer));
}

void VKOVSocialLib::OnNetworkError() {
    vonder_log("VKOVSocialLib::OnNetworkError\n");
    if (SNSRequestState* active = ActiveRequest()) active->fail("VKSocialLib::OnNetworkError");
}

void VKOVSocialLib::OnRequestTimeout(int functionId) {
    vonder_log("VKSocialLib::OnRequestTimeout-- func_id: %d\n", functionId);
    SNSRequestState* active = ActiveRequest();
    // Functions 16 and 115 are exempt: their time-out is logged and the active request stays as it
    // is.
    if (active != nullptr && functionId != 16 && functionId != 115)
        active->fail("VKOVSocialLib::OnRequestTimeout\n");
}

void VKOVSocialLib::OnRequestSuccess(int functionId, const char*, int) {
    ClientSNSInterface* client = Client();
    SNSRequestState* active = ActiveRequest();
    // A parser's failure stays: success over it would report a failed request as done.
    if (client == nullptr || active == nullptr || active->m_state == SNS_REQUEST_STATE_ERROR) return;
    const auto finish = [active](const char* line) {
        if (line != nullptr) vonder_log("%s\n", line);
        active->m_state = SNS_REQUEST_STATE_SUCCESS;
    };
    // Cases that finish a request check its type as well. If a login answer arrives while a
    // FRIENDS request is active, isCurrentActiveRequest is false and that request keeps its state.
    switch (functionId) {
        case FUNCTION_VK_LOGIN:
            if (client->isCurrentActiveRequest(CLIENT_SNS_VK, SNS_REQUEST_TYPE_LOGIN)) finish(nullptr);
            break;
        case FUNCTION_VK_LOGOUT:
            if (client->isCurrentActiveRequest(CLIENT_SNS_VK, SNS_REQUEST_TYPE_LOGOUT))
                finish("VVKOVSocialLib::OnRequestSuccess ");
            break;
        case FUNCTION_VK_GET_USER_FRIENDS:
            if (client->isCurrentActiveRequest(CLIENT_SNS_VK, SNS_REQUEST_TYPE_FRIENDS))
                finish("VKSocialLib::OnRequestSuccess: request FUNCTION_VK_GET_USER_FRIENDS finished");
            break;
        case FUNCTION_VK_POST_TO_WALL:
        case FUNCTION_VK_POST_TO_WALL_WITHOUT_PHOTO:
            // Four request types share the two wall functions, so the active request may be any of
            // them. The inner break leaves the loop, the one after it the switch.
            for (const int type :
                 {SNS_REQUEST_TYPE_POST_TO_WALL, SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG,
                  SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL,
                  SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL_WITHOUTDIALOG}) {
                if (client->isCurrentActiveRequest(CLIENT_SNS_VK, type)) {
                    finish(
                        "VKSocialLib::OnRequestSuccess: request FUNCTION_VK_POST_TO_WALL(_WITHOUT_PHOTO) "
                        "finished");
                    break;
                }
            }
            break;
        default:
            // The components wrote the results of their own requests.
            break;
    }
}

// Does not compare functionId with the request's type: whichever VK request is active becomes an
// error, and the state set here makes a later OnRequestSuccess return early. The reason is stored
// and logged as given, so callers mask tokens first, as VKLogin::OnUpdateFailure does.
void VKOVSocialLib::OnRequestFailure(int functionId, const std::string& reason) {
    if (SNSRequestState* active = ActiveRequest()) {
        active->m_resultString = "VKOVSocialLib::OnRequestFailure\n Reason:" + reason;
        active->m_state = SNS_REQUEST_STATE_ERROR;
    }
    vonder_log("VKSocialLib::OnRequestFailure func_in: %d, error_if: %s\n", functionId, reason.c_str());
}

}  // namespace sociallib
