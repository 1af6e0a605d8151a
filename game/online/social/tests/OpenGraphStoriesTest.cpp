// The open-graph stories of the layer's social networks: the object's
// address of each story kind, every value encoded into it, an address that
// would not fit never published, and the session's automatic sharing in
// front of it all (off: not even the tracking request).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/online/social/OpenGraphStories.h"
#include "game/online/social/SocialNetworksAnswer.h"

namespace {

using game::sns::OpenGraphStory;

constexpr const char* kBase = "https://portal.test/ios/1242/public/fb_og";

TEST(OpenGraphStories, EachStoryKindHasItsActionObjectAndAddress) {
    struct Case {
        int index;
        game::StoryValues values;
        const char* action;
        const char* type;
        const char* url;
    };
    const Case cases[] = {
        {0,
         {{"name", "STR_ACH_40"}},
         "win",
         "trophy",
         "/bm_og_trophy.php?object_type=trophy&ov_locale=EN&name=STR_ACH_40"},
        {1,
         {{"name", "Shells"}},
         "trade",
         "collection",
         "/bm_og_collection.php?object_type=collection&ov_locale=EN&name=Shells"},
        {2,
         {{"name", "A&B=C D"}},
         "receive",
         "gift",
         "/bm_og_gift.php?object_type=gift&ov_locale=EN&name=A%26B%3DC%20D"},
        {3, {{"lvl", "12"}}, "reach", "level", "/bm_og_level.php?object_type=level&ov_locale=EN&lvl=12"},
        {4,
         {{"name", "quest#1/é"}},
         "complete",
         "quest",
         "/bm_og_quest.php?object_type=quest&ov_locale=EN&name=quest%231%2F%C3%A9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        OpenGraphStory story;
        ASSERT_TRUE(game::sns::BuildOpenGraphObjectUrl(kBase, c.index, c.index, "EN", c.values, story));
        EXPECT_EQ(story.action, c.action);
        EXPECT_EQ(story.objectType, c.type);
        EXPECT_EQ(story.objectUrl, std::string(kBase) + c.url);
    }
    OpenGraphStory story;
    EXPECT_FALSE(game::sns::BuildOpenGraphObjectUrl(kBase, 5, 5, "EN", {}, story));
    EXPECT_FALSE(game::sns::BuildOpenGraphObjectUrl(kBase, -1, 0, "EN", {}, story));
    EXPECT_FALSE(game::sns::BuildOpenGraphObjectUrl("", 3, 3, "EN", {}, story));
}

TEST(OpenGraphStories, AnAddressOver2047CharactersIsNotBuilt) {
    const std::string head = std::string(kBase) + "/bm_og_gift.php?object_type=gift&ov_locale=EN&name=";
    OpenGraphStory story;
    const std::string fits(2047 - head.size(), 'x');
    ASSERT_TRUE(game::sns::BuildOpenGraphObjectUrl(kBase, 2, 2, "EN", {{"name", fits}}, story));
    EXPECT_EQ(story.objectUrl.size(), 2047u);
    EXPECT_FALSE(game::sns::BuildOpenGraphObjectUrl(kBase, 2, 2, "EN", {{"name", fits + "x"}}, story));
    // An encoded byte counts as its three characters.
    EXPECT_FALSE(
        game::sns::BuildOpenGraphObjectUrl(kBase, 2, 2, "EN", {{"name", fits.substr(2) + "&"}}, story));
}

// The layer's networks behind the session's gate: with sharing on, the
// tracking request and the publishing; off, nothing; an address too long,
// the tracking request alone and a logged line.
TEST(OpenGraphStories, TheNetworksPublishBehindTheSharingGate) {
    game::sns::SocialNetworksAnswer networks;
    std::vector<std::string> published, logged;
    int tracked = 0;
    game::sns::StoryPublisher publisher;
    publisher.base = [] { return std::string(kBase); };
    publisher.languageTag = [] { return std::string("FR"); };
    publisher.crossPromotionTracking = [&](int action) {
        EXPECT_EQ(action, 0);
        ++tracked;
    };
    publisher.publish = [&](const std::string& action, const std::string& type, const std::string& url) {
        published.push_back(action + " " + type + " " + url);
    };
    publisher.log = [&](const std::string& line) { logged.push_back(line); };
    networks.SetStoryPublisher(publisher);
    bool sharing = false;
    game::SharingGatedNetworks session([&]() -> game::ISocialNetworks& { return networks; },
                                       [&] { return sharing; });
    session.PostStory(3, 3, {{"lvl", "12"}});
    EXPECT_EQ(tracked, 0);
    EXPECT_TRUE(published.empty());
    sharing = true;
    session.PostStory(3, 3, {{"lvl", "12"}});
    EXPECT_EQ(tracked, 1);
    EXPECT_EQ(published, std::vector<std::string>{std::string("reach level ") + kBase +
                                                  "/bm_og_level.php?object_type=level&ov_locale=FR&lvl=12"});
    session.PostStory(2, 2, {{"name", std::string(3000, 'g')}});
    EXPECT_EQ(tracked, 2);
    EXPECT_EQ(published.size(), 1u) << "too long: not published";
    EXPECT_EQ(logged.size(), 1u);
}

}  // namespace
