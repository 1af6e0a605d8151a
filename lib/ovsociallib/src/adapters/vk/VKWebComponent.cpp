#include "lib/ovsociallib/src/adapters/vk/VKWebComponent.h"

#include <json/json.h>

#include "lib/ovsociallib/src/SNSRequestState.h"
#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "webtools/Codecs.h"

namespace sociallib {

bool IsVKErrorAnswer(const std::string& answer) {
    Json::Value root;
    return ParseJsonText(answer, root) && root.isObject() && root.isMember("error");
}

std::string VKEncoded(const std::string& value) {
    std::string encoded;
    ovwebtools::UrlEncode(value, encoded);
    return encoded;
}

VKWebComponent::VKWebComponent(VKOVSocialLib& glue) : m_glue(glue) {}

VKWebComponent::~VKWebComponent() = default;

void VKWebComponent::OnUpdateResponse(int functionId, std::string& response, bool success) {
    if (!success) {
        OnUpdateFailure(functionId, response);
    } else if (response.empty()) {
        vonder_log("VKWebComponent::OnUpdateResponse() error, null ptr.\n");
        m_glue.OnNetworkError();
    } else if (response == "606" || response == "403") {
        vonder_log("VKWebComponent::OnUpdateResponse() error, cancel request.\n");
        // Left processing, the request would hold the queue until the watchdog.
        if (SNSRequestState* active = m_glue.ActiveRequest()) active->fail(kCancelledText);
    } else if (IsVKErrorAnswer(response)) {
        OnUpdateFailure(functionId, response);
    } else {
        OnUpdateSuccess(functionId, response);
    }
}

int VKWebComponent::OnUpdateSuccess(int, std::string&) {
    return 0;
}

int VKWebComponent::OnUpdateFailure(int functionId, std::string& response) {
    m_glue.OnRequestFailure(functionId, response);
    return 1;
}

int VKWebComponent::SendRequest(int functionId, VKWebComponent* observer, const std::string& url,
                                const std::string& payload) {
    OVWTManager* manager = m_glue.Manager();
    if (manager == nullptr || manager->IsBusy()) {
        vonder_log("Can not continuously send,Please wait response or timeout [%s]\n", payload.c_str());
        m_glue.OnNetworkError();
        return 0;
    }
    if (!manager->SendRequest(functionId, observer, url, payload, true)) {
        // Nothing was queued: no answer would ever end the request.
        m_glue.OnNetworkError();
        return 0;
    }
    return 1;
}

void VKWebComponent::SetRequestError(SNSRequestState* request, const std::string& text) {
    if (request != nullptr) request->fail(text);
}

}  // namespace sociallib
