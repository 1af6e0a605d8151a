// libFuzzer target: the community client's reply chain. An arbitrary reply
// reaches one of the client's components (through its reply check and hooks,
// into the client's success or failure handling) while a request of the
// community network is active. Whatever the reply, the request ends finished
// (an error with its text) or is left processing for the queue's watchdog,
// and nothing reads or writes out of bounds. Nothing is sent: the manager
// has no address. Input: byte 0 picks the request type, byte 1 the component
// and function id, byte 2 the flags (1: an error reply, 2: configured first,
// 4: the request's flag, 8: the reply as given, without the status head),
// byte 3 the request's integer; the rest is the reply's payload.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/ovlive/OVLiveOVSocialLib.h"
#include "lib/ovsociallib/src/ovlive/OVWTLeaderboard.h"
#include "lib/ovsociallib/src/ovlive/OVWTLogin.h"
#include "lib/ovsociallib/src/ovlive/OVWTManager.h"
#include "lib/ovsociallib/src/ovlive/OVWTMessage.h"
#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"
#include "lib/ovsociallib/src/ovlive/OVWTUser.h"
#include "lib/ovsociallib/src/ovlive/OVWTUserFriend.h"

namespace {

using namespace sociallib;

const int kTypes[] = {SNS_REQUEST_TYPE_INIT,
                      SNS_REQUEST_TYPE_UID,
                      SNS_REQUEST_TYPE_FRIENDS,
                      SNS_REQUEST_TYPE_FRIENDS_DATA,
                      SNS_REQUEST_TYPE_USER_DATA,
                      SNS_REQUEST_TYPE_USER_NAMES,
                      SNS_REQUEST_TYPE_NAME,
                      SNS_REQUEST_TYPE_AVATAR,
                      SNS_REQUEST_TYPE_ADD_FRIEND,
                      SNS_REQUEST_TYPE_LOGIN,
                      SNS_REQUEST_TYPE_LOGOUT,
                      SNS_REQUEST_TYPE_RETREIVE_PASSWORD,
                      SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG,
                      SNS_REQUEST_TYPE_SEND_MESSAGE_TO,
                      SNS_REQUEST_TYPE_GOT_ACHIEVEMENT,
                      SNS_REQUEST_TYPE_GET_LEADERBOARD_ROWS,
                      SNS_REQUEST_TYPE_POST_LEADERBOARD_SCORE,
                      SNS_REQUEST_TYPE_GET_USER_LEADERBOARD_RANK,
                      SNS_REQUEST_TYPE_GET_USER_LEADERBOARD_SCORE,
                      SNS_REQUEST_TYPE_GAME_REQUEST,
                      SNS_REQUEST_TYPE_GET_COUNTRY};

// Each component with the function ids its replies carry.
struct Route {
    int component;
    int functionId;
};
const Route kRoutes[] = {{0, 1},   {1, 11},  {1, 15},  {1, 16}, {1, 17},  {1, 83},  {1, 95},
                         {2, 52},  {2, 53},  {2, 70},  {2, 81}, {2, 85},  {2, 88},  {2, 97},
                         {2, 101}, {2, 115}, {2, 128}, {3, 59}, {3, 61},  {4, 77},  {4, 74},
                         {4, 75},  {5, 0},   {5, 12},  {5, 13}, {5, 110}, {5, 111}, {5, 112}};

OVWTManager& Manager() {
    static OVWTManager manager;
    return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size > (1u << 16)) return 0;
    const int type = kTypes[data[0] % std::size(kTypes)];
    const Route route = kRoutes[data[1] % std::size(kRoutes)];
    const bool errorReply = (data[2] & 1) != 0;
    const std::string payload(reinterpret_cast<const char*>(data + 4), size - 4);

    ClientSNSInterface::Settings settings;
    settings.readFile = [](const char*) { return std::string(R"({"snsConfig":{"iPhone":{"OVLive":{}}}})"); };
    ClientSNSInterface sns(settings);
    CommunityConfig config;
    CommunitySettings community;
    OVLiveOVSocialLib client(OVLiveOVSocialLib::Environment{sns, Manager(), config, community});
    if ((data[2] & 2) != 0) client.OnRequestSuccess(OVWTServerConfig::kFunctionId, std::string());

    auto made = std::make_unique<SNSRequestState>(CLIENT_SNS_OVLIVE, &SNSWrapperBase::noOperation, type,
                                                  SNS_RESPONSE_NONE, SNS_REQUEST_STATE_PROCESSING);
    SNSRequestState& request = *made;
    request.writeParamCount(1);
    if (type == SNS_REQUEST_TYPE_GET_COUNTRY) {
        request.writeStringParam("key");
    } else {
        request.writeStringArrayParam({"user"});
    }
    request.m_flag = (data[2] & 4) != 0;
    request.m_resultInt = static_cast<std::int8_t>(data[3]);
    sns.pushRequest(std::move(made));

    // The reply the manager would hand over, status head first unless asked.
    std::string reply = (data[2] & 8) != 0 ? payload
                                           : "f|" + std::to_string(route.functionId) + "|r|" +
                                                 (errorReply ? "e|" : "s|") + payload;
    OVWTObserver* component = nullptr;
    switch (route.component) {
        case 0:
            client.createServerConfig();
            component = client.getServerConfig();
            break;
        case 1:
            component = &client.LoginComponent();
            break;
        case 2:
            component = &client.UserComponent();
            break;
        case 3:
            component = &client.FriendComponent();
            break;
        case 4:
            component = &client.MessageComponent();
            break;
        default:
            component = &client.LeaderboardComponent();
            break;
    }
    component->OnUpdateResponse(route.functionId, reply, true);
    client.update();

    if (sns.getCurrentActiveRequestState() != &request) __builtin_trap();
    switch (request.m_state) {
        case SNS_REQUEST_STATE_PROCESSING:
        case SNS_REQUEST_STATE_SUCCESS:
            break;
        case SNS_REQUEST_STATE_ERROR:
            // Every failure says why.
            if (request.m_responseType != 1 || request.m_resultString.empty()) __builtin_trap();
            break;
        default:
            __builtin_trap();
    }
    return 0;
}
