// Credential texts of the online session: their type, their id, their
// social network and the customer-care link.
#include <gtest/gtest.h>

#include <string>

#include "game/online/social/SyndraCredentials.h"

namespace game::sns {
namespace {

// One row of the table below: a credential text and what each of the three readers must answer for
// it. Network 0 stands for no network.
struct TypeCase {
    const char* credential;
    unsigned type;
    const char* stripped;
    int network;
};

// The text is cut at its first colon only, so "gamecenter:G:AbC" gives type 13 and the id "g:abc",
// whose own colon stays. A prefix that is not a known type name still comes off: "iphone:dev" is
// type 16 with the id "dev". Without a colon the whole text is the id, lower-cased.
TEST(SyndraCredentials, TypeIdAndNetworkOfACredential) {
    const TypeCase cases[] = {
        {"facebook:42", 0, "42", 4},     {"Facebook:42", 16, "42", 0},  // the type name is case-sensitive
        {"facebook", 16, "facebook", 0}, {"gamecenter:G:AbC", 13, "g:abc", 5},
        {"XyZ", 16, "xyz", 0},           {"ovlive:Max", 6, "max", 6},
        {"weibo:7", 12, "7", 10},        {"vkontakte:9", 15, "9", 0},
        {"iphone:dev", 16, "dev", 0},    {":x", 16, "x", 0},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.credential);
        EXPECT_EQ(GetCredentialType(c.credential), c.type);
        EXPECT_EQ(StripCredentialType(c.credential), c.stripped);
        EXPECT_EQ(GetCredentialNetwork(c.credential), c.network);
    }
}

// The type's name goes in front and only the id changes case, so "G:XY" becomes "g:xy" behind
// "gamecenter:".
TEST(SyndraCredentials, BuildingLowerCasesTheId) {
    EXPECT_EQ(BuildCredential(16, "AbC"), "iphone:abc");
    EXPECT_EQ(BuildCredential(0, "Ann"), "facebook:ann");
    EXPECT_EQ(BuildCredential(13, "G:XY"), "gamecenter:g:xy");
    EXPECT_EQ(BuildCredential(15, "9"), "vkontakte:9");
}

// The two directions are not inverses: several networks share type 16, and 16 leads back to
// network 0.
TEST(SyndraCredentials, NetworksAndTheirCredentialTypes) {
    struct {
        int network;
        int type;
    } const cases[] = {{4, 0},  {5, 13}, {6, 6},  {10, 12}, {7, 16},
                       {8, 16}, {9, 16}, {3, 16}, {11, 16}, {0, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network);
        EXPECT_EQ(CredentialTypeOfNetwork(c.network), c.type);
    }
    EXPECT_EQ(NetworkOfCredentialType(0), 4);
    EXPECT_EQ(NetworkOfCredentialType(16), 0);
    EXPECT_EQ(NetworkOfCredentialType(9), 0);
}

TEST(SyndraCredentials, CustomerCareLinkWithoutAClientNamesNoDevice) {
    EXPECT_EQ(BuildCustomerCareUrl("https://127.0.0.1:9", "LHPM", "123", nullptr),
              "https://127.0.0.1:9/redir/?from=LHPM&op=IPHO&ctg=SUPPORT&opref=123");
}

}  // namespace
}  // namespace game::sns
