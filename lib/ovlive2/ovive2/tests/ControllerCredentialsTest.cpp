// The controllers' credential operations: saves, reads, the two logouts and
// the logout marker, in this run and after a restart; the device identifier.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "app/DeviceQueries.h"
#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/ovive2/tests/CredentialsFixture.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

using ovlive2::OViveCredentials;

// Runs against the fixture's temporary store. Reads is static so that it can be handed to
// AfterRestart as a plain function, and it joins the three answers so that one comparison covers
// them all.
class ControllerCredentialsTest : public ovlive2_test::CredentialsFixture {
protected:
    // "user|password|marker" as the web-app controller reads them.
    static std::string Reads() {
        OViveCredentials& controller = OViveCredentials::GetInstance();
        return controller.ReadUserName() + "|" + controller.ReadPassword() + "|" +
               OViveCredentials::ReadLogoutMarker();
    }
};

TEST_F(ControllerCredentialsTest, SavesReadsAndLogoutsInThisRunAndAfterARestart) {
    // `now` is what this process reads after the steps, `restarted` what a child process with
    // fresh managers reads from the same store file.
    const struct {
        const char* what;
        std::function<void(OViveCredentials&)> steps;
        const char* now;
        const char* restarted;
    } cases[] = {
        {"an empty user name or password changes nothing, not even the marker",
         [](OViveCredentials& c) {
             // The marker is expected to be empty, not "0": a refused save must not even write it.
             c.SaveUserName("", "pw", true);
             c.SaveUserName("player", "", true);
         },
         "||", "||"},
        {"remember off after remember on",
         [](OViveCredentials& c) {
             c.SaveUserName("earlier", "pw-earlier", true);
             // The unremembered account answers for this run only; the store keeps the earlier
             // one, which comes back after the restart.
             c.SaveUserName("later", "pw-later", false);
         },
         "later|pw-later|0", "earlier|pw-earlier|0"},
        {"the controller's logout",
         [](OViveCredentials& c) {
             c.SaveUserName("player", "pw", true);
             // This logout removes the account and sets the marker to 1, and both must outlast the
             // process.
             c.SetMPLogout();
         },
         "||1", "||1"},
        {"the next save after a logout",
         [](OViveCredentials& c) {
             c.SaveUserName("player", "pw", true);
             c.SetMPLogout();
             // Saving again has to bring the marker back from 1 to 0.
             c.SaveUserName("back", "pw-back", true);
         },
         "back|pw-back|0", "back|pw-back|0"},
        {"a page's logout keeps the marker",
         [](OViveCredentials& c) {
             c.SaveUserName("player", "pw", true);
             // The account goes as with SetMPLogout, but the marker stays at the 0 written by the
             // save; this is what tells the two logouts apart.
             c.PageLogout();
         },
         "||0", "||0"},
        {"a second remembered account",
         [](OViveCredentials& c) {
             c.SaveUserName("first", "pw-first", true);
             // The store holds one account, so nothing of the first may remain.
             c.SaveUserName("second", "pw-second", true);
         },
         "second|pw-second|0", "second|pw-second|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The store file goes before the new managers are made, so no case starts with the account
        // of the one before.
        std::remove(StorePath().c_str());
        FreshManagers();
        c.steps(OViveCredentials::GetInstance());
        EXPECT_EQ(Reads(), c.now);
        // A failed child answers "(no answer)", which matches no expected text and so fails the
        // case.
        EXPECT_EQ(AfterRestart(&Reads), c.restarted);
    }
}

TEST_F(ControllerCredentialsTest, TheDeviceIdentifierIsTheShellsInstallAddress) {
    const std::optional<std::string> address = ovlive2::MacAddress();
    ASSERT_TRUE(address.has_value());
    // Six pairs of digits and five colons: 6 * 2 + 5 = 17.
    ASSERT_EQ(address->size(), 17u);
    for (std::size_t i = 0; i < address->size(); ++i) {
        const char c = (*address)[i];
        // Colons stand at 2, 5, 8, 11 and 14; the other places take digits or capital A to F.
        if (i % 3 == 2)
            EXPECT_EQ(c, ':') << *address;
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(c)) << *address;
    }
    EXPECT_EQ(ovlive2::MacAddress(), address) << "the same on every call";
    // The shell names the device by the same install id file.
    kesto_test::UserFolderShell shell(folder.Path() + "/");
    kesto::System::SetShell(&shell);
    std::string shells;
    const bool named = app::GetMacAddress(shells);
    // Taken back before the assertion, which leaves the test on failure and would otherwise leave
    // the system pointing at a destroyed local shell.
    kesto::System::SetShell(nullptr);
    ASSERT_TRUE(named);
    EXPECT_EQ(*address, shells);
    EXPECT_FALSE(Logged(*address)) << "never logged";

    // Without an install id to read or make: none, and a line that says so.
    ovlive2::CommunitySettings settings = ovlive2::GetCommunitySettings();
    // The parent folders do not exist, so the file can be neither read nor created. As earlier
    // calls succeeded, this also shows that the address is not remembered across a change of
    // settings.
    settings.installIdPath = folder / "missing/folder/installid";
    ovlive2::SetCommunitySettings(settings);
    EXPECT_EQ(ovlive2::MacAddress(), std::nullopt);
    EXPECT_TRUE(Logged("Error: no install id"));
}

}  // namespace
