#pragma once
// The bridge to the community screens: starts and stops them with the game's
// identity texts, keeps the list of earned trophies (in memory and in the
// "trophies" file of the user folder) and, when a screen closes, hands the
// saved community login to whoever asked for it. The screens themselves are
// behind CommunityViews; the saved login behind CommunityAccounts.

#include <functional>
#include <string>

#include "app/ShellServices.h"

namespace app {

struct FrameState;
struct ShellState;

// The identity texts handed to every community view.
struct CommunityIdentity {
    int languageIndex = 0;
    std::string gameCode;
    std::string shortVersion;
    std::string gameId;
};

class CommunityViews {
public:
    virtual ~CommunityViews() = default;
    virtual void StartOVive(const CommunityIdentity& id, const std::string& trophies,
                            const std::string& pushToken, int orientation) = 0;
    virtual void SetMPLogout() = 0;
    virtual void ShowNotifyTrophy(int trophyId, const CommunityIdentity& id, int orientation) = 0;
    virtual void ShowWelcomeBack(const CommunityIdentity& id, int orientation) = 0;
};

class CommunityAccounts {
public:
    virtual ~CommunityAccounts() = default;
    // 1 when a login is saved; the texts are then filled.
    virtual int GetSavedLogin(std::string& user, std::string& password) = 0;
};

using CommunityLoginCallback =
    std::function<void(bool found, const std::string& user, const std::string& password)>;

class CommunityBridge : public ShellScreens {
public:
    // `userFolder` ends with '/'. Views and accounts may be null (not there yet).
    CommunityBridge(ShellState& shell, ShellServices& services, FrameState& frame, std::string userFolder,
                    CommunityViews* views, CommunityAccounts* accounts);
    ~CommunityBridge() override;
    CommunityBridge(const CommunityBridge&) = delete;
    CommunityBridge& operator=(const CommunityBridge&) = delete;

    // The bridge while one exists (the last one made).
    static CommunityBridge* Instance();

    // Main thread.
    void StartOVLive(int menuId, float value, float total);
    void LogoutOVLive();

    void InitTrophyList(const char* text);
    // Byte length of the list; copies the text and its zero when `buffer` holds both.
    std::size_t GetTrophyList(char* buffer, std::size_t capacity) const;
    void MarkTrophiesChanged() { mTrophiesChanged = true; }
    bool TrophiesChanged() const { return mTrophiesChanged; }
    // Appends the id, rewrites the file (through a temporary file and a
    // rename, so a crash leaves the old or the new list) and notifies.
    void ReportTrophy(int trophyId);

    void SetCommunityLoginCallback(CommunityLoginCallback callback) { mLoginCallback = std::move(callback); }
    int GetSavedCommunityLogin(std::string& user, std::string& password);

    // ShellScreens
    void OpenPromoLinkFromPush() override;
    void DeliverCommunityLogin() override;
    int ShowWelcomeBack() override;

    CommunityIdentity Identity() const;

private:
    ShellState& mShell;
    ShellServices& mServices;
    FrameState& mFrame;
    std::string mUserFolder;
    CommunityViews* mViews = nullptr;
    CommunityAccounts* mAccounts = nullptr;
    std::string mTrophyList;
    bool mTrophiesChanged = false;
    CommunityLoginCallback mLoginCallback;
};

// Any thread: open the community screen on the main thread, returning when
// it is open, or log out there without waiting. Nothing without a bridge.
void StartOVLive(int menuId, float value, float total);
void LogoutOVLive();

// The cross-promotion language index; game languages of 10 and above give 0.
int GetCommunityLanguageIndex(const ShellServices& services);

}  // namespace app
