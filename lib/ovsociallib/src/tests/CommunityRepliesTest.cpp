// The replies of the community request components, one table of fixtures
// per component: each case hands its replies to the component as the
// manager would and compares what the component keeps (shown as a short
// text) and what the client heard. Fields longer than their buffers are cut
// (AddressSanitizer watches the copies); counts a reply announces never
// size the lists beyond what it holds.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVWTLeaderboard.h"
#include "lib/ovsociallib/src/ovlive/OVWTLogin.h"
#include "lib/ovsociallib/src/ovlive/OVWTMessage.h"
#include "lib/ovsociallib/src/ovlive/OVWTUser.h"
#include "lib/ovsociallib/src/ovlive/OVWTUserFriend.h"
#include "lib/ovsociallib/src/tests/CommunityTestSupport.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

// Keeps a null getter apart from an empty text: "country=null" means no value is held, "country="
// that a reply set an empty one.
std::string Or(const char* text) {
    return text == nullptr ? "null" : text;
}

std::string Repeat(char c, std::size_t count) {
    return std::string(count, c);
}

struct ReplyCase {
    std::vector<std::string> replies;  // full reply texts, handed over in order
    std::string kept;                  // the component's values after the last
    std::vector<std::string> heard;    // the client's events for the last reply
};

// Components without a server: nothing here sends.
class CommunityReplies : public ::testing::Test {
protected:
    // The caller names Component, and Show is deduced. Each case gets a component of its own, but
    // its replies all go to that one, so a case can show what a later reply keeps or clears. A
    // case needs at least one reply, because the label is taken from the last.
    template <typename Component, typename Show>
    void Run(const std::vector<ReplyCase>& cases, Show show,
             const std::function<void(Component&)>& prepare = {}) {
        for (const ReplyCase& c : cases) {
            Component component(context);
            // Runs before the first clear, so client events caused by the preparation do not
            // count.
            if (prepare) prepare(component);
            for (const std::string& text : c.replies) {
                client.events.clear();
                // The component takes the reply by non-const reference, so it gets a copy. The 99
                // should not show up in the events, which carry the number inside the reply.
                std::string reply = text;
                component.OnUpdateResponse(99, reply, true);
            }
            const std::string label = c.replies.back().substr(0, 60);
            EXPECT_EQ(show(component), c.kept) << label;
            EXPECT_EQ(client.events, c.heard) << label;
        }
    }

    OVWTManager manager;
    RecordingClient client;
    CommunityConfig config;
    CommunitySettings settings;
    // Built from the four members above and so declared after them: members are initialised in
    // declaration order.
    CommunityContext context{manager, client, config, settings};
};

std::string ShowLogin(const OVWTLogin& login) {
    std::string out = login.isLoggedIn() ? "in" : "out";
    // Empty fields are left out, so an expected "out u=ann" also states that the others are unset.
    // Numbers count as unset at 0.
    const auto add = [&out](const char* key, const std::string& value) {
        if (!value.empty()) out += std::string(" ") + key + "=" + value;
    };
    add("u", login.GetUserName());
    add("t", login.GetSessionT() != 0 ? std::to_string(login.GetSessionT()) : "");
    add("un", login.GetUserNumber());
    add("n", login.GetN());
    add("gct", login.GetGct());
    add("tk", login.GetToken());
    add("tke", login.GetTokenExpiry() != 0 ? std::to_string(login.GetTokenExpiry()) : "");
    add("sid", login.GetSid());
    add("suggested", login.GetSuggestedName());
    add("e1", login.GetErrorText1());
    add("e2", login.GetErrorText2());
    const auto& push = login.GetPushInformation();
    if (!push.text1.empty())
        out += " push=" + push.text1 + "," + std::to_string(push.number1) + "," + push.text2 + "," +
               std::to_string(push.number2) + "," + push.text3 + "," + push.text4 + "," + push.text5;
    if (!login.GetTriples().empty()) {
        out += " triples=";
        for (const auto& triple : login.GetTriples())
            out += "[" + std::to_string(triple.first) + "," + std::to_string(triple.second) + "," +
                   triple.text + "]";
    }
    if (login.GetWideValue() != 0) out += " wide=" + std::to_string(login.GetWideValue());
    return out;
}

// Login state and fields are separate: a login without "t" fails with 40 yet keeps "u", and the
// logout reply gives "out" while "u" and "t" stay. Extra error fields depend on code and function
// together, 206 on 15 and 48 on 11; the case that swaps them ends as a bare "out".
TEST_F(CommunityReplies, Login) {
    // Longer than the 127 characters kept. The cut touches the stored value alone: the client's
    // event still carries all 300.
    const std::string longSid = Repeat('s', 300);
    // "tke" comes out sixtyfold: 2 gives 120, and 99999999 would give 5999999940, so it is held at
    // 2147483647. Reply 95 splits records at '|' and fields at '^': "1^2^x" becomes [1,2,x], and
    // an empty payload still makes one record of zeros. Other texts are cut at 17 (suggested
    // name), 31 (third push field), 49 (error texts) and 255 characters (triple text).
    const std::vector<ReplyCase> cases = {
        {{"f|15|r|s|u|ann|t|5|un|77|n|Ann|gct|g1|tk|tok|tke|2|sid|s1|"},
         "in u=ann t=5 un=77 n=Ann gct=g1 tk=tok tke=120 sid=s1",
         {"success 15 u|ann|t|5|un|77|n|Ann|gct|g1|tk|tok|tke|2|sid|s1|"}},
        // "u" and "t" are required; an empty "t" is a missing one.
        {{"f|15|r|s|t|5|"}, "out", {"failure 15 40"}},
        {{"f|15|r|s|u|ann|"}, "out u=ann", {"failure 15 40"}},
        {{"f|15|r|s|u|ann|t||"}, "out u=ann", {"failure 15 40"}},
        // The pairs end at the first empty key; the first pair of a key wins;
        // a pair without a value is skipped.
        {{"f|15|r|s|u|ann||x|t|5|"}, "out u=ann", {"failure 15 40"}},
        {{"f|15|r|s|u|ann|u|bob|t|5|"}, "in u=ann t=5", {"success 15 u|ann|u|bob|t|5|"}},
        {{"f|15|r|s|u||u|bob|t|5|"}, "in u=bob t=5", {"success 15 u||u|bob|t|5|"}},
        // "sid" stays as it was when a later reply has none; it holds 127 characters.
        {{"f|15|r|s|u|ann|t|5|sid|s1|", "f|15|r|s|u|ann|t|6|"},
         "in u=ann t=6 sid=s1",
         {"success 15 u|ann|t|6|"}},
        {{"f|15|r|s|u|ann|t|5|sid|" + longSid + "|"},
         "in u=ann t=5 sid=" + longSid.substr(0, 127),
         {"success 15 u|ann|t|5|sid|" + longSid + "|"}},
        {{"f|15|r|s|u|ann|t|5|tke|99999999|"},
         "in u=ann t=5 tke=2147483647",
         {"success 15 u|ann|t|5|tke|99999999|"}},
        // Keep-alive refreshes "t"; the logout reply ends the session.
        {{"f|15|r|s|u|ann|t|5|", "f|16|r|s|t|42|"}, "in u=ann t=42", {"success 16 t|42|"}},
        {{"f|15|r|s|u|ann|t|5|", "f|17|r|s|"}, "out u=ann t=5", {"success 17 "}},
        // Errors keep their extra fields: 206 on a login, 48 on a registration.
        {{"f|15|r|e|206|Banned|Until May|"}, "out e1=Banned e2=Until May", {"failure 15 206"}},
        {{"f|15|r|e|206|" + Repeat('a', 80) + "|" + Repeat('b', 80) + "|"},
         "out e1=" + Repeat('a', 49) + " e2=" + Repeat('b', 49),
         {"failure 15 206"}},
        {{"f|11|r|e|48|u|ann2|"}, "out suggested=ann2", {"failure 11 48"}},
        {{"f|11|r|e|48|u|" + Repeat('n', 40) + "|"}, "out suggested=" + Repeat('n', 17), {"failure 11 48"}},
        {{"f|11|r|e|48|x|ann2|"}, "out", {"failure 11 48"}},
        {{"f|11|r|e|206|a|b|", "f|15|r|e|48|u|ann2|"}, "out", {"failure 15 48"}},
        // Push information, reply 95's triples and reply 127's wide value.
        {{"f|83|r|s|host|2195|" + Repeat('e', 40) + "|7|a|b|c|"},
         "out push=host,2195," + Repeat('e', 31) + ",7,a,b,c",
         {"success 83 host|2195|" + Repeat('e', 40) + "|7|a|b|c|"}},
        {{"f|95|r|s|1^2^x|3^4^" + Repeat('y', 300)},
         "out triples=[1,2,x][3,4," + Repeat('y', 255) + "]",
         {"success 95 1^2^x|3^4^" + Repeat('y', 300)}},
        {{"f|95|r|s|"}, "out triples=[0,0,]", {"success 95 "}},
        {{"f|127|r|s|k|-7|"}, "out wide=-7", {"success 127 k|-7|"}},
        {{"f|11|r|s|"}, "out", {"success 11 "}},
    };
    Run<OVWTLogin>(cases, ShowLogin);
}

// A rank or score of -666666 is what the board returns when it holds none, and a row count of -1
// stands for no list.
std::string ShowLeaderboard(const OVWTLeaderboard& board) {
    std::string out = "rows=" + std::to_string(board.getRowCount()) +
                      " rank=" + std::to_string(board.getPlayerRank()) +
                      " score=" + std::to_string(board.getPlayerScore());
    if (!board.getPlayerExtra().empty()) out += " extra=" + board.getPlayerExtra();
    // Goes one position past each end: for 3 rows it asks for -1 to 3, without a list for -1
    // alone. The outside positions print nothing while they return the fallbacks, so any other
    // value breaks the comparison.
    for (int i = -1; i <= board.getRowCount(); ++i) {
        const std::string row = std::to_string(board.getRowRank(i)) + " " + Or(board.getRowName(i)) + " " +
                                Or(board.getRowExtra(i)) + " " + std::to_string(board.getRowScore(i));
        if (i >= 0 && i < board.getRowCount()) {
            out += " [" + row + "]";
        } else if (row != "-1 null null -666666") {
            out += " outside:" + row;  // a position outside the list must read the fallbacks
        }
    }
    return out;
}

// The function id decides the layout. 111 and 12 start with a head, "y" with the player's rank,
// name and score or "n" without them; 13 and 112 go straight to the rows; 110 and 0 bring the
// player's rank after "r". The success events carry no payload, unlike those of the login.
TEST_F(CommunityReplies, Leaderboard) {
    // A row has three fields here, so its extra reads null. A rank of -1 in the head counts as
    // none, and its score of 0 is ignored with it. A head that stops after its rank, "y|3|", keeps
    // rank 3 and score 0 but yields no list.
    const std::vector<ReplyCase> plain = {
        {{"f|111|r|s|y|3|me|900|1|ann|1200|2|bob|1100|3|me|900|"},
         "rows=3 rank=3 score=900 [1 ann null 1200] [2 bob null 1100] [3 me null 900]",
         {"success 111 "}},
        {{"f|111|r|s|n|1|ann|1200|2|bob|1100|3|me|900|"},
         "rows=3 rank=-666666 score=-666666 [1 ann null 1200] [2 bob null 1100] [3 me null 900]",
         {"success 111 "}},
        {{"f|12|r|s|y|-1|me|0|1|ann|1200|"},
         "rows=1 rank=-666666 score=-666666 [1 ann null 1200]",
         {"success 12 "}},
        // A head that is neither "y" nor "n" leaves no list, and forgets the last one.
        {{"f|111|r|s|x|1|ann|1200|"}, "rows=-1 rank=-666666 score=-666666", {"success 111 "}},
        {{"f|111|r|s|n|1|ann|1200|", "f|111|r|s|q|"}, "rows=-1 rank=-666666 score=-666666", {"success 111 "}},
        {{"f|111|r|s|y|3|"}, "rows=-1 rank=3 score=0", {"success 111 "}},
        // Lists without a head, and the score upload's rank.
        {{"f|13|r|s|1|ann|1200|2|bob|1100|"},
         "rows=2 rank=-666666 score=-666666 [1 ann null 1200] [2 bob null 1100]",
         {"success 13 "}},
        {{"f|112|r|s|7|zed|5|"}, "rows=1 rank=-666666 score=-666666 [7 zed null 5]", {"success 112 "}},
        {{"f|110|r|s|s|1500|r|4|"}, "rows=-1 rank=4 score=-666666", {"success 110 "}},
        {{"f|0|r|s|s|1500|r|9|"}, "rows=-1 rank=9 score=-666666", {"success 0 "}},
    };
    Run<OVWTLeaderboard>(plain, ShowLeaderboard);

    // With the extra column asked for (the send is refused here: no address).
    const std::vector<ReplyCase> extra = {
        {{"f|111|r|s|y|3|me|gold|900|1|ann|silver|1200|2|bob|bronze|1100|"},
         "rows=2 rank=3 score=900 extra=gold [1 ann silver 1200] [2 bob bronze 1100]",
         {"success 111 "}},
        // The head counts four separators here: a partial row is no row.
        {{"f|111|r|s|y|3|me|gold|900|1|ann|silver|1200|x|y|"},
         "rows=1 rank=3 score=900 extra=gold [1 ann silver 1200]",
         {"success 111 "}},
        {{"f|111|r|s|y|-1|me|0|1|ann|silver|1200|"},
         "rows=1 rank=-666666 score=-666666 [1 ann silver 1200]",
         {"success 111 "}},
        {{"f|111|r|s|n|1|ann|silver|1200|"},
         "rows=1 rank=-666666 score=-666666 [1 ann silver 1200]",
         {"success 111 "}},
    };
    // Called for what it leaves behind: the component remembers the request for the extra column
    // although the send fails, and then reads four fields a row. The head grows too,
    // "y|3|me|gold|900|", but not at rank -1, where the first row follows "y|-1|me|0|" directly.
    Run<OVWTLeaderboard>(extra, ShowLeaderboard,
                         [](OVWTLeaderboard& board) { board.sendRankGet(-1, 0, 10, 1, 1, false); });
}

// Empty texts are printed too, so the commas show which of an item's six slots a text landed in.
std::string ShowMessages(const OVWTMessage& message) {
    std::string out = "items=" + std::to_string(message.Items().size());
    for (const auto& item : message.Items()) {
        out += " [" + std::to_string(item.numberA) + "," + std::to_string(item.numberB);
        for (const std::string& text : item.texts) out += "," + text;
        out += item.flag ? ",on]" : ",off]";
    }
    out += " table=";
    // Printed in full, six rows of three numbers, so a value in the wrong cell shows.
    for (const auto& row : message.NumberTable())
        for (const std::int32_t n : row) out += std::to_string(n) + ".";
    if (!message.WholeReply().empty()) out += " whole=" + message.WholeReply();
    if (message.SingleNumber() != 0) out += " single=" + std::to_string(message.SingleNumber());
    return out;
}

// The function id picks the store: the table for 74, items for 75 and 92, the unchanged text for
// 76 and 93, one number for 91. Reply 77 stores nothing and still succeeds. The items of 92 have
// one number and four texts, which go to slots one, four, five and six.
TEST_F(CommunityReplies, Message) {
    // A table that no reply has filled. The cases other than 74's expect it, so their replies must
    // leave the table alone.
    const std::string zeros = " table=0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.";
    // In reply 74 a record's first '^' field is skipped and the next three fill a row: "x^7" gives
    // 7.0.0, an empty record a row of zeros, and the 9 in "x^1^1^1^9" is dropped. Reply 75 does
    // not follow slot order: "ta^tc^tb^tf" lands as ta, tb, tc and, in slot six, tf. The count
    // after "h" is only an upper limit: 1000000 with two items gives 2, 1 gives 1 and -4 none.
    const std::vector<ReplyCase> cases = {
        {{"f|74|r|s|x^1^2^3|x^4^5^6|x^7|||x^1^1^1^9|"},
         "items=0 table=1.2.3.4.5.6.7.0.0.0.0.0.0.0.0.1.1.1.",
         {"success 74 "}},
        {{"f|75|r|s|h|2|z|5^6^ta^tc^tb^tf^1|7^8^a2^c2^b2^f2^0|"},
         "items=2 [5,6,ta,tb,tc,,,tf,on] [7,8,a2,b2,c2,,,f2,off]" + zeros,
         {"success 75 "}},
        // Announced counts are held to the items present (and to 500).
        {{"f|75|r|s|h|1000000|z|5^6^ta|7^8^a2|"},
         "items=2 [5,6,ta,,,,,,off] [7,8,a2,,,,,,off]" + zeros,
         {"success 75 "}},
        {{"f|75|r|s|h|1|z|5^6^ta|7^8^a2|"}, "items=1 [5,6,ta,,,,,,off]" + zeros, {"success 75 "}},
        {{"f|75|r|s|h|-4|z|5^6^ta|"}, "items=0" + zeros, {"success 75 "}},
        {{"f|92|r|s|h|1|z|9^ta^td^te^" + Repeat('f', 200) + "|"},
         "items=1 [9,0,ta,,,td,te," + Repeat('f', 127) + ",off]" + zeros,
         {"success 92 "}},
        {{"f|76|r|s|a|b|c|"}, "items=0" + zeros + " whole=a|b|c|", {"success 76 "}},
        {{"f|93|r|s|kept"}, "items=0" + zeros + " whole=kept", {"success 93 "}},
        {{"f|91|r|s|12|x|"}, "items=0" + zeros + " single=12", {"success 91 "}},
        {{"f|77|r|s|"}, "items=0" + zeros, {"success 77 "}},
    };
    Run<OVWTMessage>(cases, ShowMessages);
}

// Avatar values exist twice, printed as own and named, so a case shows that filling one set leaves
// the other null.
std::string ShowUser(const OVWTUser& user) {
    std::string out = "name=" + Or(user.getUserName()) + " email=" + Or(user.getEmail()) +
                      " country=" + Or(user.getCountry()) + " first=" + Or(user.getFirstName()) +
                      " last=" + Or(user.getLastName()) + " female=" + (user.isFemale() ? "1" : "0") +
                      " birthday=" + Or(user.getBirthday()) +
                      " trophies=" + std::to_string(user.getTotalTrophy()) +
                      " reputation=" + std::to_string(static_cast<int>(user.getReputation())) +
                      " own=" + Or(user.getAvatarId()) + "," + Or(user.getImageChangeTime()) + "," +
                      Or(user.getPictureUrl()) + " named=" + Or(user.getNamedAvatarId()) + "," +
                      Or(user.getNamedImageChangeTime()) + "," + Or(user.getNamedPictureUrl()) +
                      " data=" + Or(user.getAvatarData()) + "," + Or(user.getNamedAvatarData());
    for (int list = 1; list <= 2; ++list) {
        for (const auto& channel : user.getNews(list)) {
            out += " news" + std::to_string(list) + "=" + channel.title + "(";
            for (const auto& item : channel.items) out += item.id + ":" + item.title + ";";
            out += ")";
        }
    }
    return out;
}

// Reply 81 writes its texts even when their keys are absent: country then reads "" where an
// untouched one reads null. In reply 70 a leading "n|bob|" sends the record to the named set.
// Position matters there: "|t|1900|" stores the time, while "t|1900|" is one field short and
// stores nothing.
TEST_F(CommunityReplies, User) {
    const std::string none =
        "name=null email=null country=null first=null last=null female=0 birthday=null trophies=0 "
        "reputation=0 ";
    const std::string noAvatars = "own=null,null,null named=null,null,null data=null,null";
    // "un", "s" and "x" leave no trace in infoKept. "d" and "t" become the own avatar id and image
    // time, "r" the reputation, "g" the female flag and "tt" the trophies.
    const std::string info =
        "un|77|u|ann|e|ann@example.org|s|1|c|DE|d|av1|t|1700|r|42|fn|Ann|ln|Lee|g|1|b|1990-01-02|"
        "x|0|tt|12|";
    const std::string infoKept =
        "name=ann email=ann@example.org country=DE first=Ann last=Lee female=1 birthday=1990-01-02 "
        "trophies=12 "
        "reputation=42 own=av1,1700,null named=null,null,null data=null,null";
    // The second item has no title; it is kept with an empty one and shown as "2:;".
    const std::string rss =
        "<rss><channel><title>News</title><item><id>1</id><title>One</title></item><item><id>2</id></item>"
        "</channel></rss>";
    // Cuts come at 17 characters for the name, 127 for the email, 31 for the avatar id and 1023
    // for the picture address. A named reply 101 also clears the own data. "<feed/>" is reported
    // as a success although list 2 keeps its earlier news, so success alone does not mean the list
    // changed.
    const std::vector<ReplyCase> cases = {
        {{"f|53|r|s|c|DE|"},
         "name=null email=null country=DE first=null last=null female=0 birthday=null "
         "trophies=0 reputation=0 " +
             noAvatars,
         {"success 53 "}},
        {{"f|53|r|s|"},
         "name=null email=null country= first=null last=null female=0 birthday=null "
         "trophies=0 reputation=0 " +
             noAvatars,
         {"success 53 "}},
        // The fourteen values, with and without the name prefix; values cut at their buffers.
        {{"f|81|r|s|" + info}, infoKept, {"success 81 "}},
        {{"f|81|r|s|n|ann|" + info}, infoKept, {"success 81 "}},
        {{"f|81|r|s|un|77|u|" + Repeat('u', 40) + "|e|" + Repeat('e', 200) + "|"},
         "name=" + Repeat('u', 17) + " email=" + Repeat('e', 127) +
             " country= first= last= female=0 birthday= trophies=0 reputation=0 own=,,null "
             "named=null,null,null "
             "data=null,null",
         {"success 81 "}},
        // Avatar records by position: own, named, an empty first field, a reply starting at "t".
        {{"f|70|r|s|d|av1|t|1700|url|https://a/1|"},
         none + "own=av1,1700,https://a/1 named=null,null,null data=null,null",
         {"success 70 "}},
        {{"f|70|r|s|n|bob|d|av2|t|1800|url|https://a/2|"},
         none + "own=null,null,null named=av2,1800,https://a/2 data=null,null",
         {"success 70 "}},
        {{"f|70|r|s||t|1900|"},
         none + "own=null,1900,null named=null,null,null data=null,null",
         {"success 70 "}},
        {{"f|70|r|s|t|1900|"}, none + noAvatars, {"success 70 "}},
        {{"f|70|r|s|d|" + Repeat('a', 40) + "||url|" + Repeat('h', 2000) + "|"},
         none + "own=" + Repeat('a', 31) + ",null," + Repeat('h', 1023) +
             " named=null,null,null data=null,null",
         {"success 70 "}},
        // Avatar data: field 0 whole, or field 2 of a named reply.
        {{"f|101|r|s|PaGVsbG8=|"},
         none + "own=null,null,null named=null,null,null data=PaGVsbG8=,null",
         {"success 101 "}},
        {{"f|101|r|s|PaGVsbG8=|", "f|101|r|s|n|bob|Pbmdn|"},
         none + "own=null,null,null named=null,null,null data=null,Pbmdn",
         {"success 101 "}},
        // News: an RSS document into list 1 or 2; without "rss" the list stays.
        {{"f|88|r|s|" + rss}, none + noAvatars + " news1=News(1:One;2:;)", {"success 88 "}},
        {{"f|204|r|s|" + rss, "f|204|r|s|<feed/>"},
         none + noAvatars + " news2=News(1:One;2:;)",
         {"success 204 "}},
        {{"f|52|r|s|", "f|85|r|s|", "f|97|r|s|", "f|115|r|s|", "f|128|r|s|"},
         none + noAvatars,
         {"success 128 "}},
    };
    Run<OVWTUser>(cases, ShowUser);
}

// Prints every position, including the one before the first record and the one after the last, so
// the expected texts spell out the fallbacks: null texts, state -1, flag 0.
std::string ShowFriends(const OVWTUserFriend& friends) {
    std::string out = "friends=" + std::to_string(friends.getFriendCount()) +
                      " records=" + std::to_string(friends.getTotalRecords());
    for (int i = -1; i <= friends.getTotalRecords(); ++i) {
        out += " " + std::to_string(i) + ":" + Or(friends.getUserNumber(i)) + "," +
               Or(friends.getFriendName(i)) + "," + Or(friends.getFriendCountry(i)) + "," +
               std::to_string(friends.getFriendState(i)) + "," + Or(friends.getCurrentGame(i)) + "," +
               Or(friends.getFriendLanguage(i)) + "," + Or(friends.getFriendPicture(i)) + "," +
               Or(friends.getFriendImageChangeTime(i)) + "," + std::to_string(friends.isFlagSet(i));
    }
    return out;
}

// The count after "l" and the records present both limit the list: a million announced with two
// present gives 2, 0 announced with one present gives 0. An empty record splits the two counts:
// ann, nothing, bob makes 3 records but 2 friends, so bob at position 2 is out of reach. A later
// reply 61 replaces the list even when empty.
TEST_F(CommunityReplies, FriendList) {
    // Twelve '^' fields: number, name and country first, the state 2 and the game 41527 at six and
    // seven, then language, picture, image time and flag from nine on. Fields four, five and eight
    // do not show in the output.
    const std::string ann = "101^ann^DE^1,2,3^0^2^41527^0^en^https://p/ann^1700^1";
    // The picture is present but empty, so it reads "" and not null. The last field is 2, for
    // which isFlagSet gives 0, where ann's 1 gives 1.
    const std::string bob = "102^bob^FR^1,2,3^0^3^7^0^fr^^1800^2";
    const std::string outside = " -1:null,null,null,-1,null,null,null,null,0";
    // The prefix is 223 characters long, so cutting the record at 511 leaves 288 of the 600 'p'.
    // Nothing follows the picture then: the image time reads as empty and the flag as 0. The name
    // is cut to 127 characters and "english" to "en".
    const std::string longPrefix = "103^" + Repeat('n', 200) + "^US^^^1^g^^english^";
    const std::vector<ReplyCase> cases = {
        {{"f|61|r|s|l|2|0|" + ann + "|" + bob + "|"},
         "friends=2 records=2" + outside +
             " 0:101,ann,DE,2,41527,en,https://p/ann,1700,1 1:102,bob,FR,3,7,fr,,1800,0 "
             "2:null,null,null,-1,null,null,null,null,0",
         {"success 61 "}},
        // An empty second record: two friends, position 1 has no texts, the
        // third record lies beyond the friend count.
        {{"f|61|r|s|l|3|0|" + ann + "||" + bob + "|"},
         "friends=2 records=3" + outside +
             " 0:101,ann,DE,2,41527,en,https://p/ann,1700,1 "
             "1:null,null,null,-1,null,null,null,null,0 "
             "2:null,null,null,-1,null,null,null,null,0 "
             "3:null,null,null,-1,null,null,null,null,0",
         {"success 61 "}},
        // A million records announced, two present: entries for two.
        {{"f|61|r|s|l|1000000|0|" + ann + "|" + bob + "|"},
         "friends=2 records=2" + outside +
             " 0:101,ann,DE,2,41527,en,https://p/ann,1700,1 1:102,bob,FR,3,7,fr,,1800,0 "
             "2:null,null,null,-1,null,null,null,null,0",
         {"success 61 "}},
        // Texts cut at their buffers; the record itself at 511 bytes.
        {{"f|61|r|s|l|1|0|" + longPrefix + Repeat('p', 600) + "|"},
         "friends=1 records=1" + outside + " 0:103," + Repeat('n', 127) + ",US,1,g,en," +
             Repeat('p', 511 - longPrefix.size()) + ",,0 1:null,null,null,-1,null,null,null,null,0",
         {"success 61 "}},
        // Empty replies and a count of 0 leave an empty list, also after a full one.
        {{"f|61|r|s|l|2|0|" + ann + "|", "f|61|r|s|"},
         "friends=0 records=0" + outside + " 0:null,null,null,-1,null,null,null,null,0",
         {"success 61 "}},
        {{"f|61|r|s|l|0|0|" + ann + "|"},
         "friends=0 records=0" + outside + " 0:null,null,null,-1,null,null,null,null,0",
         {"success 61 "}},
        // Other replies, the add-friend one among them, keep the list.
        {{"f|61|r|s|l|1|0|" + ann + "|", "f|59|r|s|"},
         "friends=1 records=1" + outside +
             " 0:101,ann,DE,2,41527,en,https://p/ann,1700,1 "
             "1:null,null,null,-1,null,null,null,null,0",
         {"success 59 "}},
    };
    Run<OVWTUserFriend>(cases, ShowFriends);
}

}  // namespace
}  // namespace sociallib_test
