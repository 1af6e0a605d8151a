// Shares, invitations and share templates through the manager into the real
// social library's queue: the request each share becomes by network and
// mode, a share handed over once and only to a logged-in network, the
// placeholders of the four texts, the wall post's result and its tracking,
// the invitation message of the community service and the number phone
// book's text message (found in its outbox), and the templates' texts.

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/SNSShareMsgManager.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/online/social/ShareTemplates.h"
#include "game/online/testing/SocialLayerFixture.h"
#include "platform/social/MessageComposer.h"

namespace sociallayer_test {
namespace {

using game::sns::ShareInfo;
using game::sns::ShareTemplates;
using game::sns::TSNSData;
using Texts = std::vector<std::string>;

// Calls the manager or the template layer and reads the outcome as requests waiting in the
// library's queue. Most checks look at the queue before the library runs, then call Drop so that
// the next case starts empty; where a result, a tracking entry or a sent message matters, Serve
// runs the queue first. The base fixture here logs four networks in and ties "%player%" to the
// cached name. A second fixture adds a table of three template rows and the texts their keys lead
// to.
class SharingTest : public SocialLayerTest {
protected:
    void SetUp() override {
        // The base goes first, since the networks and the manager used below come from it. Drop
        // goes last, so that tests counting requests do not see those the setup queued.
        SocialLayerTest::SetUp();
        for (const int network : {kFacebook, kCommunity, kWeibo, kVk}) networks[network]->loggedIn = true;
        manager->SetPlaceholder("%player%", TSNSData::kName);
        Drop();
    }
    // The friend id, the tracking id and the posted flag keep their defaults, so a story is a
    // plain post to the player's own wall that has not been handed over yet.
    static ShareInfo Story(int network, int mode = ShareInfo::kPost) {
        ShareInfo share;
        share.network = network;
        share.message = "msg";
        share.name = "title";
        share.link = "https://larkhollow.example.org/l";
        share.description = "desc";
        share.picture = "https://larkhollow.example.org/p.png";
        share.mode = mode;
        return share;
    }
};

TEST_F(SharingTest, EachShareBecomesTheRequestOfItsNetworkAndMode) {
    // The request's order is message, link, title, picture, description, which is not the order of
    // Share's parameters, where the description comes before the picture. Mixing the two up would
    // swap those texts without any compile error, as both are strings.
    const Texts wall{"msg",   "https://larkhollow.example.org/l",
                     "title", "https://larkhollow.example.org/p.png",
                     "desc",  "",
                     ""};
    // The friend's id comes first and one of the two empty texts at the end goes, so this request
    // has seven texts as well.
    const Texts friendsWall{
        "f9",   "msg", "https://larkhollow.example.org/l", "title", "https://larkhollow.example.org/p.png",
        "desc", ""};
    // A friend id outweighs the network's own way of posting: Sina Weibo posts without a dialog to
    // the player's wall, but uses the same friends' wall request as Facebook. A game request
    // carries the chosen ids and the description; message, link, title and picture do not appear
    // in its texts.
    const struct {
        int network;
        int mode;
        std::string friendId;
        int type;
        Texts texts;
    } cases[] = {
        {kFacebook, ShareInfo::kPost, "", sociallib::SNS_REQUEST_TYPE_POST_TO_WALL, wall},
        {kVk, ShareInfo::kPost, "", sociallib::SNS_REQUEST_TYPE_POST_TO_WALL, wall},
        {kCommunity, ShareInfo::kPost, "", sociallib::SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG, wall},
        {kWeibo, ShareInfo::kPost, "", sociallib::SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG, wall},
        {kFacebook, ShareInfo::kPost, "f9", sociallib::SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL, friendsWall},
        {kWeibo, ShareInfo::kPost, "f9", sociallib::SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL, friendsWall},
        {kFacebook,
         ShareInfo::kGameRequest,
         "",
         sociallib::SNS_REQUEST_TYPE_GAME_REQUEST,
         {"[a]", "[b]", "desc", ""}},
    };
    for (const auto& c : cases) {
        Drop();
        // The game request needs a list of friends, which only ShareWithFriends takes; Share has
        // room for a single friend id.
        if (c.mode == ShareInfo::kGameRequest) {
            manager->ShareWithFriends(c.network, "msg", "https://larkhollow.example.org/l", "title", "desc",
                                      "https://larkhollow.example.org/p.png", 0, {"a", "b"}, c.mode);
        } else {
            manager->Share(c.network, "msg", "https://larkhollow.example.org/l", "title", "desc",
                           "https://larkhollow.example.org/p.png", 0, c.friendId, c.mode);
        }
        const std::vector<Queued> queued = QueuedRequests();
        // The assertion stops the test before queued[0] would be read from an empty vector.
        ASSERT_EQ(queued.size(), 1u) << c.network << " " << c.mode << " " << c.friendId;
        EXPECT_EQ(queued[0].network, c.network);
        EXPECT_EQ(queued[0].type, c.type) << c.network << " " << c.mode << " " << c.friendId;
        EXPECT_EQ(queued[0].texts, c.texts) << c.network << " " << c.mode << " " << c.friendId;
    }
    // Any other mode sends nothing.
    Drop();
    // Facebook is logged in here, so the empty queue can only come from the mode.
    manager->Share(kFacebook, "msg", "", "", "", "", 0, "", 3);
    EXPECT_TRUE(QueuedRequests().empty());
}

TEST_F(SharingTest, AShareIsHandedOverOnceAndOnlyToALoggedInNetwork) {
    ShareInfo share = Story(kFacebook);
    manager->PostShare(share);
    EXPECT_TRUE(share.posted);
    // PostShare marks the caller's own object, and that mark is what turns the second call into
    // nothing. A share that was refused, like the offline one below, stays unmarked.
    manager->PostShare(share);
    EXPECT_EQ(QueuedTypes(), std::vector<int>{sociallib::SNS_REQUEST_TYPE_POST_TO_WALL});
    Drop();
    networks[kVk]->loggedIn = false;
    ShareInfo offline = Story(kVk);
    manager->PostShare(offline);
    EXPECT_FALSE(offline.posted);
    EXPECT_TRUE(QueuedRequests().empty());
    // A network the library does not support: not even its cache is made.
    manager->Share(sociallib::CLIENT_SNS_RENREN, "msg", "", "", "", "", 0, "", ShareInfo::kPost);
    EXPECT_TRUE(QueuedRequests().empty());
    // Asking the manager for a cache creates it, so the check for support has to come before the
    // login check or the fill touches the cache.
    EXPECT_FALSE(manager->HasDataCache(sociallib::CLIENT_SNS_RENREN));
}

TEST_F(SharingTest, PlaceholdersAreFilledInAllFourTexts) {
    const auto cache = manager->GetDataCache(kFacebook);
    // No name cached: Share removes "%player%"; ShareWithFriends keeps it.
    manager->Share(kFacebook, "%player% built a mill", "", "", "", "", 0, "", ShareInfo::kPost);
    // An empty list of friends with kPost is an ordinary wall post, so the message is text 0 in
    // both requests and the two can be compared directly.
    manager->ShareWithFriends(kFacebook, "%player% built a mill", "", "", "", "", 0, {}, ShareInfo::kPost);
    std::vector<Queued> queued = QueuedRequests();
    ASSERT_EQ(queued.size(), 2u);
    // Only the placeholder itself is cut out; the space that followed it stays at the front.
    EXPECT_EQ(queued[0].texts[0], " built a mill");
    EXPECT_EQ(queued[1].texts[0], "%player% built a mill");
    Drop();

    // With the name cached every text is filled, those beginning with it too;
    // a placeholder of a kind not cached stays.
    cache->SetString(TSNSData::kName, "Ann");
    // This placeholder is known to the manager but its kind has no value in Facebook's cache, so
    // "(%uid%)" comes through unchanged while "%player%" beside it is filled.
    manager->SetPlaceholder("%uid%", TSNSData::kUserId);
    manager->ShareWithFriends(kFacebook, "%player% built a mill", "https://l.example.org/?n=%player%",
                              "%player%'s town", "by %player% (%uid%)", "pic", 0, {}, ShareInfo::kPost);
    queued = QueuedRequests();
    ASSERT_EQ(queued.size(), 1u);
    // The filled description sits at index 4, behind the picture.
    EXPECT_EQ(queued[0].texts, (Texts{"Ann built a mill", "https://l.example.org/?n=Ann", "Ann's town", "pic",
                                      "by Ann (%uid%)", "", ""}));
    Drop();

    // A name holding the placeholder is inserted once: the fill ends.
    cache->SetString(TSNSData::kName, "Ann %player% Lee");
    // The name brings a new "%player%" with every insertion, so filling must not look at inserted
    // text again. Two placeholders in the message give exactly two names, each with its inner
    // "%player%" intact.
    manager->ShareWithFriends(kFacebook, "%player% and %player%", "", "%player%", "", "", 0, {},
                              ShareInfo::kPost);
    queued = QueuedRequests();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].texts[0], "Ann %player% Lee and Ann %player% Lee");
    EXPECT_EQ(queued[0].texts[2], "Ann %player% Lee");
    Drop();
    // Share removes the placeholder only when no name is cached; with one, the "%player%" inside
    // the inserted name survives here too.
    manager->Share(kFacebook, "%player%!", "", "", "", "", 0, "", ShareInfo::kPost);
    EXPECT_EQ(QueuedRequests().at(0).texts[0], "Ann %player% Lee!");
}

TEST_F(SharingTest, AWallPostsResultTracksItsShareAndRaises202) {
    // The community's post (23) has no result handler: its share is not
    // queued, so the Facebook post's result tracks the Facebook share.
    manager->Share(kCommunity, "first", "", "", "", "", 5, "", ShareInfo::kPost);
    // Were the community's share in the queue, this post's result would take it from the head and
    // track 5 instead of 790.
    manager->Share(kFacebook, "second", "", "", "", "", 790, "", ShareInfo::kPost);
    // Tracking id 0 keeps this share out of the tracking log, but its result still raises 202 for
    // network 12.
    manager->Share(kVk, "third", "", "", "", "", 0, "", ShareInfo::kPost);
    Serve();
    const std::string level = std::to_string(game::GetTrackingLevelValue());
    EXPECT_EQ(tracked, Log{"13049 790 52009 " + level});
    EXPECT_EQ(heard, (Log{"202 ok 4", "202 ok 12"}));
}

TEST_F(SharingTest, InvitationsOfTheCommunityAndOfTheNumberPhoneBook) {
    texts["STR_SNS_INVITE_DOWNLOAD"] = "Get Larkhollow";
    // The community's cache gets an id and no name, and the invitation puts that id in place of
    // "%player%", although the setup tied the placeholder to the name.
    manager->GetDataCache(kCommunity)->SetString(TSNSData::kUserId, "ann-77");
    manager->SendInvite(kCommunity, "Join %player%'s town!", {"bob", "cal"}, "ignored",
                        "https://larkhollow.example.org/invite");
    std::vector<Queued> queued = QueuedRequests();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, sociallib::SNS_REQUEST_TYPE_SEND_MESSAGE_TO);
    // The link is wrapped in HTML with the downloaded text's key as its label, and "true" is the
    // HTML flag. The fourth argument, "ignored", reaches none of the texts.
    EXPECT_EQ(
        queued[0].texts,
        (Texts{"Join ann-77's town! <a href=\"https://larkhollow.example.org/invite\">Get Larkhollow</a>",
               "[bob]", "[cal]", "", "true", "#0"}));
    Drop();

    // A text message: plain, HTML flag clear, which the phone book sends.
    manager->SendInvite(kNumbers, "Join %player% in Larkhollow!", {"+15550001"}, "",
                        "https://larkhollow.example.org/invite");
    queued = QueuedRequests();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].texts.back(), "#0");
    // Counting from the end finds the HTML flag whatever the number of recipients before it.
    EXPECT_EQ(queued[0].texts[queued[0].texts.size() - 2], "false");
    Serve();
    const std::vector<platform::ComposedMessage> sent = platform::ReadOutbox(outbox);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].mail);
    EXPECT_FALSE(sent[0].html);
    EXPECT_EQ(sent[0].recipients, Texts{"+15550001"});
    // The phone book has neither a name nor an id cached, so "%player%" is removed and leaves two
    // spaces. The link and its label follow as plain text.
    EXPECT_EQ(sent[0].body, "Join  in Larkhollow! https://larkhollow.example.org/invite Get Larkhollow");
    // Other requests write to the same log, so every line is searched instead of the last one.
    bool done = false;
    for (const std::string& line : logLines)
        done = done || line.find("SNS_REQUEST_TYPE_SEND_MESSAGE_TO of network 9 done") != std::string::npos;
    EXPECT_TRUE(done);
}

// Adds the template table, a singleton that is created and destroyed with each test so that no row
// passes from one to the next.
class TemplatesTest : public SharingTest {
protected:
    void SetUp() override {
        SharingTest::SetUp();
        // The instance has to exist before the first Add, which inserts into it.
        TSNSShareMsgManager::CreateInstance();
        Add(ShareTemplates::kInvitation, "K_INVITE", "K_INVITE_TITLE", "K_INVITE_TEXT", 0);
        Add(790, "K_MSG", "K_TITLE", "K_TEXT", 790);
        // None of this row's three keys is in the texts below, while its tracking value is not 0,
        // so a share of it tests missing texts and nothing else.
        Add(791, "K_MISSING", "K_MISSING_TOO", "K_MISSING_AS_WELL", 7);
        texts = {{"K_INVITE", "Come and see"},       {"K_INVITE_TITLE", "Larkhollow"},
                 {"K_INVITE_TEXT", "My town waits"}, {"K_MSG", "%player% grew"},
                 {"K_TITLE", "New level"},           {"K_TEXT", "Level up"}};
        // The name is cached for Facebook alone, which is why "%player% grew" is checked as "Ann
        // grew" only in Facebook's request.
        manager->GetDataCache(kFacebook)->SetString(TSNSData::kName, "Ann");
        templates = std::make_unique<ShareTemplates>(*manager);
    }
    void TearDown() override {
        TSNSShareMsgManager::DestroyInstance();
        SharingTest::TearDown();
    }
    // The addresses are made from the id, with a letter for their column: row 790 has t790 as
    // link, p790 as picture and w790 as Sina Weibo's picture. An expected text therefore shows
    // both the row and the column it was read from.
    static void Add(int id, const char* message, const char* name, const char* description, int tracking) {
        auto row = std::make_shared<CSNSShareMsgEntity>();
        row->SetId(id);
        row->SetTextKey1(message);
        row->SetString1("https://larkhollow.example.org/t" + std::to_string(id));
        row->SetTextKey2(name);
        row->SetTextKey3(description);
        row->SetString2("https://larkhollow.example.org/p" + std::to_string(id) + ".png");
        row->SetString4("https://larkhollow.example.org/w" + std::to_string(id) + ".png");
        row->SetInt1(tracking);
        TSNSShareMsgManager::GetInstance()->Insert(id, row);
    }
    std::unique_ptr<ShareTemplates> templates;
};

TEST_F(TemplatesTest, TemplatesBecomePostsOrTheInvitationsGameRequest) {
    // The invitation's row has tracking value 0 and is sent all the same; the rule that 0 stops a
    // share is checked further down for ready texts.
    templates->ShareTemplate(kFacebook, ShareTemplates::kInvitation, "");
    templates->ShareTemplate(kFacebook, 790, "");
    templates->ShareTemplate(kWeibo, 790, "");
    templates->ShareTemplate(kFacebook, 791, "");
    const std::vector<Queued> queued = QueuedRequests();
    ASSERT_EQ(queued.size(), 4u);
    // The game request goes first: the library puts it before the posts.
    EXPECT_EQ(queued[0].type, sociallib::SNS_REQUEST_TYPE_GAME_REQUEST);
    // No friends were chosen, so the description is the first text, with no ids before it.
    EXPECT_EQ(queued[0].texts, (Texts{"My town waits", ""}));
    EXPECT_EQ(queued[1].type, sociallib::SNS_REQUEST_TYPE_POST_TO_WALL);
    EXPECT_EQ(queued[1].texts, (Texts{"Ann grew", "https://larkhollow.example.org/t790", "New level",
                                      "https://larkhollow.example.org/p790.png", "Level up", "", ""}));
    EXPECT_EQ(queued[2].type, sociallib::SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG);
    EXPECT_EQ(queued[2].texts[3], "https://larkhollow.example.org/w790.png") << "Sina Weibo's picture";
    // Text keys the table lacks: empty texts, the link and the picture kept.
    EXPECT_EQ(queued[3].texts, (Texts{"", "https://larkhollow.example.org/t791", "",
                                      "https://larkhollow.example.org/p791.png", "", "", ""}));
    // The invitation to chosen friends, as a post on Sina Weibo.
    Drop();
    templates->ShareTemplateToFriends(kWeibo, ShareTemplates::kInvitation, {"a", "b"}, "", ShareInfo::kPost);
    templates->ShareTemplateToFriends(kFacebook, ShareTemplates::kInvitation, {"a", "b"}, "",
                                      ShareInfo::kGameRequest);
    // The order is again the library's and not that of the calls: Facebook's game request was made
    // second but stands first.
    EXPECT_EQ(QueuedTypes(), (std::vector<int>{sociallib::SNS_REQUEST_TYPE_GAME_REQUEST,
                                               sociallib::SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG}));
    EXPECT_EQ(QueuedRequests()[0].texts, (Texts{"[a]", "[b]", "My town waits", ""}));
}

TEST_F(TemplatesTest, NothingIsSharedWithoutATemplateATrackingValueOrTheNetwork) {
    // Id 0 means no template and sends nothing through either call.
    templates->ShareTemplate(kFacebook, 0, "");
    templates->ShareTemplateToFriends(kFacebook, 0, {"a"}, "", ShareInfo::kGameRequest);
    // The second to last argument is the tracking value. The same texts go out further down with
    // 3, so it is the 0 that stops them here.
    templates->ShareTexts(kFacebook, "msg", "title", "desc", "link", "pic", 0, "");
    EXPECT_TRUE(QueuedRequests().empty());
    // An id that is not 0 but has no row also sends nothing, and leaves a log line naming the id.
    templates->ShareTemplate(kFacebook, 4242, "");
    EXPECT_TRUE(QueuedRequests().empty());
    bool logged = false;
    for (const std::string& line : logLines)
        logged = logged || line.find("no share template 4242") != std::string::npos;
    EXPECT_TRUE(logged);
    // Both template 790 and the ready texts with value 3 would otherwise be sent, so the empty
    // queue comes from the unreachable network. Nothing is kept for later either: once it is
    // reachable again, the queue holds the new share alone.
    reachable = false;
    templates->ShareTemplate(kFacebook, 790, "");
    templates->ShareTexts(kFacebook, "msg", "title", "desc", "link", "pic", 3, "");
    EXPECT_TRUE(QueuedRequests().empty());
    reachable = true;
    // Ready texts, in their own order: name and description before the link.
    templates->ShareTexts(kFacebook, "msg", "title", "desc", "link", "pic", 3, "");
    ASSERT_EQ(QueuedRequests().size(), 1u);
    EXPECT_EQ(QueuedRequests()[0].texts, (Texts{"msg", "link", "title", "pic", "desc", "", ""}));
    // Cancelling drops what waits.
    templates->CancelShares();
    EXPECT_TRUE(QueuedRequests().empty());
}

}  // namespace
}  // namespace sociallayer_test
