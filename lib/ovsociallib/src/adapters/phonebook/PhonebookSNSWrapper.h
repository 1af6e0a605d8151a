#pragma once
// The adapters of the two phone-book networks, CLIENT_SNS_EMAIL_PHONEBOOK
// (row 8) and CLIENT_SNS_NUMBER_PHONEBOOK (row 9): no account, always logged
// in. INIT reads the address book and succeeds (with the reading's error
// text when it failed); friends, user data and user names are answered at
// once from the address book; a send opens the composer at the next update
// and stays processing until its result. UID, NAME, APP_ID, LIKE, the wall
// posts, LOGIN and LOGOUT are not supported. The number book refuses an HTML
// body and sends to numbers without blanks and parentheses.

#include <memory>

#include "lib/ovsociallib/src/SNSWrapperBase.h"
#include "lib/ovsociallib/src/adapters/phonebook/PhonebookiOSOVSocialLib.h"

namespace sociallib {

class PhonebookSNSWrapper : public SNSWrapperBase {
public:
    PhonebookSNSWrapper(bool email, PhonebookSettings settings);
    ~PhonebookSNSWrapper() override;

    void init(SNSRequestState& request) override;
    void getUid(SNSRequestState& request) override;
    void getFriends(SNSRequestState& request) override;
    void getUserData(SNSRequestState& request) override;
    void getUserNames(SNSRequestState& request) override;
    void getName(SNSRequestState& request) override;
    void getAppId(SNSRequestState& request) override;
    void likeApplication(SNSRequestState& request) override;
    void postMessageToWall(SNSRequestState& request) override;
    void postMessageToWallWithoutDialog(SNSRequestState& request) override;
    void login(SNSRequestState& request) override;
    void logout(SNSRequestState& request) override;
    void sendMessageTo(SNSRequestState& request) override;
    bool isLoggedIn() override { return true; }
    // The main thread's queued send.
    void update() override;

    // Null before INIT.
    PhonebookiOSOVSocialLib* Platform() { return m_platform.get(); }

private:
    // The platform object, made on first need.
    PhonebookiOSOVSocialLib& Shared();

    bool m_email;
    PhonebookSettings m_settings;
    std::unique_ptr<PhonebookiOSOVSocialLib> m_platform;
};

class EmailPhonebookSNSWrapper : public PhonebookSNSWrapper {
public:
    EmailPhonebookSNSWrapper() : EmailPhonebookSNSWrapper(ProgramPhonebookSettings()) {}
    explicit EmailPhonebookSNSWrapper(PhonebookSettings settings)
        : PhonebookSNSWrapper(true, std::move(settings)) {}
};

class NumberPhonebookSNSWrapper : public PhonebookSNSWrapper {
public:
    NumberPhonebookSNSWrapper() : NumberPhonebookSNSWrapper(ProgramPhonebookSettings()) {}
    explicit NumberPhonebookSNSWrapper(PhonebookSettings settings)
        : PhonebookSNSWrapper(false, std::move(settings)) {}
};

}  // namespace sociallib
