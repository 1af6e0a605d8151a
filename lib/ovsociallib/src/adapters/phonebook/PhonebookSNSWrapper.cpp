#include "lib/ovsociallib/src/adapters/phonebook/PhonebookSNSWrapper.h"

#include <string>
#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/AdapterParams.h"

namespace sociallib {

using adapters::NextBool;
using adapters::NextInt;
using adapters::NextList;
using adapters::NextString;

PhonebookSNSWrapper::PhonebookSNSWrapper(bool email, PhonebookSettings settings)
    : m_email(email), m_settings(std::move(settings)) {}

PhonebookSNSWrapper::~PhonebookSNSWrapper() = default;

PhonebookiOSOVSocialLib& PhonebookSNSWrapper::Shared() {
    if (m_platform == nullptr) {
        auto client = [this] { return this->client(); };
        if (m_email) {
            m_platform = std::make_unique<EmailPhonebookiOSOVSocialLib>(m_settings, client);
        } else {
            m_platform = std::make_unique<NumberPhonebookiOSOVSocialLib>(m_settings, client);
        }
    }
    return *m_platform;
}

void PhonebookSNSWrapper::init(SNSRequestState& request) {
    m_platform.reset();
    Shared().queryPhonebook();
    if (client() != nullptr)
        client()->setSNSInitialized(m_email ? CLIENT_SNS_EMAIL_PHONEBOOK : CLIENT_SNS_NUMBER_PHONEBOOK);
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void PhonebookSNSWrapper::getUid(SNSRequestState& request) {
    requestNotSupported(request);
}

void PhonebookSNSWrapper::getFriends(SNSRequestState&) {
    Shared().getFriends();
}

void PhonebookSNSWrapper::getUserData(SNSRequestState& request) {
    request.getParamCount();
    Shared().getUserData(NextList(request));
}

void PhonebookSNSWrapper::getUserNames(SNSRequestState& request) {
    request.getParamCount();
    Shared().getUserNames(NextList(request));
}

void PhonebookSNSWrapper::getName(SNSRequestState& request) {
    requestNotSupported(request);
}

void PhonebookSNSWrapper::getAppId(SNSRequestState& request) {
    requestNotSupported(request);
}

void PhonebookSNSWrapper::likeApplication(SNSRequestState& request) {
    requestNotSupported(request);
}

void PhonebookSNSWrapper::postMessageToWall(SNSRequestState& request) {
    requestNotSupported(request);
}

void PhonebookSNSWrapper::postMessageToWallWithoutDialog(SNSRequestState& request) {
    requestNotSupported(request);
}

void PhonebookSNSWrapper::login(SNSRequestState& request) {
    requestNotSupported(request);
}

void PhonebookSNSWrapper::logout(SNSRequestState& request) {
    requestNotSupported(request);
}

void PhonebookSNSWrapper::sendMessageTo(SNSRequestState& request) {
    request.getParamCount();
    const std::string message = NextString(request);
    std::vector<std::string> recipients = NextList(request);
    const std::string subject = NextString(request);
    const bool isHtml = NextBool(request);
    NextInt(request);  // read, not used
    if (!m_email) {
        if (isHtml) return isHtmlNotSupportedError(request);
        for (std::string& number : recipients)
            std::erase_if(number, [](char c) { return c == ' ' || c == '(' || c == ')'; });
    }
    request.m_dialogShown = true;
    Shared().setPendingSend(message, recipients, subject, isHtml);
}

void PhonebookSNSWrapper::update() {
    if (m_platform != nullptr) m_platform->RunMainThread();
}

}  // namespace sociallib
