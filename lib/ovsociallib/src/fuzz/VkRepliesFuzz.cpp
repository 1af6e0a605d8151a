// libFuzzer target: the VK components' answer routing, the profile, friends
// and wall photo parsers (the upload address, the upload server's answer,
// the saved photo) and the login screen's redirect-address reader over
// arbitrary text. Byte 0 picks the function id (and the VK
// request kind made active for it), byte 1 the success flag (bit 0), the
// pictures' download (bit 1) and the avatar size or friends type asked (bits 2-3);
// the rest is the answer. The pictures come from a stand-in that fills the
// stream for some addresses. Whatever the answer, the request ends done,
// failed or still processing, and an answer routed with the flag set whose
// root object has an "error" member fails a profile or friends call. An upload
// address is kept exactly when the request is still processing; an upload
// server's answer always ends the request here (with no manager the
// saveWallPhoto it may lead to is refused). A redirect address handed to
// the login screen is loaded exactly when it holds neither "access_token="
// nor "error"; one with a token ends the login done, with that token in the glue.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/SNSRequestState.h"
#include "lib/ovsociallib/src/adapters/vk/VKLogin.h"
#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/vk/VKUser.h"
#include "lib/ovsociallib/src/adapters/vk/VKUserFriend.h"
#include "lib/ovsociallib/src/adapters/vk/VKWebComponent.h"
#include "lib/ovsociallib/src/adapters/vk/VKiOSOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/vk/VkSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/vk/VkScreen.h"
#include "webtools/Log.h"

namespace {

using namespace sociallib;

enum Component { kUser, kLogin, kFriends, kUploadAddress, kUploadAnswer, kRedirect };
struct Row {
    int functionId;
    int type;
    Component component;
};
const Row kRows[] = {
    {FUNCTION_VK_GET_NAME, SNS_REQUEST_TYPE_NAME, kUser},
    {FUNCTION_VK_GET_AVATAR, SNS_REQUEST_TYPE_AVATAR, kUser},
    {FUNCTION_VK_GET_USER_NAMES, SNS_REQUEST_TYPE_USER_NAMES, kUser},
    {FUNCTION_VK_GET_USER_DATA, SNS_REQUEST_TYPE_USER_DATA, kUser},
    {FUNCTION_VK_GET_COUNTRY, SNS_REQUEST_TYPE_GET_COUNTRY, kUser},
    {FUNCTION_VK_LOGIN, SNS_REQUEST_TYPE_LOGIN, kLogin},
    {FUNCTION_VK_LOGOUT, SNS_REQUEST_TYPE_LOGOUT, kLogin},
    {FUNCTION_VK_GET_USER_FRIENDS, SNS_REQUEST_TYPE_FRIENDS, kFriends},
    {FUNCTION_VK_GET_USER_FRIENDS_PLAYING, SNS_REQUEST_TYPE_FRIENDS, kFriends},
    {FUNCTION_VK_GET_USERS_FRIENDS_NOT_PLAYING, SNS_REQUEST_TYPE_FRIENDS, kFriends},
    {FUNCTION_VK_GET_USER_FRIENDS_DATA, SNS_REQUEST_TYPE_FRIENDS_DATA, kFriends},
    {FUNCTION_VK_SAVE_WALL_PHOTO, SNS_REQUEST_TYPE_UPLOAD_PHOTO, kUser},
    // Parsed directly: routed, a kept address would start a real upload.
    {FUNCTION_VK_GET_WALL_UPLOAD_SERVER, SNS_REQUEST_TYPE_UPLOAD_PHOTO, kUploadAddress},
    {FUNCTION_VK_GET_WALL_UPLOAD_SERVER, SNS_REQUEST_TYPE_UPLOAD_PHOTO, kUploadAnswer},
    {FUNCTION_VK_LOGIN, SNS_REQUEST_TYPE_LOGIN, kRedirect},
};

// A social client naming VK, without a request manager: no answer here sends anything.
struct Device {
    Device() {
        ovwebtools::SetLogSink([](int, const std::string&) {});
        ClientSNSInterface::Settings settings;
        settings.readFile = [](const char*) { return std::string(R"({"snsConfig":{"iPhone":{"VK":{}}}})"); };
        settings.makeAdapter = [this](int id) -> std::unique_ptr<SNSWrapperBase> {
            if (id != CLIENT_SNS_VK) return nullptr;
            VKSettings vk;
            vk.serverUrl = "https://127.0.0.1:9";
            vk.download = [](CDynamicMemoryStream& stream, const std::string& url) {
                if (url.size() % 2 == 1) stream.write(url.data(), static_cast<std::uint32_t>(url.size()));
            };
            auto made = std::make_unique<VkSNSWrapper>(vk);
            adapter = made.get();
            return made;
        };
        client = std::make_unique<ClientSNSInterface>(std::move(settings));
        adapter->Glue().CreateComponents();
        adapter->Glue().CreatePlatform();  // no key store: nothing is kept
    }
    VkSNSWrapper* adapter = nullptr;
    std::unique_ptr<ClientSNSInterface> client;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Device* device = new Device();  // lives for the whole run
    if (size < 2) return 0;
    const Row& row = kRows[data[0] % (sizeof kRows / sizeof kRows[0])];
    const bool success = (data[1] & 1) != 0;
    VKOVSocialLib& glue = device->adapter->Glue();
    // Sets the picture flag; with no manager the send is refused and, no request being active, ends nothing.
    glue.User()->SendGetData("1", VKUser::kDataFields, (data[1] & 2) != 0);
    glue.UserFriend()->SendGetUserFriendsPlaying((data[1] & 2) != 0);

    auto made = std::make_unique<SNSRequestState>(CLIENT_SNS_VK, &SNSWrapperBase::noOperation, row.type,
                                                  SNS_RESPONSE_NONE, SNS_REQUEST_STATE_PROCESSING);
    made->m_resultInt = (data[1] >> 2) & 3;
    SNSRequestState& request = *made;
    device->client->pushRequest(std::move(made));
    std::string answer(reinterpret_cast<const char*>(data) + 2, size - 2);
    const bool errorAnswer = IsVKErrorAnswer(answer);
    int kept = -1;
    bool loaded = false;
    if (row.component == kRedirect) {
        glue.SetAccessToken("");
        loaded = glue.Platform()->Controller()->ShouldStartLoad(answer);
    } else if (row.component == kUploadAddress) {
        kept = glue.User()->ProcessUploadServerFromJSON(answer);
    } else if (row.component == kUploadAnswer) {
        glue.HandleEventPhotoUploadAnswer(answer.c_str());
    } else {
        VKWebComponent* const components[] = {glue.User(), glue.Login(), glue.UserFriend()};
        components[row.component]->OnUpdateResponse(row.functionId, answer, success);
    }

    const int state = request.m_state;
    if (kept != -1 && (kept == 1) != (state == SNS_REQUEST_STATE_PROCESSING)) __builtin_trap();
    if (row.component == kUploadAnswer && state != SNS_REQUEST_STATE_ERROR) __builtin_trap();
    if (row.component == kRedirect) {
        const bool token = answer.find("access_token=") != std::string::npos;
        if (loaded != (!token && answer.find("error") == std::string::npos)) __builtin_trap();
        if (loaded != (state == SNS_REQUEST_STATE_PROCESSING)) __builtin_trap();
        if (state == SNS_REQUEST_STATE_SUCCESS && (!token || glue.AccessToken().empty())) __builtin_trap();
    }
    if (state != SNS_REQUEST_STATE_PROCESSING && state != SNS_REQUEST_STATE_SUCCESS &&
        state != SNS_REQUEST_STATE_ERROR)
        __builtin_trap();
    if (row.component <= kFriends && row.component != kLogin && success && errorAnswer &&
        state != SNS_REQUEST_STATE_ERROR)
        __builtin_trap();
    request.m_state = SNS_REQUEST_STATE_ERROR;
    device->client->removeCurrentRequestIfDone();
    if (device->client->queueSize() != 0) __builtin_trap();
    return 0;
}
