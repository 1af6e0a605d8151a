/*
 * The constructor builds the whole community side: one environment for the controller, one for the
 * two banners and, on old systems, the legacy screens with their state, picture picker and
 * sub-screens. After that the methods only forward: sessions, rotation and refresh go to the
 * controller, and notices go to the banners. The shell's controller is looked up whenever a
 * callback runs, so its state is read and written at that moment and its absence is tolerated.
 */
#include "larkhollow/ShellCommunity.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/AppController.h"
#include "app/DeviceQueries.h"
#include "app/ShellState.h"
#include "lib/ovlive2/OVLiveManager/OVLiveState.h"
#include "lib/ovlive2/client/Utility.h"
#include "lib/ovlive2/client/VonderWebComponent.h"
#include "lib/ovlive2/ovive2/CommunityBanner.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/ovive2/OViveViewController.h"
#include "lib/ovlive2/screens/CommunityPictures.h"
#include "lib/ovlive2/screens/CommunityScreen.h"
#include "lib/ovlive2/screens/CommunitySubScreens.h"
#include "platform/capture/PicturePicker.h"
#include "platform/host/CommandLine.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebServices.h"

namespace larkhollow {

ShellCommunity::ShellCommunity(platform::WebServices& web, const app::HostOptions& options,
                               app::PopupQueue* popups) {
    ovlive2::OViveEnvironment env;
    env.web = &web;
    env.webAppBase = web.Online().communityWebApp;
    // A base that is not empty ends in a slash from here on; the legacy parts below cut it off
    // again.
    if (!env.webAppBase.empty() && env.webAppBase.back() != '/') env.webAppBase += '/';
    env.outsideLinkPrefixes = web.Online().storeLinkPrefixes;
    env.hardwareModel = options.tabletIdiom ? "iPad3,1" : "iPhone4,1";
    // Major version 5 becomes "5.0".
    env.systemVersion = std::to_string(options.systemVersion) + ".0";
    app::GetCountryCode(env.countryCode);
    // The phone's portrait points: the screen's short and long sides.
    env.screenWidth = std::min(options.width, options.height);
    env.screenHeight = std::max(options.width, options.height);
    env.pointsScale = app::PointsScale(options);
    env.setStatusBarOrientation = [](int orientation) {
        if (app::AppController* controller = app::AppController::SharedInstance())
            controller->GetShellState().statusBarOrientation = orientation;
    };
    // The popup queue is held as a plain pointer, so it must outlive the screens that can raise an
    // alert. The message is logged in either case.
    env.showAlert = [popups](const std::string& message, const std::string& button) {
        std::fprintf(stderr, "larkhollow: community alert: %s\n", message.c_str());
        if (popups != nullptr) popups->AddPopup(message, nullptr, button, false, nullptr, nullptr);
    };
    // The banners take their values from env while it is still whole; it is moved away at the end
    // of the constructor.
    ovlive2::BannerEnvironment banners;
    banners.web = &web;
    banners.webAppBase = env.webAppBase;
    banners.hardwareModel = env.hardwareModel;
    banners.systemVersion = env.systemVersion;
    banners.screenWidth = env.screenWidth;
    banners.screenHeight = env.screenHeight;
    banners.decodePicture = [](const std::string& bytes) -> std::shared_ptr<const platform::ViewPicture> {
        ovlive2::Picture decoded = ovlive2::DecodePicture(bytes);
        // A picture that was not decoded is handed on as null, never as an empty picture.
        // Otherwise the pixels are moved, not copied.
        if (decoded.outcome != ovlive2::Picture::kMade) return nullptr;
        auto picture = std::make_shared<platform::ViewPicture>();
        picture->width = decoded.width;
        picture->height = decoded.height;
        picture->rgba = std::move(decoded.rgba);
        return picture;
    };
    banners.currentOrientation = [] {
        app::AppController* controller = app::AppController::SharedInstance();
        // Without a shell controller the orientation reported is 3; the legacy status bar callback
        // below falls back to 1.
        return controller != nullptr ? controller->GetShellState().deviceOrientation : 3;
    };
    // Version 4 makes the legacy objects; version 5 skips the block, so m_state, m_legacy,
    // m_pictures and m_subScreens stay null and env.legacy is not set.
    if (options.systemVersion <= 4) {
        // The options are const, so the folders are filled in on a copy. Paths are made absolute
        // after the defaults are in, so that those are covered too.
        app::HostOptions resolved = options;
        app::FillDefaultFolders(resolved, app::ExecutablePath());
        app::MakePathsAbsolute(resolved);
        ovlive::SetPlatformFolders(resolved.dataDir.c_str(), (resolved.userDir + "/documents").c_str());
        ovlive::SetLegacyCommunityAddress(options.legacyCommunityUrl);
        if (options.tabletIdiom)
            m_state = std::make_unique<ovlive::OVLiveStateOVLIVEIPAD>();
        else
            m_state = std::make_unique<ovlive::OVLiveStateOVLIVE>();
        m_state->SetRequestsInFlight(web.InFlight());
        ovlive2::CommunityScreenEnvironment legacy;
        legacy.web = &web;
        // Cuts the slash added above: "a/b/" gives "a/b". With an empty base, size() - 1 wraps to
        // the largest value, and substr then still returns an empty string.
        legacy.pageBase = env.webAppBase.substr(0, env.webAppBase.size() - 1);
        legacy.hardwareModel = env.hardwareModel;
        legacy.systemVersion = env.systemVersion;
        legacy.countryCode = env.countryCode;
        legacy.storePrefixes = web.Online().storeLinkPrefixes;
        legacy.resourceFolder = resolved.dataDir;
        legacy.documentsFolder = resolved.userDir + "/documents";
        legacy.statusBarOrientation = [] {
            app::AppController* controller = app::AppController::SharedInstance();
            return controller != nullptr ? controller->GetShellState().statusBarOrientation : 1;
        };
        // The callbacks are copied, not moved, because the controller needs env's own ones later.
        legacy.setStatusBarOrientation = env.setStatusBarOrientation;
        legacy.showAlert = env.showAlert;
        legacy.state = m_state.get();
        const ovlive2::ScreenKind kind =
            options.tabletIdiom ? ovlive2::ScreenKind::kTablet : ovlive2::ScreenKind::kPhone;
        m_legacy = std::make_unique<ovlive2::CommunityScreen>(kind, std::move(legacy));
        // This has to be set before env moves into the controller, which learns of the legacy
        // screen only through it.
        env.legacy = m_legacy.get();
        ovlive2::SubScreenEnvironment subs;
        subs.web = &web;
        subs.pageBase = env.webAppBase.substr(0, env.webAppBase.size() - 1);
        subs.addressBook =
            ovlive2::CommunityAddressBook(resolved.userDir + "/contacts.json", options.contactsAccess);
        subs.showAlert = env.showAlert;
        // The field is an empty string when no address is found.
        subs.udid = ovlive2::MacAddress().value_or("");
        m_pictures = std::make_unique<platform::PicturePicker>(platform::PicturePickerSettings{
            resolved.userDir + "/album", options.albumPicture, resolved.cameraStill});
        // A plain pointer: m_pictures keeps ownership and has to outlive the sub-screens.
        subs.picker = m_pictures.get();
        subs.state = m_state.get();
        // The sub-screens are built on the legacy screen, so that one must exist first.
        m_subScreens = std::make_unique<ovlive2::CommunitySubScreens>(*m_legacy, std::move(subs));
    }
    m_trophy = std::make_unique<ovlive2::CommunityBanner>(ovlive2::BannerKind::kTrophy, banners);
    m_welcome = std::make_unique<ovlive2::CommunityBanner>(ovlive2::BannerKind::kWelcomeBack, banners);
    // This comes last because env is emptied by the move, and everything above still reads from
    // it.
    m_controller = std::make_unique<ovlive2::OViveViewController>(std::move(env));
}

ShellCommunity::~ShellCommunity() = default;

bool ShellCommunity::IsInOVive() {
    return m_controller->IsInOVive();
}

// The legacy screen hears of the turn only while it is showing, and its answer is not used. The
// controller is told in every case.
void ShellCommunity::DidRotate(int orientation) {
    if (m_legacy != nullptr && m_legacy->IsInOVive()) m_legacy->ShouldAutorotate(orientation);
    m_controller->DidRotate(orientation);
}

void ShellCommunity::ReloadOVive() {
    m_controller->ReloadOvive();
}

void ShellCommunity::StopRefresh() {
    m_controller->StopRefresh();
}

// Copies the identity into the controller's own names: shortVersion becomes gameVersion and gameId
// becomes gameOGI. CallOf does the same for the banners, so a change to one mapping likely
// concerns both.
void ShellCommunity::StartOVive(const app::CommunityIdentity& id, const std::string& trophies,
                                const std::string& pushToken, int orientation) {
    ovlive2::OViveStart start;
    start.languageIndex = id.languageIndex;
    start.gameCode = id.gameCode;
    start.gameVersion = id.shortVersion;
    start.gameOGI = id.gameId;
    start.trophiesList = trophies;
    start.deviceToken = pushToken;
    start.orientation = orientation;
    m_controller->Start(start);
}

void ShellCommunity::SetMPLogout() {
    m_controller->SetMPLogout();
}

namespace {

ovlive2::BannerCall CallOf(int trophy, const app::CommunityIdentity& id, int orientation) {
    ovlive2::BannerCall call;
    call.trophy = trophy;
    call.languageIndex = id.languageIndex;
    call.gameCode = id.gameCode;
    call.gameVersion = id.shortVersion;
    call.gameOGI = id.gameId;
    call.orientation = orientation;
    return call;
}

}  // namespace

// The done mark must be cleared before Show. Otherwise IsDone could still answer true from an
// earlier trophy while the new notice is up.
void ShellCommunity::ShowNotifyTrophy(int trophyId, const app::CommunityIdentity& id, int orientation) {
    // Each trophy's notice starts anew.
    m_trophy->ClearNoticeDone();
    m_trophy->Show(CallOf(trophyId, id, orientation));
}

void ShellCommunity::ShowWelcomeBack(const app::CommunityIdentity& id, int orientation) {
    // A welcome has no trophy, so 0 fills that place.
    m_welcome->Show(CallOf(0, id, orientation));
}

// Only the trophy banner counts here; a welcome-back banner does not affect the answer.
bool ShellCommunity::IsDone() const {
    return m_trophy->NoticeDone();
}

void ShellCommunity::ClearDone() {
    m_trophy->ClearNoticeDone();
}

}  // namespace larkhollow
