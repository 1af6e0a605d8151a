// The Interact screen's sheets, their choices and the alerts' answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ovlive2/screens/InteractSheet.h"

namespace ovlive2_test {
namespace {

using ovlive2::InteractAction;
using ovlive2::InteractDetails;
using Kind = InteractAction::Kind;

InteractDetails Player(bool isFriend, bool showRate, bool showAdd) {
    InteractDetails d;
    d.userId = "42";
    d.userName = "Ann";
    d.gameId = "8";
    d.interactFriend = true;
    d.isFriend = isFriend;
    d.showRate = showRate;
    d.showAddFriend = showAdd;
    return d;
}

InteractDetails Game() {
    InteractDetails d;
    d.gameId = "8";
    d.recommendGame = true;
    return d;
}

TEST(InteractSheet, SheetsAndWhatTheirButtonsDo) {
    struct Choice {
        Kind kind;
        const char* path;
    };
    struct Case {
        const char* label;
        InteractDetails details;
        const char* title;
        std::vector<std::string> buttons;
        std::vector<Choice> choices;  // index 0 on, the cancel button last
    };
    const Choice invite{Kind::kOpenPage, "/ovive/challenges/create-challenge?challenged_user_id=42"};
    const Choice compare{Kind::kOpenPage, "/ovive/games/compare/uid/42"};
    const Choice message{Kind::kSendMessage, ""};
    const Choice nothing{Kind::kNothing, ""};
    const Case cases[] = {
        {"friend with rating",
         Player(true, true, false),
         "Interact",
         {"Invite to play", "Send Message", "Compare Games", "Rate", "Delete Friend"},
         {invite, message, compare, {Kind::kRateAlert, ""}, {Kind::kDeleteAlert, ""}, nothing}},
        {"friend without rating",
         Player(true, false, true),
         "Interact",
         {"Invite to play", "Send Message", "Compare Games", "Delete Friend"},
         {invite, message, compare, {Kind::kDeleteAlert, ""}, nothing}},
        {"not a friend, may be added",
         Player(false, true, true),
         "Interact",
         {"Send Message", "Compare Games", "Add as friend"},
         {message, compare, {Kind::kOpenPage, "/ovive/account/add-friend/uid/42"}, nothing}},
        {"not a friend",
         Player(false, false, false),
         "Interact",
         {"Send Message", "Compare Games"},
         {message, compare, nothing}},
        {"recommend game",
         Game(),
         "Recommend game via",
         {"Email", "Twitter", "Facebook"},
         {{Kind::kSendMail, "/ovive/games/recommend-via-mail/id/%@"},
          {Kind::kOpenPage, "/ovive/games/recommend-via-twitter/id/8"},
          {Kind::kOpenPage, "/ovive/games/show-game/gid/8/fb_send/yes"},
          nothing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ovlive2::ActionSheet sheet = ovlive2::InteractSheet(c.details, 0);
        EXPECT_TRUE(sheet.shown);
        EXPECT_EQ(sheet.title, c.title);
        EXPECT_EQ(sheet.buttons, c.buttons);
        EXPECT_EQ(sheet.cancel, "Cancel");
        ASSERT_EQ(c.choices.size(), sheet.buttons.size() + 1);
        for (std::size_t i = 0; i < c.choices.size(); ++i) {
            const InteractAction action = ovlive2::InteractChoice(c.details, static_cast<int>(i));
            EXPECT_EQ(action.kind, c.choices[i].kind) << i;
            EXPECT_EQ(action.path, c.choices[i].path) << i;
            if (action.kind == Kind::kSendMessage) {
                EXPECT_EQ(action.userId, "42");
                EXPECT_EQ(action.userName, "Ann");
            }
            if (action.kind == Kind::kSendMail) {
                EXPECT_EQ(action.gameId, "8");
            }
        }
    }
    EXPECT_FALSE(ovlive2::InteractSheet(InteractDetails{}, 0).shown);
    EXPECT_EQ(ovlive2::InteractChoice(InteractDetails{}, 0).kind, Kind::kNothing);
    EXPECT_EQ(ovlive2::InteractSheet(Player(true, false, false), 1).title, "Interagir");
}

TEST(InteractSheet, AlertsAndTheirAnswers) {
    const InteractDetails d = Player(true, true, false);
    const ovlive2::InteractAlert rate = ovlive2::RateAlert(0);
    EXPECT_EQ(rate.message, "Rate");
    EXPECT_EQ(rate.buttons, (std::vector<std::string>{"Thumbs up", "Thumbs down", "Cancel"}));
    const ovlive2::InteractAlert remove = ovlive2::DeleteAlert(0);
    EXPECT_EQ(remove.message, "Delete Friend");
    EXPECT_EQ(remove.buttons, (std::vector<std::string>{"Cancel", "OK"}));
    struct Case {
        int buttons, index;
        Kind kind;
        const char* path;
    };
    const Case cases[] = {
        {3, 0, Kind::kOpenPage, "/ovive/friends/evaluate/fid/42/value/1/iDelete=1"},
        {3, 1, Kind::kOpenPage, "/ovive/friends/evaluate/fid/42/value/0/iDelete=1"},
        {3, 2, Kind::kNothing, ""},
        {2, 1, Kind::kOpenPage, "/ovive/friends/delete-friend/uid/42"},
        {2, 0, Kind::kNothing, ""},
    };
    for (const Case& c : cases) {
        const InteractAction action = ovlive2::InteractAlertAnswer(d, c.buttons, c.index);
        EXPECT_EQ(action.kind, c.kind) << c.buttons << "/" << c.index;
        EXPECT_EQ(action.path, c.path) << c.buttons << "/" << c.index;
    }
    InteractDetails odd = d;
    odd.userId = "4/../x?y";  // a page value stays one path segment
    EXPECT_EQ(ovlive2::InteractChoice(odd, 2).path, "/ovive/games/compare/uid/4%2F..%2Fx%3Fy");
    odd.userId.clear();  // formatted as it is
    EXPECT_EQ(ovlive2::InteractChoice(odd, 2).path, "/ovive/games/compare/uid/");
}

}  // namespace
}  // namespace ovlive2_test
