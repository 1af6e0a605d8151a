// The manager as the windows reach it: the null answers while there is no
// manager, the networks logged in without the address books, a login, and a
// share asked from another thread, which waits for the main thread.

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "game/online/social/SocialNetworksAnswer.h"
#include "game/online/testing/SocialLayerFixture.h"

namespace sociallayer_test {
namespace {

using game::sns::SocialNetworksAnswer;

TEST_F(SocialLayerTest, TheWindowsSeeTheManagerAndAWorkersShareWaitsForTheMainThread) {
    SocialNetworksAnswer answer;
    networks[kFacebook]->loggedIn = true;
    manager->GetDataCache(kFacebook);
    ASSERT_TRUE(manager->GetLoggedInNetworks().count(kNumbers)) << "the phone book's INIT found it logged in";
    EXPECT_EQ(answer.GetLoggedInNetworks(), (std::set<int>{kTest, kFacebook}));
    EXPECT_TRUE(answer.IsLoggedIn(kFacebook));
    EXPECT_TRUE(answer.IsSupported(kVk));
    EXPECT_FALSE(answer.IsSupported(sociallib::CLIENT_SNS_RENREN));

    std::thread worker([&answer] {
        answer.ShareCustom(kFacebook, {"msg", "title", "desc", "https://l.example.org", "pic"}, 3);
    });
    worker.join();
    EXPECT_TRUE(QueuedRequests().empty()) << "nothing reaches the library off the main thread";
    answer.RunPendingShares();
    ASSERT_EQ(QueuedRequests().size(), 1u);
    EXPECT_EQ(QueuedRequests()[0].type, sociallib::SNS_REQUEST_TYPE_POST_TO_WALL);
    EXPECT_EQ(QueuedRequests()[0].texts,
              (std::vector<std::string>{"msg", "https://l.example.org", "title", "pic", "desc", "", ""}));
    answer.RunPendingShares();
    EXPECT_EQ(QueuedRequests().size(), 1u) << "made once";
    Drop();
    // On the main thread a share is made at once; a login starts.
    answer.ShareCustom(kFacebook, {"msg", "", "", "", ""}, 3);
    EXPECT_EQ(QueuedRequests().size(), 1u);
    EXPECT_TRUE(answer.Login(kVk));
    bool login = false;
    for (const Queued& request : QueuedRequests())
        login = login || (request.network == kVk && request.type == sociallib::SNS_REQUEST_TYPE_LOGIN);
    EXPECT_TRUE(login);

    // Without a manager: nothing is supported or logged in, no login starts.
    manager.reset();
    EXPECT_FALSE(answer.IsSupported(kVk));
    EXPECT_FALSE(answer.IsLoggedIn(kFacebook));
    EXPECT_TRUE(answer.GetLoggedInNetworks().empty());
    EXPECT_FALSE(answer.Login(kFacebook));
    Drop();
    answer.ShareTemplate(kFacebook, 790);
    answer.RequestUserData(kVk, {"a"});
    EXPECT_TRUE(QueuedRequests().empty());
}

}  // namespace
}  // namespace sociallayer_test
