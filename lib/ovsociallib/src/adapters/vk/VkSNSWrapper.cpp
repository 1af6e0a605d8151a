#include "lib/ovsociallib/src/adapters/vk/VkSNSWrapper.h"

#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/vk/VKWebComponent.h"
#include "lib/ovsociallib/src/adapters/vk/VKiOSOVSocialLib.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

namespace {

std::string Joined(const std::vector<std::string>& ids) {
    std::string joined;
    for (std::size_t i = 0; i < ids.size(); ++i) joined += (i == 0 ? "" : ",") + ids[i];
    return joined;
}

// The count, then each parameter's tag before its value; both are read and not checked.
std::vector<std::string> NextList(SNSRequestState& request) {
    request.getParamType();
    return request.getStringArrayParam();
}

std::string NextString(SNSRequestState& request) {
    request.getParamType();
    return request.getStringParam();
}

int NextInt(SNSRequestState& request) {
    request.getParamType();
    return request.getIntParam();
}

}  // namespace

VkSNSWrapper::VkSNSWrapper() : VkSNSWrapper(ProgramVKSettings()) {}

VkSNSWrapper::VkSNSWrapper(VKSettings settings)
    : m_glue(std::make_unique<VKOVSocialLib>(std::move(settings), [this] { return client(); })) {}

VkSNSWrapper::~VkSNSWrapper() = default;

bool VkSNSWrapper::Guard(SNSRequestState& request) {
    if (isLoggedIn()) return true;
    userNotLoggedInError(request);
    return false;
}

void VkSNSWrapper::init(SNSRequestState& request) {
    m_glue->CreateComponents();
    m_glue->CreatePlatform();
    if (client() != nullptr) client()->setSNSInitialized(CLIENT_SNS_VK);
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void VkSNSWrapper::getUid(SNSRequestState& request) {
    vonder_log("VkSNSWrapper::getUid\n");
    if (!Guard(request)) return;
    request.m_responseType = SNS_RESPONSE_STRING;
    request.m_resultString = m_glue->UserId();
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void VkSNSWrapper::getFriends(SNSRequestState& request) {
    vonder_log("VkSNSWrapper::getFriends\n");
    if (!Guard(request)) return;
    request.getParamCount();
    const int friendsType = NextInt(request);
    NextList(request);  // read, not used
    request.m_resultInt = friendsType;
    if (friendsType < 0 || friendsType > 2) {
        vonder_log("VkSNSWrapper::getFriends() friendsType Error\n");
        request.m_resultString = "VKOVSocialLib::OnRequestFailure\n Reason:friendsType parameter is wrong";
        request.m_state = SNS_REQUEST_STATE_ERROR;
        return;
    }
    m_glue->HandleEventgetFriends(friendsType, true);
}

void VkSNSWrapper::getFriendsData(SNSRequestState& request) {
    vonder_log("VkSNSWrapper::getFriendsData\n");
    if (Guard(request)) m_glue->HandleEventGetData(request.m_resultInt, request.m_flag);
}

void VkSNSWrapper::getUserData(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const std::string ids = Joined(NextList(request));
    m_glue->HandleEventGetUserNames(FUNCTION_VK_GET_USER_DATA, ids.c_str(), request.m_flag);
}

void VkSNSWrapper::getUserNames(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const std::string ids = Joined(NextList(request));
    m_glue->HandleEventGetName(FUNCTION_VK_GET_USER_NAMES, ids.c_str());
}

void VkSNSWrapper::getName(SNSRequestState& request) {
    vonder_log("VkSNSWrapper::getName\n");
    if (Guard(request)) m_glue->HandleEventGetName(FUNCTION_VK_GET_NAME, m_glue->UserId().c_str());
}

void VkSNSWrapper::getCountry(SNSRequestState& request) {
    vonder_log("VkSNSWrapper::getCountry\n");
    // No answer of VK finishes a country request.
    requestNotSupported(request);
}

void VkSNSWrapper::getAvatar(SNSRequestState& request) {
    vonder_log("VkSNSWrapper::getAvatar\n");
    if (Guard(request)) m_glue->HandleEventGetAvatar(m_glue->UserId().c_str(), request.m_resultInt);
}

void VkSNSWrapper::getAppId(SNSRequestState& request) {
    request.m_responseType = SNS_RESPONSE_STRING;
    request.m_resultString = m_glue->AppId();
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void VkSNSWrapper::postMessageToWallWithoutDialog(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const std::string message = NextString(request);
    const std::string link = NextString(request);
    NextString(request);  // name
    const std::string picture = NextString(request);
    m_glue->HandleEventPostToWall(m_glue->UserId().c_str(), message.c_str(), picture.c_str(), link.c_str());
}

void VkSNSWrapper::postMessageToFriendsWallWithoutDialog(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const std::string friendId = NextString(request);
    const std::string message = NextString(request);
    const std::string link = NextString(request);
    NextString(request);  // name
    const std::string picture = NextString(request);
    m_glue->HandleEventPostToWall(friendId.c_str(), message.c_str(), picture.c_str(), link.c_str());
}

void VkSNSWrapper::uploadPhoto(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    const std::string picture = NextString(request);
    const std::string userId = NextString(request);
    m_glue->HandleEventUploadPhoto(picture.c_str(), userId.c_str());
}

void VkSNSWrapper::login(SNSRequestState&) {
    vonder_log("VkSNSWrapper::login()\n");
    m_glue->ShowLoginOnMainThread();
}

void VkSNSWrapper::logout(SNSRequestState&) {
    m_glue->HandleEventLogout();
    clearVKLogin(*m_glue);
}

bool VkSNSWrapper::isLoggedIn() {
    return m_glue->IsLoggedIn();
}

void VkSNSWrapper::update() {
    m_glue->Update();
}

std::string VkSNSWrapper::getAccessToken() {
    return m_glue->AccessToken();
}

}  // namespace sociallib
