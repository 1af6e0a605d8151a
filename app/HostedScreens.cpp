/*
 * Turns each promotion and community call into a request to the ScreenHost, naming a hosted screen
 * and a line of text that describes the arguments. Showing calls go to Open, updates such as
 * rotation go to Note, and hiding the banner goes to Close. No open or closed flag is kept here:
 * the IsIn queries ask the ScreenHost each time, so the answer follows what happens on its side.
 */
#include "app/HostedScreens.h"

#include "platform/screens/ScreenHost.h"

namespace app {

using platform::HostedScreen;

namespace {

// The shared text for an identity: language 0, code ABC, version 1.2 and id 77 give "language 0,
// game ABC 1.2 (77)".
std::string Describe(const CommunityIdentity& id) {
    return "language " + std::to_string(id.languageIndex) + ", game " + id.gameCode + " " + id.shortVersion +
           " (" + id.gameId + ")";
}

}  // namespace

// Keeps a reference only, so the ScreenHost must outlive this object.
HostedScreens::HostedScreens(platform::ScreenHost& screens) : mScreens(screens) {}

// Entries that are already set stay as they are. The services receive a pointer to this object,
// which must therefore outlive their use of it. The banner and CommunityViews roles are not
// installed here and have to be connected separately.
void HostedScreens::InstallWhereMissing(ShellServices& services) {
    if (services.welcomeScreen == nullptr) services.welcomeScreen = this;
    if (services.crossPromotion == nullptr) services.crossPromotion = this;
    if (services.community == nullptr) services.community = this;
}

bool HostedScreens::IsInWelcomeScreen() {
    return mScreens.IsOpen(HostedScreen::Welcome);
}

void HostedScreens::SetView(const std::string& gameVersion) {
    mScreens.Note(HostedScreen::Welcome, "prepared for version " + gameVersion);
}

// The two ShowOnView overloads differ only in the game code parameter: without it the welcome
// screen opens, with it the cross-promotion screen does.
void HostedScreens::ShowOnView(int languageIndex, const std::string& gameVersion) {
    mScreens.Open(HostedScreen::Welcome,
                  "language " + std::to_string(languageIndex) + ", version " + gameVersion);
}

void HostedScreens::SetSupportedOrientations(int orientations) {
    mScreens.Note(HostedScreen::CrossPromotion, "orientations " + std::to_string(orientations));
}

bool HostedScreens::IsInFreemiumIGP() {
    return mScreens.IsOpen(HostedScreen::CrossPromotion);
}

void HostedScreens::ShowOnView(int languageIndex, const std::string& gameVersion,
                               const std::string& gameCode) {
    mScreens.Open(HostedScreen::CrossPromotion, "language " + std::to_string(languageIndex) + ", version " +
                                                    gameVersion + ", game " + gameCode);
}

void HostedScreens::SetBannerOrientation(int orientation) {
    mScreens.Note(HostedScreen::Banner, "orientation " + std::to_string(orientation));
}

// The four numbers are passed on in call order, with the code after the first: 1, "ABC", 2, 3, 4
// and orientation 1 give "1 ABC 2 3 4, orientation 1".
void HostedScreens::ShowBanner(int first, const std::string& gameCode, int second, int third, int fourth,
                               int orientation) {
    mScreens.Open(HostedScreen::Banner, std::to_string(first) + " " + gameCode + " " +
                                            std::to_string(second) + " " + std::to_string(third) + " " +
                                            std::to_string(fourth) + ", orientation " +
                                            std::to_string(orientation));
}

void HostedScreens::HideBanner() {
    mScreens.Close(HostedScreen::Banner);
}

// Asks about the Community screen alone; the trophy notice and the welcome-back view are separate
// screens and do not count.
bool HostedScreens::IsInOVive() {
    return mScreens.IsOpen(HostedScreen::Community);
}

void HostedScreens::DidRotate(int orientation) {
    mScreens.Note(HostedScreen::Community, "orientation " + std::to_string(orientation));
}

void HostedScreens::ReloadOVive() {
    mScreens.Note(HostedScreen::Community, "reload");
}

void HostedScreens::StopRefresh() {
    mScreens.Note(HostedScreen::Community, "stop refresh");
}

void HostedScreens::StartOVive(const CommunityIdentity& id, const std::string& trophies,
                               const std::string& pushToken, int orientation) {
    // Only whether a push token exists goes into the text. The parentheses around the choice are
    // needed because + binds tighter than ?:.
    mScreens.Open(HostedScreen::Community, Describe(id) + ", trophies [" + trophies + "], " +
                                               (pushToken.empty() ? "no push token" : "with push token") +
                                               ", orientation " + std::to_string(orientation));
}

// Noted only: no Close is requested, so a logout does not itself ask for the community screen to
// go away.
void HostedScreens::SetMPLogout() {
    mScreens.Note(HostedScreen::Community, "logout");
}

void HostedScreens::ShowNotifyTrophy(int trophyId, const CommunityIdentity& id, int orientation) {
    mScreens.Open(HostedScreen::TrophyNotice, "trophy " + std::to_string(trophyId) + ", " + Describe(id) +
                                                  ", orientation " + std::to_string(orientation));
}

void HostedScreens::ShowWelcomeBack(const CommunityIdentity& id, int orientation) {
    mScreens.Open(HostedScreen::WelcomeBack, Describe(id) + ", orientation " + std::to_string(orientation));
}

}  // namespace app
