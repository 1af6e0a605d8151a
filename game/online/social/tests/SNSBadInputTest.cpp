// What other players and the networks send, at its worst, through the
// manager: a friends answer of 10,000 ids, a user's picture that is no
// image, a name of 300 bytes with control characters and format
// directives. The caches hold them as they came, the portraits draw the
// frame sprite alone for the bad picture (and the picture for a good one),
// and no log line of the run holds an access token or the community
// password, whatever was asked of the manager.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/graphics/PictureSprite.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/online/testing/SocialLayerFixture.h"
#include "lib/ovsociallib/src/ovlive/OVLiveOVSocialLib.h"

namespace sociallayer_test {
namespace {

using game::sns::TSNSData;

// The frame sprite: one 8 x 8 module over a blue texture.
constexpr const char* kFrameSprite = R"({
  "modules": [{"x": 0, "y": 0, "width": 8, "height": 8}],
  "frameModules": [{"module": 0}],
  "frames": [{"count": 1}]
})";

sociallib::SNSUserData WithPicture(const std::string& id, const std::string& name, const std::string& bytes) {
    const CDynamicMemoryStream picture(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return sociallib::SNSUserData({{"id", id}, {"name", name}}, picture);
}

class BadInputTest : public gametest::GraphicsTest, protected SocialWorld {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        PutSprite(game::PictureSpritePlayer::kFrameSprite, kFrameSprite);
        PutSolidTexture("portraitsprite.tga", 8, {0, 0, 255, 255});
        Start();
    }
    void TearDown() override {
        Stop();
        GraphicsTest::TearDown();
    }
    gametest::Pixel Drawn(game::SpritePlayer& portrait) {
        DrawAndKeepFrame([&portrait] { portrait.Draw(); }, ::testing::TempDir() + "/sns-portrait.png");
        return At(4, 4);
    }
};

TEST_F(BadInputTest, TheCachesHoldWhatCameAndABadPictureDrawsTheFrameOnly) {
    ScriptedNetwork& facebook = *networks[kFacebook];
    std::vector<std::string> many;
    for (int i = 0; i < 10000; ++i) many.push_back(std::to_string(100000000 + i));
    facebook.friends[0] = many;
    std::string odd(300, 'x');
    odd.replace(0, 9, "%s%n%999");
    for (const std::size_t at : {9u, 40u, 120u, 299u}) odd[at] = static_cast<char>(at % 32);
    odd[200] = '\x7f';
    odd[201] = '\n';
    facebook.name = odd;
    facebook.uid = "100000000";
    const std::string png = "\x89PNG\r\n\x1a\n but nothing after the signature";
    facebook.users[many[0]] = WithPicture(many[0], odd, png);
    // An 8 x 8 TGA, BGR on disk, rows from the top.
    std::string red("\0\0\x02\0\0\0\0\0\0\0\0\0\x08\0\x08\0\x18\x20", 18);
    for (int i = 0; i < 64; ++i) red += "\x01\x01\xff";
    facebook.users[many[2]] = WithPicture(many[2], "Red", red);
    manager->Login(kFacebook);
    Serve();
    const auto cache = manager->GetDataCache(kFacebook);
    std::string name;
    ASSERT_TRUE(cache->GetString(TSNSData::kName, name));
    EXPECT_EQ(name, odd);
    EXPECT_EQ(cache->GetList(TSNSData::kFriendsPlaying).size(), 10000u);
    // The library refuses user data for more than 100 ids at once.
    EXPECT_EQ(heard.back(), "207 failed 4");
    EXPECT_TRUE(cache->GetAllUserData().empty());

    manager->RequestUserData(kFacebook, {many[0], many[2]});
    Serve();
    ASSERT_TRUE(cache->HasUserData(many[0]));
    EXPECT_TRUE(cache->GetUserData(many[0]).hasData());
    EXPECT_EQ(cache->GetUserData(many[0]).data().getSize(), png.size());
    EXPECT_EQ(cache->GetUserData(many[0]).getValue("name"), odd);
    EXPECT_EQ(users.at(many[0]).picture.size(), png.size()) << "207 carries the bytes";

    const std::unique_ptr<game::PortraitSpritePlayer> bad = manager->MakePortrait(kFacebook, many[0]);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->GetPictureTexture(), nullptr);
    EXPECT_EQ(Drawn(*bad), (gametest::Pixel{0, 0, 255, 255})) << "the frame sprite's own texture";
    const std::unique_ptr<game::PortraitSpritePlayer> good = manager->MakePortrait(kFacebook, many[2]);
    ASSERT_NE(good, nullptr);
    ASSERT_NE(good->GetPictureTexture(), nullptr);
    const gametest::Pixel drawn = Drawn(*good);
    EXPECT_GT(drawn[0], 200);
    EXPECT_LT(drawn[2], 50);
    EXPECT_EQ(manager->MakePortrait(kFacebook, "never-cached"), nullptr);

    // The odd name fills a share as it is.
    manager->SetPlaceholder("%player%", TSNSData::kName);
    manager->Share(kFacebook, "%player% grew", "", "", "", "", 0, "", 2);
    ASSERT_FALSE(QueuedRequests().empty());
    EXPECT_EQ(QueuedRequests().back().texts[0], odd + " grew");
    Serve();

    // The secrets asked for and logged in with stay out of every log line.
    sociallib::OVLiveOVSocialLib::GetInstance()->setUserName("ann");
    sociallib::OVLiveOVSocialLib::GetInstance()->setPassword("community-password-31");
    EXPECT_EQ(manager->GetCredential(kCommunity), "community-password-31");
    EXPECT_EQ(manager->GetCredential(kFacebook), facebook.token);
    screen.savedUser = "bea";
    screen.savedPassword = "kept-password-55";
    manager->Login(kCommunity);
    Serve();
    ASSERT_FALSE(logLines.empty());
    for (const std::string& line : logLines) {
        for (const std::string& secret :
             {facebook.token, std::string("community-password-31"), std::string("kept-password-55")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace sociallayer_test
