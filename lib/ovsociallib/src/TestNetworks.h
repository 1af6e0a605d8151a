#pragma once
// The two built-in networks that answer from fixed data, with no outside
// service: the test network (always logged in) and a second one that keeps a
// login flag. Every answer is given inside the operation call.

#include <string>

#include "lib/ovsociallib/src/SNSWrapperBase.h"

namespace sociallib {

// What both test networks share; they differ in their network, the prefix
// of their ids and a few texts.
class CannedSNSWrapper : public SNSWrapperBase {
public:
    void init(SNSRequestState& request) override;
    void getUid(SNSRequestState& request) override;
    void getFriends(SNSRequestState& request) override;
    void getUserData(SNSRequestState& request) override;
    void getUserNames(SNSRequestState& request) override;
    void getName(SNSRequestState& request) override;
    void getAvatar(SNSRequestState& request) override;
    void getAppId(SNSRequestState& request) override;
    void likeApplication(SNSRequestState& request) override;
    void postMessageToWall(SNSRequestState& request) override;
    void login(SNSRequestState& request) override;
    void logout(SNSRequestState& request) override;

protected:
    CannedSNSWrapper(int network, std::string idPrefix, std::string uid, std::string name);
    virtual void setLoggedIn(bool) {}

private:
    int m_network;
    std::string m_idPrefix;
    std::string m_uid;
    std::string m_name;
};

class TestSNSWrapper : public CannedSNSWrapper {
public:
    TestSNSWrapper();
    bool isLoggedIn() override { return true; }
};

class LdapWrapper : public CannedSNSWrapper {
public:
    static const char* const kAccount;
    static const char* const kPassword;
    static const char* const kDisplayName;

    LdapWrapper();
    bool isLoggedIn() override { return m_loggedIn; }
    std::string getAppSecret() override { return kPassword; }

protected:
    void setLoggedIn(bool loggedIn) override { m_loggedIn = loggedIn; }

private:
    bool m_loggedIn = false;
};

}  // namespace sociallib
