// The two built-in test networks, served through the client interface's
// queue as the game reaches them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/TestNetworks.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {
namespace {

class TestNetworks : public ::testing::Test {
protected:
    void SetUp() override {
        ClientSNSInterface::Settings settings;
        settings.readFile = [](const char*) {
            return std::string(R"({"snsConfig":{"iPhone":{"Test":{},"Ldap":{}}}})");
        };
        client = std::make_unique<ClientSNSInterface>(settings);
        for (const int network : {CLIENT_SNS_TEST, CLIENT_SNS_LDAP}) {
            client->initSNS(network);
            Serve();
            EXPECT_TRUE(client->isSNSInitialized(network));
        }
        vonder_setNetworkProbe([] { return true; });
    }
    void TearDown() override { vonder_setNetworkProbe(nullptr); }

    // Runs frames until the front request is reported; a copy of it, removed.
    SNSRequestState Serve() {
        for (int frame = 0; frame < 3; ++frame) {
            if (!client->update()) continue;
            SNSRequestState done = *client->getCurrentActiveRequestState();
            client->removeCurrentRequestIfDone();
            return done;
        }
        ADD_FAILURE() << "nothing was reported";
        return SNSRequestState(0, nullptr, 0, 0, 0);
    }

    std::unique_ptr<ClientSNSInterface> client;
};

TEST_F(TestNetworks, FriendsByFilter) {
    const struct {
        int network;
        int filter;
        std::vector<std::string> ids;
    } cases[] = {
        {CLIENT_SNS_TEST, 0, {"playing_a", "playing_b", "playing_c", "playing_d"}},
        {CLIENT_SNS_TEST, 1, {"not_playing_a", "not_playing_b", "not_playing_c", "not_playing_d"}},
        {CLIENT_SNS_TEST,
         2,
         {"playing_a", "playing_b", "playing_c", "playing_d", "not_playing_a", "not_playing_b",
          "not_playing_c", "not_playing_d"}},
        {CLIENT_SNS_LDAP,
         7,
         {"ldap_playing_a", "ldap_playing_b", "ldap_playing_c", "ldap_playing_d", "ldap_not_playing_a",
          "ldap_not_playing_b", "ldap_not_playing_c", "ldap_not_playing_d"}},
    };
    for (const auto& c : cases) {
        client->getFriends(c.network, c.filter, {"id", "name"});
        const SNSRequestState done = Serve();
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS);
        EXPECT_EQ(done.m_resultList, c.ids) << c.network << " filter " << c.filter;
    }
}

TEST_F(TestNetworks, UserDataAndNames) {
    client->getUserData(CLIENT_SNS_TEST, {"7", "8", "7"}, false);
    const SNSRequestState data = Serve();
    ASSERT_EQ(data.m_userData.size(), 2u);
    const SNSUserData& user = data.m_userData.at("7");
    EXPECT_EQ(user.getValue("name"), "7_first_name");
    EXPECT_EQ(user.getValue("hometown"), "7_hometown");
    EXPECT_EQ(user.getValue("picture"), "7_picture");
    EXPECT_FALSE(user.hasData());

    client->getUserNames(CLIENT_SNS_LDAP, {"x"});
    const SNSRequestState names = Serve();
    EXPECT_EQ(names.m_userNames, (std::map<std::string, std::string>{{"x", "name_x"}}));

    client->getUserData(CLIENT_SNS_LDAP, {}, true);
    const SNSRequestState none = Serve();
    EXPECT_EQ(none.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_TRUE(none.m_userData.empty());
}

TEST_F(TestNetworks, CannedTexts) {
    const struct {
        int network;
        void (ClientSNSInterface::*builder)(int);
        std::string text;
    } cases[] = {
        {CLIENT_SNS_TEST, &ClientSNSInterface::getUid, "TesterMan"},
        {CLIENT_SNS_TEST, &ClientSNSInterface::getName, "TesterMan"},
        {CLIENT_SNS_LDAP, &ClientSNSInterface::getUid, LdapWrapper::kAccount},
        {CLIENT_SNS_LDAP, &ClientSNSInterface::getName, "<your name>"},
    };
    for (const auto& c : cases) {
        (client.get()->*c.builder)(c.network);
        const SNSRequestState done = Serve();
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS);
        EXPECT_EQ(done.m_resultString, c.text);
    }
}

TEST_F(TestNetworks, LdapLoginFollowsLoginAndLogout) {
    EXPECT_TRUE(client->isLoggedIn(CLIENT_SNS_TEST));
    EXPECT_FALSE(client->isLoggedIn(CLIENT_SNS_LDAP));
    client->login(CLIENT_SNS_LDAP);
    EXPECT_EQ(Serve().m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_TRUE(client->isLoggedIn(CLIENT_SNS_LDAP));
    client->logout(CLIENT_SNS_LDAP);
    EXPECT_EQ(Serve().m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_FALSE(client->isLoggedIn(CLIENT_SNS_LDAP));
}

TEST_F(TestNetworks, BaseDefaultsForWhatTheyDoNotOverride) {
    for (const int network : {CLIENT_SNS_TEST, CLIENT_SNS_LDAP}) {
        // No builder makes GET_COUNTRY; a platform class would queue it so.
        client->pushRequest(std::make_unique<SNSRequestState>(
            network, &SNSWrapperBase::getCountry, SNS_REQUEST_TYPE_GET_COUNTRY, SNS_RESPONSE_STRING,
            SNS_REQUEST_STATE_INACTIVE));
        const SNSRequestState country = Serve();
        EXPECT_EQ(country.m_state, SNS_REQUEST_STATE_SUCCESS);
        EXPECT_EQ(country.m_resultString, "");

        client->sendMessageTo(network, "hi", {"a"}, "subject", false, 3);
        const SNSRequestState message = Serve();
        EXPECT_EQ(message.m_state, SNS_REQUEST_STATE_ERROR);
        EXPECT_EQ(message.m_responseType, SNS_RESPONSE_STRING);
        EXPECT_EQ(message.m_resultString,
                  "ERROR:  does not support request or it hasn't been implemented yet: "
                  "SNS_REQUEST_TYPE_SEND_MESSAGE_TO!\n");
    }
}

}  // namespace
}  // namespace sociallib
