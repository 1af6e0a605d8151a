#include "lib/ovsociallib/src/adapters/phonebook/PhonebookiOSOVSocialLib.h"

#include <cstdio>
#include <utility>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/SNSRequestState.h"
#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/AdapterParams.h"

namespace sociallib {

namespace {

PhonebookSettings& Program() {
    static PhonebookSettings settings;
    return settings;
}

platform::AddressBookOpen OpenUserContacts(std::vector<platform::Contact>& people) {
    std::string path;
    if (!getDocumentsPath(path, "contacts.json")) {
        people.clear();
        return platform::AddressBookOpen::kNotOpened;
    }
    return platform::OpenAddressBook(path, people);
}

}  // namespace

void SetPhonebookSettings(PhonebookSettings settings) {
    Program() = std::move(settings);
}

const PhonebookSettings& ProgramPhonebookSettings() {
    return Program();
}

bool emailPhonebookCanSendMail() {
    return Program().composer != nullptr;
}

bool numberPhonebookCanSendText() {
    return Program().composer != nullptr;
}

PhonebookiOSOVSocialLib::PhonebookiOSOVSocialLib(bool email, PhonebookSettings settings,
                                                 std::function<ClientSNSInterface*()> client)
    : m_email(email), m_settings(std::move(settings)), m_client(std::move(client)) {}

int PhonebookiOSOVSocialLib::Network() const {
    return m_email ? CLIENT_SNS_EMAIL_PHONEBOOK : CLIENT_SNS_NUMBER_PHONEBOOK;
}

const char* PhonebookiOSOVSocialLib::Prefix() const {
    return m_email ? "EmailPhonebook" : "NumberPhonebook";
}

bool PhonebookiOSOVSocialLib::IsActive(int type) const {
    ClientSNSInterface* client = m_client ? m_client() : nullptr;
    return client != nullptr && client->isCurrentActiveRequest(Network(), type);
}

void PhonebookiOSOVSocialLib::FailActive(const std::string& text) const {
    ClientSNSInterface* client = m_client ? m_client() : nullptr;
    SNSRequestState* active = client == nullptr ? nullptr : client->getCurrentActiveRequestState();
    if (active != nullptr) active->fail(text);
}

void PhonebookiOSOVSocialLib::queryPhonebook() {
    m_nameCheckSet.clear();
    m_toNameMap.clear();
    std::vector<platform::Contact> people;
    const platform::AddressBookOpen opened =
        m_settings.addressBook ? m_settings.addressBook(people) : OpenUserContacts(people);
    const std::string reader =
        m_email ? "Email Phonebook iOS SNS Error: " : "Number Phonebook iOS SNS Error: ";
    if (opened == platform::AddressBookOpen::kNotOpened) return FailActive(reader + "Phonebook didn't load!");
    if (opened == platform::AddressBookOpen::kNoPeople) return FailActive(reader + "Phonebook seems empty!");
    for (const platform::Contact& person : people) {
        std::vector<std::string> collected;
        for (const std::string& value : m_email ? person.emails : person.phones)
            if (!m_email || value.find('@') != std::string::npos) collected.push_back(value);
        if (collected.empty()) continue;
        std::string name = person.firstName.value_or("");
        if (person.lastName.has_value()) name += (name.empty() ? "" : " ") + *person.lastName;
        if (name.empty()) name = collected.front();
        if (m_nameCheckSet.count(name) != 0) {
            for (int n = 2;; ++n) {
                const std::string candidate = name + "(" + std::to_string(n) + ")";
                if (m_nameCheckSet.count(candidate) == 0) {
                    name = candidate;
                    break;
                }
            }
        }
        m_nameCheckSet.insert(name);
        for (const std::string& address : collected) m_toNameMap[address] = name;
    }
}

void PhonebookiOSOVSocialLib::getFriends() {
    queryPhonebook();
    if (!IsActive(SNS_REQUEST_TYPE_FRIENDS)) return;
    SNSRequestState& request = *m_client()->getCurrentActiveRequestState();
    request.m_resultList.clear();
    request.getParamCount();
    const int filter = adapters::NextInt(request);
    const std::vector<std::string> listed = adapters::NextList(request);
    const std::set<std::string> playing(listed.begin(), listed.end());
    for (const auto& [address, name] : m_toNameMap) {
        const bool isListed = playing.count(address) != 0;
        if ((filter == 0 && !isListed) || (filter == 1 && isListed)) continue;
        request.m_resultList.push_back(address);
    }
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void PhonebookiOSOVSocialLib::getUserData(const std::vector<std::string>& ids) {
    if (!IsActive(SNS_REQUEST_TYPE_USER_DATA)) return;
    SNSRequestState& request = *m_client()->getCurrentActiveRequestState();
    request.m_userData.clear();
    for (const std::string& id : ids) {
        const auto known = m_toNameMap.find(id);
        if (known == m_toNameMap.end()) continue;
        request.m_userData.emplace(
            id, SNSUserData({{SNSUserData::kId, id}, {SNSUserData::kName, known->second}}));
    }
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void PhonebookiOSOVSocialLib::getUserNames(const std::vector<std::string>& ids) {
    if (!IsActive(SNS_REQUEST_TYPE_USER_NAMES)) return;
    SNSRequestState& request = *m_client()->getCurrentActiveRequestState();
    request.m_userNames.clear();
    for (const std::string& id : ids) {
        const auto known = m_toNameMap.find(id);
        if (known != m_toNameMap.end()) request.m_userNames.emplace(id, known->second);
    }
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void PhonebookiOSOVSocialLib::setPendingSend(const std::string& message,
                                             const std::vector<std::string>& recipients,
                                             const std::string& subject, bool isHtml) {
    m_message = message;
    m_toUids = recipients;
    if (m_email) {
        m_subject = subject;
        m_isHtml = isHtml;
    }
    m_sendQueued = true;
}

void PhonebookiOSOVSocialLib::RunMainThread() {
    if (!std::exchange(m_sendQueued, false)) return;
    sendMessageTo();
}

void PhonebookiOSOVSocialLib::sendMessageTo() {
    if (m_email) show();
    const platform::MessageComposer* composer = m_settings.composer.get();
    if (composer == nullptr) {
        FailActive(m_email ? "Email Phonebook iOS SNS Error: Device can't send mail!"
                           : "NumberPhonebook iOS SNS Error: Device doesn't support SMS messages!\n");
        if (m_email) hide();
        return;
    }
    platform::ComposedMessage message;
    message.mail = m_email;
    message.recipients = m_toUids;
    message.body = m_message;
    if (m_email) {
        message.subject = m_subject;
        message.html = m_isHtml;
    }
    const std::optional<platform::ComposeResult> result = composer->Present(message);
    if (!result.has_value()) {
        FailActive(kNoViewText);
        if (m_email) hide();
        return;
    }
    int code = 0;
    switch (*result) {
        case platform::ComposeResult::kCancelled:
            code = 0;
            break;
        case platform::ComposeResult::kSaved:
            code = m_email ? 1 : 3;  // a text message has no drafts: an unknown result
            break;
        case platform::ComposeResult::kSent:
            code = m_email ? 2 : 1;
            break;
        case platform::ComposeResult::kFailed:
            code = m_email ? 3 : 2;
            break;
    }
    composerFinished(code);
}

void PhonebookiOSOVSocialLib::composerFinished(int result) {
    if (IsActive(SNS_REQUEST_TYPE_SEND_MESSAGE_TO)) {
        const int sent = m_email ? 2 : 1;
        const int failed = m_email ? 3 : 2;
        const std::string prefix = std::string(Prefix()) + " iOS SNS Error: ";
        SNSRequestState& request = *m_client()->getCurrentActiveRequestState();
        if (result == sent) {
            request.m_state = SNS_REQUEST_STATE_SUCCESS;
        } else if (result == 0) {
            request.fail(prefix + "User cancelled sending!\n");
        } else if (result == failed) {
            request.fail(prefix + "Sending message Failed!\n");
        } else {
            request.fail(prefix + "UNHANDLED CASE FOR " +
                         (m_email ? "mailComposeController" : "messageComposeViewController") + "!\n");
        }
    }
    // The composer goes away whatever became of the request.
    if (m_email) hide();
}

void PhonebookiOSOVSocialLib::show() {
    if (m_showing) return;
    m_showing = true;
    ++m_windowsShown;
}

void PhonebookiOSOVSocialLib::hide() {
    m_showing = false;
}

}  // namespace sociallib
