#pragma once
// The platform classes behind the two phone-book networks: they read the
// device's address book (platform/social/AddressBook.h) into a map from
// address (e-mail or phone number, exactly as stored) to a display name made
// unique within the reading, answer friends, user-data and user-names
// requests from it, and drive the device's mail or message composer
// (platform/social/MessageComposer.h) for a send, finishing the social
// client's active request with the composer's result. The e-mail class
// shows its own window over the game while its composer is up.
//
// Texts go to the composer as the UTF-8 bytes they are. A send with no view
// to present the composer on fails at once instead of leaving the request
// processing for good.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/social/AddressBook.h"
#include "platform/social/MessageComposer.h"

namespace sociallib {

class ClientSNSInterface;

struct PhonebookSettings {
    // Opens the address book; unset: "contacts.json" of the user folder.
    std::function<platform::AddressBookOpen(std::vector<platform::Contact>& people)> addressBook;
    // The device's composers; null: the device can send neither mail nor text.
    std::shared_ptr<const platform::MessageComposer> composer;
};

// The settings of the adapters made from the adapter table.
void SetPhonebookSettings(PhonebookSettings settings);
const PhonebookSettings& ProgramPhonebookSettings();
// Whether the device can send mail, and text (the program's composer is installed).
bool emailPhonebookCanSendMail();
bool numberPhonebookCanSendText();

class PhonebookiOSOVSocialLib {
public:
    static constexpr const char* kNoViewText = "Phonebook iOS SNS Error: No view to present the composer!";

    // `client` answers the social client whose active request this class finishes.
    PhonebookiOSOVSocialLib(bool email, PhonebookSettings settings,
                            std::function<ClientSNSInterface*()> client);
    virtual ~PhonebookiOSOVSocialLib() = default;
    PhonebookiOSOVSocialLib(const PhonebookiOSOVSocialLib&) = delete;
    PhonebookiOSOVSocialLib& operator=(const PhonebookiOSOVSocialLib&) = delete;

    void queryPhonebook();
    void getFriends();
    void getUserData(const std::vector<std::string>& ids);
    void getUserNames(const std::vector<std::string>& ids);
    // The bridge's part: the pending send's inputs; sendMessageTo runs at the next RunMainThread.
    void setPendingSend(const std::string& message, const std::vector<std::string>& recipients,
                        const std::string& subject, bool isHtml);
    // The main thread's queued send, if any.
    void RunMainThread();
    void sendMessageTo();
    // The composer's delegate: the platform's result code (mail: 0 cancelled,
    // 1 saved, 2 sent, 3 failed; text: 0 cancelled, 1 sent, 2 failed).
    void composerFinished(int result);
    void show();
    void hide();

    bool IsShowing() const { return m_showing; }
    // How many times the window went up.
    int WindowsShown() const { return m_windowsShown; }
    // Address to display name, as last read.
    const std::map<std::string, std::string>& NameMap() const { return m_toNameMap; }

private:
    bool IsActive(int type) const;
    void FailActive(const std::string& text) const;
    int Network() const;
    const char* Prefix() const;

    bool m_email;
    PhonebookSettings m_settings;
    std::function<ClientSNSInterface*()> m_client;
    std::set<std::string> m_nameCheckSet;
    std::map<std::string, std::string> m_toNameMap;
    std::string m_message, m_subject;
    std::vector<std::string> m_toUids;
    bool m_isHtml = false;
    bool m_sendQueued = false;
    bool m_showing = false;
    int m_windowsShown = 0;
};

class EmailPhonebookiOSOVSocialLib : public PhonebookiOSOVSocialLib {
public:
    EmailPhonebookiOSOVSocialLib(PhonebookSettings settings, std::function<ClientSNSInterface*()> client)
        : PhonebookiOSOVSocialLib(true, std::move(settings), std::move(client)) {}
};

class NumberPhonebookiOSOVSocialLib : public PhonebookiOSOVSocialLib {
public:
    NumberPhonebookiOSOVSocialLib(PhonebookSettings settings, std::function<ClientSNSInterface*()> client)
        : PhonebookiOSOVSocialLib(false, std::move(settings), std::move(client)) {}
};

}  // namespace sociallib
