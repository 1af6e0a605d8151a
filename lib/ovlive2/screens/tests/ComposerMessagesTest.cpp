// The composers' friend links, address separators and form bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ovlive2/screens/ComposerMessages.h"

namespace ovlive2_test {
namespace {

using ovlive2::FriendLink;

TEST(ComposerMessages, FriendLinks) {
    const std::string domain = "127.0.0.1:8443";
    struct Case {
        std::string url;
        FriendLink::Kind kind;
        const char* name;
        const char* id;
    };
    const Case cases[] = {
        {"https://127.0.0.1:8443/ovive/friends/pick?user_name=Ann%20Lee&user_id=42", FriendLink::kFriend,
         "Ann%20Lee", "42"},
        {"https://127.0.0.1:8443/OVIVE/Signal-Back?user_name=Ann&user_id=42", FriendLink::kClose, "", ""},
        {"https://127.0.0.1:8443/ovive/x?user_name=&user_id=7", FriendLink::kFriend, "", "7"},
        {"https://127.0.0.1:8443/ovive/x?user_name=Ann&user_id=", FriendLink::kIgnored, "", ""},
        {"https://127.0.0.1:8443/ovive/x?user_name=Ann&user_id=4\n2", FriendLink::kIgnored, "", ""},
        {"https://127.0.0.1:8443/ovive/x?user_name=Ann&user_id=" + std::string(65, '9'), FriendLink::kIgnored,
         "", ""},
        {"https://127.0.0.1:8443/ovive/x?user_name=Ann&user_id=" + std::string(64, '9'), FriendLink::kFriend,
         "Ann", "9999999999999999999999999999999999999999999999999999999999999999"},
        {"https://127.0.0.1:8443/ovive/x?user_id=3&user_name=Bo", FriendLink::kIgnored, "", ""},
        {"https://127.0.0.1:8443/ovive/x?user_name=user_id=3", FriendLink::kIgnored, "", ""},
        {"https://127.0.0.1:8443/ovive/home", FriendLink::kIgnored, "", ""},
    };
    for (const Case& c : cases) {
        const FriendLink link = ovlive2::ReadFriendLink(c.url, domain);
        EXPECT_EQ(link.kind, c.kind) << c.url;
        EXPECT_EQ(link.name, c.name) << c.url;
        EXPECT_EQ(link.userId, c.id) << c.url;
    }
}

TEST(ComposerMessages, TypedSeparators) {
    const std::pair<const char*, bool> cases[] = {{" ", true}, {";", true},  {",", true},    {" ;", true},
                                                  {"", false}, {"a", false}, {"a,b", false}, {", ", false}};
    for (const auto& [typed, ends] : cases)
        EXPECT_EQ(ovlive2::EndsTypedAddress(typed), ends) << '"' << typed << '"';
}

TEST(ComposerMessages, TypedTextEndsAddressesAtEachSeparator) {
    struct Case {
        const char *typing, *text;
        std::vector<std::string> ended;
        const char* left;
    } cases[] = {
        {"", "a@x.org", {}, "a@x.org"},
        {"a@", "x.org b@y.org;c@z.org,d", {"a@x.org", "b@y.org", "c@z.org"}, "d"},
        {"a", " ;, ,", {"a"}, ""},
        {"", ";;", {}, ""},
        {"q", "", {}, "q"},
        {"", "tea&cake@garden.org,", {"tea&cake@garden.org"}, ""},
    };
    for (const Case& c : cases) {
        const ovlive2::TypedAddresses typed = ovlive2::TypeIntoAddress(c.typing, c.text);
        EXPECT_EQ(typed.ended, c.ended) << c.text;
        EXPECT_EQ(typed.typing, c.left) << c.text;
    }
}

TEST(ComposerMessages, BodiesKeepEveryValueWhole) {
    EXPECT_EQ(ovlive2::MessageBody({"12", "34"}, "Hi"), "&user_id[]=12&user_id[]=34&message=Hi");
    EXPECT_EQ(ovlive2::MessageBody({"a&b"}, "x&y=z 1"), "&user_id[]=a%26b&message=x%26y%3Dz%201");
    EXPECT_EQ(ovlive2::MessageBody({}, ""), "&message=");
    EXPECT_EQ(ovlive2::MailBody({{"a&b@x.org", "Ann "}, {"bo@x.org", "No Name"}}),
              "&email[]=a%26b%40x.org&email[]=bo%40x.org&name[]=Ann%20&name[]=No%20Name");
    EXPECT_EQ(ovlive2::MailBody({}), "");
    struct Case {
        const char *id, *name, *body, *path;
    } cases[] = {
        {"1000042", "Fern Ashby", "&id=1000042&name=Fern%20Ashby", "/id/1000042/name/Fern_Ashby"},
        {"7&x=1", "A/B?c", "&id=7%26x%3D1&name=A%2FB%3Fc", "/id/7%26x%3D1/name/A%2FB%3Fc"},
        {"", "", "&id=&name=", "/id//name/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ovlive2::FacebookDataBody(c.id, c.name), c.body);
        EXPECT_EQ(ovlive2::FacebookLoginPath(c.id, c.name),
                  std::string("/ovive/account/facebook-login") + c.path);
    }
}

}  // namespace
}  // namespace ovlive2_test
