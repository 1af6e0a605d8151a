// The identity the program gives the tracking client: one per user folder,
// never a hardware address.
#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "larkhollow/TrackingIdentity.h"
#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/TrackingManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

// Starts a tracking client three times over two temporary user folders: the same folder must give
// the same identity again, the other a different one. Each start sets the shell, resets the client
// and installs the host before it asks for the instance. The log lines of all three starts gather
// in one vector, which is then searched for hardware addresses.
class TrackingIdentityTest : public ::testing::Test {
protected:
    void SetUp() override { ovot::TrackingManager::ResetForTests(); }
    void TearDown() override {
        ovot::TrackingManager::ResetForTests();
        kesto::System::SetShell(nullptr);
    }

    // The identity and the log lines of a client started over a new user folder.
    std::string StartIn(const std::string& folder, std::vector<std::string>& lines) {
        kesto_test::UserFolderShell shell(folder + "/");
        kesto::System::SetShell(&shell);
        ovot::TrackingManager::ResetForTests();
        ovot::TrackingHost host = ovot::MakeProgramTrackingHost(folder + "/");
        host.log = [&lines](const std::string&, int, int, const std::string& text) { lines.push_back(text); };
        ovot::SetTrackingHost(host);
        ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
        tracking->WriteLogHeader();
        tracking->OnPause();
        tracking->OnResume();
        const std::string udid = ovot::GetAdvertisingId();
        EXPECT_EQ(ovot::GetVendorId(), udid);
        // The shell is a local of this call, so the pointer to it must be cleared before it goes
        // out of scope.
        kesto::System::SetShell(nullptr);
        return udid;
    }
};

TEST_F(TrackingIdentityTest, EachUserFolderIsItsOwnClientWithoutAHardwareAddress) {
    kesto_test::TempDir first;
    kesto_test::TempDir second;
    std::vector<std::string> lines;
    const std::string a = StartIn(first.Path(), lines);
    const std::string again = StartIn(first.Path(), lines);
    const std::string b = StartIn(second.Path(), lines);
    const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    EXPECT_TRUE(std::regex_match(a, uuid)) << a;
    EXPECT_TRUE(std::regex_match(b, uuid)) << b;
    // The all-zero id also matches the pattern above, so it needs its own check.
    EXPECT_NE(a, "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(again, a);
    EXPECT_NE(a, b);
    EXPECT_EQ(ovot::GetMacAddress("en0"), "");

    // Matches six hex pairs such as 0a:1B:2c:3D:4e:5F anywhere in a line. A UUID cannot match,
    // since its groups between hyphens are longer than two digits.
    const std::regex hardware("([0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}");
    bool header = false;
    for (const std::string& line : lines) {
        EXPECT_FALSE(std::regex_search(line, hardware)) << line;
        EXPECT_EQ(line.find("\"MAC\""), std::string::npos) << line;
        // Searches for b, as the lines of the first folder's two starts are in the vector too.
        if (line.find("\"UDID\":\"" + b + "\"") != std::string::npos) header = true;
    }
    EXPECT_TRUE(header) << "the last client's header names its install id";
}

}  // namespace
