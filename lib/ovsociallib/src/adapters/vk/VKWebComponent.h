#pragma once
// The base of the VK adapter's web components (login, user): it sends one
// GET at a time through the web request manager, tagged with a VK function
// id, and routes the manager's answer:
//
//   the answer                                   goes to
//   success flag false                           OnUpdateFailure
//   empty                                        the glue's OnNetworkError
//   exactly "606" or "403"                       the active VK request fails ("Request cancelled")
//   JSON whose root object has an "error"        OnUpdateFailure
//   anything else                                OnUpdateSuccess
//
// A request the manager times out is dropped without an answer; the glue
// reports the time-out once (VKOVSocialLib::Update). Addresses are the game's
// server followed by "/vk"; query values are percent-encoded; logs show the
// function id and sizes, never an address's query or an answer's text.
// Main thread only.

#include <string>

#include "lib/ovsociallib/src/ovlive/OVWTManager.h"

namespace sociallib {

class SNSRequestState;
class VKOVSocialLib;

// The integer tag of every VK request, handed back with its answer.
enum VKFunctionId : int {
    FUNCTION_VK_LOGIN = 15,
    FUNCTION_VK_LOGOUT = 17,
    FUNCTION_VK_GET_NAME = 222,
    FUNCTION_VK_GET_COUNTRY = 223,
    FUNCTION_VK_GET_AVATAR = 224,
    FUNCTION_VK_GET_USER_FRIENDS = 225,
    FUNCTION_VK_GET_USER_FRIENDS_PLAYING = 226,
    FUNCTION_VK_GET_USERS_FRIENDS_NOT_PLAYING = 227,
    FUNCTION_VK_GET_USER_FRIENDS_DATA = 228,
    FUNCTION_VK_GET_WALL_UPLOAD_SERVER = 229,
    FUNCTION_VK_POST_TO_WALL = 231,
    FUNCTION_VK_POST_TO_WALL_WITHOUT_PHOTO = 232,
    FUNCTION_VK_GET_USER_NAMES = 233,
    FUNCTION_VK_GET_USER_DATA = 234,
    FUNCTION_VK_SAVE_WALL_PHOTO = 235,
};

class VKWebComponent : public OVWTObserver {
public:
    static constexpr const char* kCancelledText = "VK iOS SNS Error: Request cancelled";

    explicit VKWebComponent(VKOVSocialLib& glue);
    ~VKWebComponent() override;
    VKWebComponent(const VKWebComponent&) = delete;
    VKWebComponent& operator=(const VKWebComponent&) = delete;

    void OnUpdateResponse(int functionId, std::string& response, bool success) override;
    // A good answer; the base does nothing (0).
    virtual int OnUpdateSuccess(int functionId, std::string& response);
    // A failed answer: the glue's OnRequestFailure with the answer as the reason (1).
    virtual int OnUpdateFailure(int functionId, std::string& response);

    // Hands `url` (and `payload` after "?", when not empty) to the manager as
    // a GET: 1. A busy manager, none, or a refused request: the glue's
    // OnNetworkError, 0.
    int SendRequest(int functionId, VKWebComponent* observer, const std::string& url,
                    const std::string& payload);
    // Fails `request` (null: nothing) with `text`: response type text, SNS_REQUEST_STATE_ERROR.
    static void SetRequestError(SNSRequestState* request, const std::string& text);

protected:
    VKOVSocialLib& Glue() { return m_glue; }
    const VKOVSocialLib& Glue() const { return m_glue; }

private:
    VKOVSocialLib& m_glue;
};

// Whether an answer is VK's error: it parses as JSON and its root is an
// object with an "error" member.
bool IsVKErrorAnswer(const std::string& answer);
// `value` percent-encoded (the web tools' UrlEncode).
std::string VKEncoded(const std::string& value);

}  // namespace sociallib
