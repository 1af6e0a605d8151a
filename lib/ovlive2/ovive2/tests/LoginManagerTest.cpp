// The login managers over a temporary key store: what a load answers in this
// run and after a restart, the managers' shared items and own memories, and
// stored texts no manager would have saved.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "lib/ovlive2/ovive2/KeychainItem.h"
#include "lib/ovlive2/ovive2/LoginManager.h"
#include "lib/ovlive2/ovive2/tests/CredentialsFixture.h"
#include "platform/keystore/SecureItemStore.h"

namespace {

using ovlive2::kCommunityCredentials;
using ovlive2::KeychainItem;
using ovlive2::LoginManagerOVIVE;

// The tests compare a load's result and both its outputs as one string. The webApp, phone and
// tablet managers and the store path come from the fixture.
class LoginManagerTest : public ovlive2_test::CredentialsFixture {
protected:
    // "result|user|password" of a load through `manager`, its password output
    // starting as "given".
    template <class Manager>
    static std::string Load(Manager& manager) {
        // The outputs start with different texts, so the string shows what a load did to each: in
        // "-1||given" the user was emptied and the password left as it was.
        std::string user = "stale", password = "given";
        const int result = manager.LoadCredentials(kCommunityCredentials, user, password);
        return std::to_string(result) + "|" + user + "|" + password;
    }

    // A stored item written as another application would.
    void Store(const std::string& identifier, KeychainItem::Attribute attribute, const std::string& value) {
        // Writes the item directly, past the login managers, so that texts a manager's save turns
        // down can still reach the store.
        KeychainItem item(StorePath(), identifier, "larkhollow.shared");
        ASSERT_TRUE(item.Set(attribute, value));
    }
};

// In each row `now` is the answer of the manager that took the steps, and `restarted` the answer
// when only the stored items are left.
TEST_F(LoginManagerTest, LoadsInThisRunAndAfterARestart) {
    const struct {
        const char* what;
        std::function<void(LoginManagerOVIVE&)> steps;
        const char* now;
        const char* restarted;
    } cases[] = {
        {"nothing saved", [](LoginManagerOVIVE&) {}, "-1||given", "-1||given"},
        {"remember off after remember on",
         [](LoginManagerOVIVE& m) {
             // The first save writes the items. The second, with remember off, changes just this
             // run's answer, so a restart goes back to "earlier".
             m.SaveCredentials(kCommunityCredentials, "earlier", "pw-earlier", true);
             m.SaveCredentials(kCommunityCredentials, "later", "pw-later", false);
         },
         "0|later|pw-later", "0|earlier|pw-earlier"},
        {"logout",
         [](LoginManagerOVIVE& m) {
             // Logout leaves an entry with empty texts: a load in this run still answers 0 and
             // empties the password, while a restart finds no account and leaves "given".
             m.SaveCredentials(kCommunityCredentials, "player", "pw", true);
             m.Logout(kCommunityCredentials);
         },
         "0||", "-1||given"},
        {"an empty password keeps the earlier password item",
         [](LoginManagerOVIVE& m) {
             // The empty password replaces the user item alone, so a restart pairs the name
             // "second" with "pw-first".
             m.SaveCredentials(kCommunityCredentials, "first", "pw-first", true);
             m.SaveCredentials(kCommunityCredentials, "second", "", true);
         },
         "0|second|", "0|second|pw-first"},
        {"a second account replaces both items",
         [](LoginManagerOVIVE& m) {
             m.SaveCredentials(kCommunityCredentials, "first", "pw-first", true);
             m.SaveCredentials(kCommunityCredentials, "second", "pw-second", true);
         },
         "0|second|pw-second", "0|second|pw-second"},
        {"a user item without a password item",
         [](LoginManagerOVIVE&) {
             // A user item is enough for a result of 0. The absent password is then answered as an
             // empty text, not left at "given".
             KeychainItem user(ovlive2::GetCommunitySettings().keyStorePath, "user-2", "larkhollow.shared");
             user.Set(KeychainItem::Attribute::kService, "OVLUSR");
             user.Set(KeychainItem::Attribute::kAccount, "only-user");
         },
         "0|only-user|", "0|only-user|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both steps are needed before a row: the file holds the items of the row before, and the
        // managers hold its entries in memory.
        std::remove(StorePath().c_str());
        FreshManagers();
        c.steps(*webApp);
        EXPECT_EQ(Load(*webApp), c.now);
        EXPECT_EQ(AfterRestart([] { return Load(LoginManagerOVIVE::GetInstance()); }), c.restarted);
    }
}

TEST_F(LoginManagerTest, ManagersShareTheItemsButNotTheirMemories) {
    // With remember off the login stays in the tablet manager's own entry, so the web app manager
    // has nothing to read.
    ASSERT_TRUE(tablet->SaveCredentials(kCommunityCredentials, "tablet-only", "pw-t", false));
    EXPECT_EQ(Load(*tablet), "0|tablet-only|pw-t");
    EXPECT_EQ(Load(*webApp), "-1||given");
    EXPECT_EQ(webApp->FindCredentials(kCommunityCredentials), nullptr) << "a load makes no entry";

    // This save reaches the store, and the web app manager finds it there because it has no entry
    // of its own.
    ASSERT_TRUE(phone->SaveCredentials(kCommunityCredentials, "shared", "pw-s", true));
    EXPECT_EQ(Load(*webApp), "0|shared|pw-s");
    EXPECT_EQ(Load(*tablet), "0|tablet-only|pw-t") << "its own entry comes first";
    // The items as the maker's other games read them.
    platform::SecureItemStore store(StorePath());
    // The user name is kept in the account of one item and the password in the data of the other.
    platform::SecureItem item;
    EXPECT_EQ(store.Find({"OVLUSR", "larkhollow.shared", "user-2"}, item), platform::SecureItemStore::kOk);
    EXPECT_EQ(item.account, "shared");
    EXPECT_EQ(store.Find({"OVLPWD", "larkhollow.shared", "pass-2"}, item), platform::SecureItemStore::kOk);
    EXPECT_EQ(item.data, "pw-s");
}

TEST_F(LoginManagerTest, TextsNoManagerWouldSaveAreRefused) {
    const std::string huge(1 << 20, 'u');
    // The length of 7 is given because a constructor from plain text would stop at the zero byte
    // and keep just "pla".
    const std::string zero("pla\0yer", 7);
    for (const std::string* bad : {&huge, &zero}) {
        std::remove(StorePath().c_str());
        FreshManagers();
        // One bad text of the two is enough to refuse the save, and a refused save leaves no entry
        // in memory either.
        EXPECT_FALSE(webApp->SaveCredentials(kCommunityCredentials, *bad, "pw", true));
        EXPECT_FALSE(webApp->SaveCredentials(kCommunityCredentials, "player", *bad, true));
        EXPECT_EQ(webApp->FindCredentials(kCommunityCredentials), nullptr);
        // Written by something else: read as no account.
        Store("user-2", KeychainItem::Attribute::kAccount, *bad);
        // First a bad user beside a good password, then the reverse: either way the load answers
        // -1 and does not touch the password output.
        Store("pass-2", KeychainItem::Attribute::kValueData, "pw");
        EXPECT_EQ(Load(*webApp), "-1||given");
        Store("user-2", KeychainItem::Attribute::kAccount, "player");
        Store("pass-2", KeychainItem::Attribute::kValueData, *bad);
        EXPECT_EQ(Load(*webApp), "-1||given");
    }
}

TEST_F(LoginManagerTest, AStoreFileThatDoesNotReadHoldsNoAccount) {
    ASSERT_TRUE(webApp->SaveCredentials(kCommunityCredentials, "player", "pw", true));
    // The managers are renewed after this, since the entry made by the save above would otherwise
    // answer the load without the file.
    ASSERT_FALSE(folder.Put("secure-items", "not a store file").empty());
    FreshManagers();
    EXPECT_EQ(Load(*webApp), "-1||given");
    // The next save replaces it, owner-only.
    ASSERT_TRUE(webApp->SaveCredentials(kCommunityCredentials, "again", "pw2", true));
    EXPECT_EQ(AfterRestart([] { return Load(LoginManagerOVIVE::GetInstance()); }), "0|again|pw2");
    // The mask removes the file type bits from st_mode, leaving the permissions to compare.
    struct stat info {};
    ASSERT_EQ(::stat(StorePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
