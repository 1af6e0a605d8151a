// The program run headless with a Sina Weibo login an earlier run kept in
// the user folder's key store: the game's INIT of network 10 finishes and
// restores that login (the user id is logged, the token is not); a login
// missing one of its three items is not restored.

#include <gtest/gtest.h>

#include <string>

#include "larkhollow/tests/ProgramRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/keystore/SecureItemStore.h"

namespace {

constexpr const char* kToken = "5bd1e4a0c0ffee5bd1e4a0c0ffee0001";

// Runs the program with the kept items named by `items` ("token", "expiry", "user"); its log.
std::string RunWithKept(const std::vector<std::string>& items) {
    kesto_test::TempDir dir;
    EXPECT_FALSE(dir.Put("user/documents/.made", "").empty());
    const platform::SecureItemStore store(dir / "user/documents/secure-items");
    for (const std::string& item : items) {
        platform::SecureItem value;
        const char* id = item == "token"    ? "AccessTokenKey"
                         : item == "expiry" ? "ExpirationDateKey"
                                            : "UserIDKey";
        value.account = id;
        value.data = item == "token" ? kToken : item == "expiry" ? "4102444800000" : "7700000000000001";
        EXPECT_EQ(store.Add({"SinaWeiboAuthData", "", id}, value), platform::SecureItemStore::kOk);
    }
    const std::string log = dir / "out.txt";
    larktest::ProgramRun run;
    EXPECT_TRUE(larktest::Start({LARKHOLLOW_EXE, "--headless", "--country", "GB", "--frames", "30", "--size",
                                 "64x48", "--data", LARK_DATA_DIR, "--user-dir", dir / "user", "--verbose"},
                                log, run));
    EXPECT_EQ(larktest::Finish(run), 0);
    return kesto_test::TempDir::Slurp(log);
}

TEST(WeiboRun, InitRestoresTheKeptLoginWithoutLoggingTheToken) {
    const std::string out = RunWithKept({"token", "expiry", "user"});
    EXPECT_NE(out.find("snsmanager: SNS_REQUEST_TYPE_INIT of network 10 done"), std::string::npos) << out;
    EXPECT_NE(out.find("sinaweiboDidLogIn userID = 7700000000000001"), std::string::npos) << out;
    EXPECT_EQ(out.find(kToken), std::string::npos) << "the log holds the token";
}

TEST(WeiboRun, AKeptLoginWithoutItsExpiryIsNotRestored) {
    const std::string out = RunWithKept({"token", "user"});
    EXPECT_NE(out.find("snsmanager: SNS_REQUEST_TYPE_INIT of network 10 done"), std::string::npos) << out;
    EXPECT_EQ(out.find("sinaweiboDidLogIn"), std::string::npos) << out;
}

}  // namespace
