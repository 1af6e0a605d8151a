// The social-network manager over the real social library: the sign-in
// chain on the test network and its events, the caches it fills, the logins
// and logouts of the networks and of the community service, and the users'
// data and names asked for.

#include <memory>
#include <string>
#include <vector>

#include "game/online/testing/SocialLayerFixture.h"
#include "lib/ovsociallib/src/ovlive/OVLiveOVSocialLib.h"

namespace sociallayer_test {
namespace {

using game::sns::TSNSData;

sociallib::OVLiveOVSocialLib& CommunityClient() {
    return *sociallib::OVLiveOVSocialLib::GetInstance();
}

TEST_F(SocialLayerTest, ALoginOnTheTestNetworkChainsTheNameTheIdTheFriendsAndTheirData) {
    MakeManager();
    manager->Login(kTest);
    Serve();
    EXPECT_EQ(heard, (Log{"200 ok 2", "201 ok 2", "203 ok 2", "204 ok 2", "207 ok 2 playing_a",
                          "207 ok 2 playing_b", "207 ok 2 playing_c", "207 ok 2 playing_d"}));
    const auto cache = manager->GetDataCache(kTest);
    std::string name, id;
    EXPECT_TRUE(cache->GetString(TSNSData::kName, name));
    EXPECT_TRUE(cache->GetString(TSNSData::kUserId, id));
    EXPECT_EQ(name, "TesterMan");
    EXPECT_EQ(id, "TesterMan");
    EXPECT_EQ(cache->GetList(TSNSData::kFriendsPlaying),
              (std::vector<std::string>{"playing_a", "playing_b", "playing_c", "playing_d"}));
    ASSERT_EQ(cache->GetAllUserData().size(), 4u);
    EXPECT_EQ(cache->GetAllUserData().at("playing_b").getValue("name"), "playing_b_first_name");
    EXPECT_EQ(users.at("playing_c").fields.at("hometown"), "playing_c_hometown") << "207 carries the fields";
    EXPECT_TRUE(quests.empty()) << "only Facebook and Sina Weibo logins are quest events";
    EXPECT_EQ(manager->GetUserId(kTest), "TesterMan");

    // The same on Facebook: a quest event, and the friends' data in one request.
    ScriptedNetwork& facebook = *networks[kFacebook];
    facebook.friends[0] = {"f1", "f2"};
    facebook.users["f1"] = sociallib::SNSUserData({{"id", "f1"}, {"name", "Fay One"}});
    heard.clear();
    manager->Login(kFacebook);
    Serve();
    EXPECT_EQ(heard, (Log{"200 ok 4", "201 ok 4", "203 ok 4", "204 ok 4", "207 ok 4 f1"}));
    EXPECT_EQ(quests, Log{"17 -1 1"});
    // A refused login: 200 failed, no chain, no cache.
    ScriptedNetwork& vk = *networks[kVk];
    vk.refuseLogin = true;
    heard.clear();
    manager->Login(kVk);
    Serve();
    EXPECT_EQ(heard, Log{"200 failed 12"});
    EXPECT_FALSE(manager->HasDataCache(kVk));
}

TEST_F(SocialLayerTest, NoNetworkIsLoggedInBeforeACacheExistsThenTheLibraryDecides) {
    MakeManager();
    ASSERT_TRUE(library().isLoggedIn(kTest)) << "the test network is always logged in";
    networks[kFacebook]->loggedIn = true;
    for (int network = 0; network < 32; ++network) EXPECT_FALSE(manager->IsLoggedIn(network)) << network;
    EXPECT_TRUE(manager->GetLoggedInNetworks().empty());
    manager->GetDataCache(kWeibo);
    EXPECT_TRUE(manager->IsLoggedIn(kTest));
    EXPECT_TRUE(manager->IsLoggedIn(kFacebook));
    EXPECT_FALSE(manager->IsLoggedIn(kWeibo));
    EXPECT_TRUE(manager->GetLoggedInNetworks().empty()) << "only networks with a cache are listed";
    manager->GetDataCache(kFacebook);
    EXPECT_EQ(manager->GetLoggedInNetworks(), std::set<int>{kFacebook});
    networks[kFacebook]->loggedIn = false;
    EXPECT_FALSE(manager->IsLoggedIn(kFacebook));
}

TEST_F(SocialLayerTest, ALogoutForgetsTheIdTheNamesAndTheDataButKeepsTheNameAndTheLists) {
    ScriptedNetwork& facebook = *networks[kFacebook];
    facebook.friends[0] = {"f1", "f2"};
    facebook.users["f1"] = sociallib::SNSUserData(sociallib::SNSUserData::Fields{{"id", "f1"}});
    facebook.names = {{"f1", "Fay"}};
    manager->Login(kFacebook);
    Serve();
    manager->RequestUserNames(kFacebook, {"f1"});
    Serve();
    const auto cache = manager->GetDataCache(kFacebook);
    cache->SetList(TSNSData::kFriendsToInvite, {"i1"});
    ASSERT_TRUE(cache->HasUserNames());
    ASSERT_TRUE(cache->HasUserData("f1"));
    heard.clear();
    manager->Logout(kFacebook);
    ASSERT_EQ(QueuedRequests().size(), 1u);
    EXPECT_EQ(QueuedRequests()[0].type, sociallib::SNS_REQUEST_TYPE_LOGOUT);
    EXPECT_FALSE(cache->HasString(TSNSData::kUserId));
    EXPECT_TRUE(cache->HasString(TSNSData::kName));
    EXPECT_FALSE(cache->HasUserNames());
    EXPECT_TRUE(cache->GetAllUserData().empty());
    EXPECT_EQ(cache->GetList(TSNSData::kFriendsPlaying), (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(cache->GetList(TSNSData::kFriendsToInvite), std::vector<std::string>{"i1"});
    Serve();
    EXPECT_TRUE(heard.empty()) << "a logout raises nothing";
    EXPECT_EQ(manager->GetUserId(kFacebook), "");
    // Not logged in: nothing is queued, nothing forgotten.
    cache->SetString(TSNSData::kUserId, "100042");
    manager->Logout(kFacebook);
    EXPECT_TRUE(QueuedRequests().empty());
    EXPECT_EQ(manager->GetUserId(kFacebook), "100042");
}

TEST_F(SocialLayerTest, ALoginLogsTheOtherNetworksOutInAscendingOrder) {
    for (const int network : {kWeibo, kFacebook}) {
        networks[network]->loggedIn = true;
        manager->GetDataCache(network);
    }
    ASSERT_TRUE(manager->HasDataCache(kTest)) << "its INIT found it logged in";
    manager->Login(kVk);
    std::vector<std::pair<int, int>> queued;
    for (const Queued& request : QueuedRequests()) queued.emplace_back(request.network, request.type);
    // The number phone book's INIT found it logged in, as the test network's did.
    EXPECT_EQ(queued, (std::vector<std::pair<int, int>>{
                          {kTest, 18}, {kFacebook, 18}, {kNumbers, 18}, {kWeibo, 18}, {kVk, 17}}));
    Serve();
    EXPECT_EQ(manager->GetLoggedInNetworks(), (std::set<int>{kTest, kNumbers, kVk}))
        << "the test network and the phone book cannot log out; the others did";
}

TEST_F(SocialLayerTest, AFacebookLoginSignsTheCommunityOutAndEmptiesItsLogin) {
    networks[kCommunity]->loggedIn = true;
    manager->GetDataCache(kCommunity);
    CommunityClient().setUserName("ann");
    CommunityClient().setPassword("community-password-31");
    manager->Login(kFacebook);
    EXPECT_EQ(screen.signedOut, 1);
    EXPECT_STREQ(CommunityClient().getUserName(), "");
    EXPECT_STREQ(CommunityClient().getPassword(), "");
    std::vector<std::pair<int, int>> queued;
    for (const Queued& request : QueuedRequests()) queued.emplace_back(request.network, request.type);
    EXPECT_EQ(queued, (std::vector<std::pair<int, int>>{
                          {kTest, 18}, {kCommunity, 18}, {kNumbers, 18}, {kFacebook, 17}}));
}

TEST_F(SocialLayerTest, TheCommunityLoginComesFromTheKeptLoginOrTheLoginScreen) {
    // A kept user name without its password: the login screen, no request.
    screen.savedUser = "ann";
    manager->Login(kCommunity);
    EXPECT_EQ(screen.opened, 1);
    EXPECT_TRUE(QueuedRequests().empty());
    // The player gives up: 200 failed on network 6, which is logged out.
    networks[kCommunity]->loggedIn = true;
    manager->GetDataCache(kCommunity);
    ASSERT_TRUE(screen.pending);
    screen.pending(false, "", "");
    EXPECT_EQ(heard, Log{"200 failed 6"});
    EXPECT_EQ(screen.signedOut, 1);
    ASSERT_EQ(QueuedRequests().size(), 1u);
    EXPECT_EQ(QueuedRequests()[0].type, sociallib::SNS_REQUEST_TYPE_LOGOUT);
    Serve();

    // The screen's login: kept in the community client, network 6 logs in.
    heard.clear();
    manager->Login(kCommunity);
    ASSERT_EQ(screen.opened, 2);
    screen.pending(true, "ann", "community-password-31");
    EXPECT_STREQ(CommunityClient().getUserName(), "ann");
    EXPECT_EQ(manager->GetCredential(kCommunity), "community-password-31");
    Serve();
    EXPECT_EQ(heard, (Log{"200 ok 6", "201 ok 6", "203 ok 6", "204 ok 6"}));

    // A kept login with its password logs in at once, without the screen.
    screen.savedUser = "bea";
    screen.savedPassword = "kept-password-55";
    manager->Login(kCommunity);
    EXPECT_EQ(screen.opened, 2);
    EXPECT_EQ(manager->GetCredential(kCommunity), "kept-password-55");
    ASSERT_FALSE(QueuedRequests().empty());
    EXPECT_EQ(QueuedRequests().back().type, sociallib::SNS_REQUEST_TYPE_LOGIN);
    // Other networks' credential is their access token.
    networks[kFacebook]->loggedIn = true;
    EXPECT_EQ(manager->GetCredential(kFacebook), networks[kFacebook]->token);
    networks[kFacebook]->loggedIn = false;
    EXPECT_EQ(manager->GetCredential(kFacebook), "");
}

TEST_F(SocialLayerTest, UsersDataAndNamesComeFromTheCacheOrByRequest) {
    // Facebook: the whole list in one request, nothing raised now.
    manager->RequestUserData(kFacebook, {"a", "b"});
    ASSERT_EQ(QueuedRequests().size(), 1u);
    EXPECT_EQ(QueuedRequests()[0].type, sociallib::SNS_REQUEST_TYPE_USER_DATA);
    EXPECT_EQ(QueuedRequests()[0].texts, (std::vector<std::string>{"[a]", "[b]"}));
    EXPECT_TRUE(heard.empty());
    Drop();
    // VK: the cached one at once, one request for the other.
    manager->GetDataCache(kVk)->SetUserData("a", sociallib::SNSUserData({{"id", "a"}, {"name", "Al"}}));
    manager->RequestUserData(kVk, {"a", "b"});
    EXPECT_EQ(heard, Log{"207 ok 12 a"});
    ASSERT_EQ(QueuedRequests().size(), 1u);
    EXPECT_EQ(QueuedRequests()[0].texts, std::vector<std::string>{"[b]"});
    EXPECT_EQ(users.at("a").fields.at("name"), "Al");
    Drop();
    // An empty list does nothing.
    manager->RequestUserData(kVk, {});
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(QueuedRequests().empty());
    // Names: none cached, one request; any cached, 209 at once whatever ids.
    manager->RequestUserNames(kVk, {"a"});
    ASSERT_EQ(QueuedTypes(), std::vector<int>{sociallib::SNS_REQUEST_TYPE_USER_NAMES});
    Drop();
    manager->GetDataCache(kVk)->SetUserNames({{"a", "Al"}});
    manager->RequestUserNames(kVk, {"zed"});
    EXPECT_EQ(heard, Log{"209 ok 12"});
    EXPECT_TRUE(QueuedRequests().empty());
    // The user id of a network the library does not support is "".
    manager->GetDataCache(sociallib::CLIENT_SNS_RENREN)->SetString(TSNSData::kUserId, "77");
    EXPECT_EQ(manager->GetUserId(sociallib::CLIENT_SNS_RENREN), "");
    manager->GetDataCache(kVk)->SetString(TSNSData::kUserId, "88");
    EXPECT_EQ(manager->GetUserId(kVk), "88");
    // Friends: the ids go only with a mode other than 0.
    manager->RequestFriends(kVk, 0, {"x"});
    manager->RequestFriends(kVk, 1, {"x"});
    const std::vector<Queued> friends = QueuedRequests();
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0].texts, std::vector<std::string>{"#0"});
    EXPECT_EQ(friends[1].texts, (std::vector<std::string>{"#1", "[x]"}));
}

TEST_F(SocialLayerTest, FriendsOfEachModeGoToTheirKindAndRaiseTheirEvent) {
    ScriptedNetwork& weibo = *networks[kWeibo];
    weibo.loggedIn = true;
    weibo.friends = {{0, {"p"}}, {1, {"n"}}, {2, {"p", "n"}}, {3, {"q"}}};
    weibo.users["p"] = sociallib::SNSUserData(sociallib::SNSUserData::Fields{{"id", "p"}});
    for (const int mode : {1, 3, 2}) manager->RequestFriends(kWeibo, mode, {});
    Serve();
    // Mode 2 on Sina Weibo also asks for the friends' data, one request an
    // id (the network knows "p" only); mode 3 raises nothing.
    EXPECT_EQ(heard, (Log{"205 ok 10", "205 ok 10", "207 ok 10 p", "207 ok 10"}));
    EXPECT_EQ(manager->GetDataCache(kWeibo)->GetList(TSNSData::kFriendsToInvite),
              (std::vector<std::string>{"p", "n"}));
    EXPECT_TRUE(manager->GetDataCache(kWeibo)->GetList(TSNSData::kFriendsPlaying).empty());
    // A friends request the library refuses (a network it does not support):
    // its event, failed, and nothing stored.
    heard.clear();
    manager->RequestFriends(sociallib::CLIENT_SNS_RENREN, 0, {});
    Serve();
    EXPECT_EQ(heard, Log{"204 failed 11"});
    EXPECT_TRUE(
        manager->GetDataCache(sociallib::CLIENT_SNS_RENREN)->GetList(TSNSData::kFriendsPlaying).empty());
}

}  // namespace
}  // namespace sociallayer_test
