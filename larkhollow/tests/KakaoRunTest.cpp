// The program run headless with the shipped snsconfig.json, through a pause
// and a return to the foreground: the foreground step runs every supported
// network's becoming-active hook, Kakao's (15, made from the "Kakao" entry)
// among them and GameAPI's (13, named only for another device) not; the
// game initialises neither, and the log holds no Kakao secret.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "larkhollow/tests/ProgramRun.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

TEST(KakaoRun, TheForegroundStepReachesKakaoWhichTheGameLeavesUninitialised) {
    kesto_test::TempDir dir;
    const std::string script = dir / "script.txt";
    std::ofstream(script) << "14 pause\n20 foreground\n21 active\n";
    const std::string log = dir / "out.txt";
    larktest::ProgramRun run;
    ASSERT_TRUE(
        larktest::Start({LARKHOLLOW_EXE, "--headless", "--country", "GB", "--frames", "40", "--size", "64x48",
                         "--data", LARK_DATA_DIR, "--user-dir", dir / "user", "--input", script},
                        log, run));
    EXPECT_EQ(larktest::Finish(run), 0);
    const std::string out = kesto_test::TempDir::Slurp(log);
    std::smatch told;
    ASSERT_TRUE(std::regex_search(out, told,
                                  std::regex("sociallib: the application became active \\(networks"
                                             "(( [0-9]+)*) told\\)")))
        << out;
    const std::string networks = told[1].str() + " ";
    EXPECT_NE(networks.find(" 15 "), std::string::npos) << networks;
    EXPECT_NE(networks.find(" 4 "), std::string::npos) << networks;
    EXPECT_EQ(networks.find(" 13 "), std::string::npos) << networks;
    EXPECT_EQ(out.find("of network 15"), std::string::npos) << "no Kakao request: " << out;
    EXPECT_EQ(out.find("kakao-secret-placeholder"), std::string::npos) << "the log holds the secret";
}

}  // namespace
