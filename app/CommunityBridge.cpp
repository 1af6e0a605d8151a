/*
 * Forwards community requests from the game to the views and accounts behind one registered bridge
 * object. The free functions hop to the main thread and look the bridge up there; the member
 * functions then do the work on the thread that called them. Start, trophy and welcome-back calls
 * pass an identity built at that moment from the shell state and services. The trophy list lives
 * in memory as comma-separated ids, seeded by InitTrophyList and extended by ReportTrophy, which
 * also rewrites the file.
 */
#include "app/CommunityBridge.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "app/AppController.h"
#include "app/FrameState.h"
#include "app/MainThread.h"
#include "app/ShellLinks.h"
#include "app/ShellState.h"

namespace app {

namespace {
CommunityBridge* g_bridge = nullptr;
}  // namespace

CommunityBridge* CommunityBridge::Instance() {
    return g_bridge;
}

CommunityBridge::~CommunityBridge() {
    // A newer bridge may have registered itself since, so destroying an older one must leave that
    // registration alone.
    if (g_bridge == this) g_bridge = nullptr;
}

void StartOVLive(int menuId, float value, float total) {
    // The overlay flag and the screen are both set on the main thread, which
    // the frame driver reads them on.
    MainQueue().PostAndWait([=] {
        if (CommunityBridge* bridge = CommunityBridge::Instance()) bridge->StartOVLive(menuId, value, total);
    });
}

void LogoutOVLive() {
    // The bridge is looked up when the task runs, not when it is posted, so one destroyed in
    // between is simply skipped.
    MainQueue().Post([] {
        if (CommunityBridge* bridge = CommunityBridge::Instance()) bridge->LogoutOVLive();
    });
}

int GetCommunityLanguageIndex(const ShellServices& services) {
    // Index 12 gives 0, while 9, or a missing text source, goes on to GetIGPLangIdx.
    if (services.texts != nullptr && services.texts->GetLanguageIndex() >= 10) return 0;
    return GetIGPLangIdx(services);
}

CommunityBridge::CommunityBridge(ShellState& shell, ShellServices& services, FrameState& frame,
                                 std::string userFolder, CommunityViews* views, CommunityAccounts* accounts)
    : mShell(shell),
      mServices(services),
      mFrame(frame),
      mUserFolder(std::move(userFolder)),
      mViews(views),
      mAccounts(accounts) {
    g_bridge = this;
}

CommunityIdentity CommunityBridge::Identity() const {
    CommunityIdentity id;
    id.languageIndex = GetCommunityLanguageIndex(mServices);
    id.gameCode = GetIGPCode(mShell);
    if (mServices.gameConfig != nullptr) {
        // Already the version without its last character.
        id.shortVersion = mServices.gameConfig->GetShortGameVersion();
        id.gameId = mServices.gameConfig->GetGameId();
    }
    return id;
}

void CommunityBridge::StartOVLive(int, float, float) {
    mFrame.communityOverlayActive = true;
    if (mViews != nullptr)
        mViews->StartOVive(Identity(), mTrophyList, mShell.pushDeviceToken, mShell.deviceOrientation);
}

void CommunityBridge::LogoutOVLive() {
    if (mViews != nullptr) mViews->SetMPLogout();
}

void CommunityBridge::InitTrophyList(const char* text) {
    // Replaces the list in memory only; the file stays as it is until the next ReportTrophy.
    mTrophyList = text != nullptr ? text : "";
}

std::size_t CommunityBridge::GetTrophyList(char* buffer, std::size_t capacity) const {
    // Strictly greater leaves room for the zero: "3,7" is 3 bytes and needs a capacity of 4.
    // Otherwise the buffer is untouched and the returned length tells the caller what to allocate.
    if (buffer != nullptr && capacity > mTrophyList.size())
        std::memcpy(buffer, mTrophyList.c_str(), mTrophyList.size() + 1);
    return mTrophyList.size();
}

void CommunityBridge::ReportTrophy(int trophyId) {
    // With "3,7" in memory, id 12 gives "3,7,12"; an id already listed is appended again.
    if (!mTrophyList.empty()) mTrophyList += ",";
    mTrophyList += std::to_string(trophyId);
    // A crash while writing must not lose the list: write aside, then rename.
    const std::string path = mUserFolder + "trophies";
    const std::string temporary = path + ".tmp";
    if (std::FILE* file = std::fopen(temporary.c_str(), "wb")) {
        const bool written =
            std::fwrite(mTrophyList.data(), 1, mTrophyList.size(), file) == mTrophyList.size();
        // Buffered bytes may reach the disk only on closing, so a failed close also counts as a
        // failed write and the old file is kept.
        const bool closed = std::fclose(file) == 0;
        if (written && closed)
            std::rename(temporary.c_str(), path.c_str());
        else
            std::remove(temporary.c_str());
    }
    mTrophiesChanged = false;
    if (mViews != nullptr) mViews->ShowNotifyTrophy(trophyId, Identity(), mShell.deviceOrientation);
}

int CommunityBridge::GetSavedCommunityLogin(std::string& user, std::string& password) {
    const int result = mAccounts != nullptr ? mAccounts->GetSavedLogin(user, password) : 0;
    // Any result but 1 clears both texts, so callers never see a partly filled login.
    if (result != 1) {
        user.clear();
        password.clear();
    }
    return result;
}

void CommunityBridge::OpenPromoLinkFromPush() {
    // The qualifier picks the free function; without it this method would call itself.
    app::OpenPromoLinkFromPush();
}

void CommunityBridge::DeliverCommunityLogin() {
    if (!mLoginCallback) return;
    std::string user;
    std::string password;
    GetSavedCommunityLogin(user, password);
    // Both texts must be present to report a login; the callback stays set for later deliveries.
    if (!user.empty() && !password.empty())
        mLoginCallback(true, user, password);
    else
        mLoginCallback(false, std::string(), std::string());
}

int CommunityBridge::ShowWelcomeBack() {
    std::string user;
    std::string password;
    const int result = GetSavedCommunityLogin(user, password);
    if (result != 0 && mViews != nullptr) mViews->ShowWelcomeBack(Identity(), mShell.deviceOrientation);
    return result;
}

}  // namespace app
