#pragma once
// The age gate's state and rules: a few keys in the user folder's
// "preferences" store (the file the online client keeps its defaults in),
// the region and age rules, and the player's child-protection accessor with
// its periodic step. A player in a child-protection region who stated an
// age under 13 is limited until 13 whole years have passed since the birth
// date derived from that age. Dates are seconds since 1970; ages and
// differences are taken from calendar fields in the C library's local
// calendar, all with the present zone offset, so the 13-year boundary does
// not move with a zone's history. Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/ads/AgeGateServices.h"
#include "game/contracts/CoppaAccessor.h"
#include "platform/keystore/PreferenceStore.h"

namespace game::ads {

// The stored keys. Each setter writes at once; a key never written reads as
// false, 0 or absent.
class CStorage {
public:
    // Opens the store at `path`. A file that is there but does not decode
    // is kept aside ("<path>.unread") and never written over.
    explicit CStorage(std::string path);

    bool GetBool(const char* key) const;
    void SetBool(const char* key, bool value);
    bool GetDate(const char* key, std::int64_t& date) const;
    void SetDate(const char* key, std::int64_t date);
    std::int64_t GetInt(const char* key) const;
    void SetInt(const char* key, std::int64_t value);
    std::string GetText(const char* key) const;
    void SetText(const char* key, const std::string& text);

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    platform::PreferenceStore m_store;
};

namespace keys {
inline constexpr const char* kRegion = "coppa_region";
inline constexpr const char* kEnabled = "coppa_enabled";
inline constexpr const char* kStatus = "coppa_status";
inline constexpr const char* kDate = "coppa_date";
inline constexpr const char* kDeactivated = "coppa_deactivated";
inline constexpr const char* kEmail = "coppa_email";
inline constexpr const char* kTimeReminder = "time_reminder";
inline constexpr const char* kPush = "coppa_apns";
inline constexpr const char* kFreshInstall = "game_fresh_install";
inline constexpr const char* kAmountBought = "amount_bought_IAP";
inline constexpr const char* kPurchaseNotice = "iap_limitation";
}  // namespace keys

// The region rule: no country, or one containing "US", "UM" or "VI".
bool IsCoppaRegion(const std::string& country);
// Whole years from `from` to `to` (negative when `from` is later).
std::int64_t YearsBetween(std::int64_t from, std::int64_t to);
// Full access: 13 whole years or more from `date` to `now`; a date in the
// future is not (a clock set back must not unlock a child).
bool IsCoppaDateValid(std::int64_t date, std::int64_t now);
// `now` moved back by `age` years and one minute.
std::int64_t BirthDateForAge(int age, std::int64_t now);

// The age field's check: empty, 1 to 99 or 100 to 199, no leading zero.
bool IsAllowedAge(const std::string& text);
// The parent address check: LOCAL@DOMAIN.TLD with letters, digits and
// "._%+-" before the at sign, letters, digits, "." and "-" after it, and a
// final dot with 2 to 4 letters.
bool IsValidParentEmail(const std::string& text);

inline constexpr int kAgeGateEvent = 119048;
inline constexpr int kMomentOpened = 120190;
inline constexpr int kMomentSubmitted = 120191;
inline constexpr int kMomentTurned13 = 120192;
inline constexpr int kResultFull = 119049;
inline constexpr int kResultLimited = 119050;

// What the age gate reaches outside itself; each unset hook does nothing.
struct AgeGateDevice {
    std::function<std::int64_t()> now;         // seconds since 1970
    std::function<std::string()> country;      // two letters, or empty
    std::function<std::int64_t()> levelValue;  // the tracking level value
};
struct AgeGateShell {
    std::function<void()> showDateScreen;
    std::function<void()> showCongratulationLater;
    std::function<void()> registerPush;
    std::function<void()> unregisterPush;
    // Shows the welcome-back banner unless this run showed it already.
    std::function<void()> requestWelcomeBack;
    std::function<void(int event, const std::vector<std::int64_t>& values)> track;
    std::function<void(const std::string& email)> submitEmail;
};

class CCoppaAccessor final : public game::ICoppaAccessor, public game::IAgeGate {
public:
    CCoppaAccessor(CStorage& storage, AgeGateDevice device, AgeGateShell shell);

    bool IsCoppaLimited() const override;
    void Update() override;
    bool IsLimitationDateScreenShowed() const override;
    void SetLimitationDateScreenShowed(bool shown) override;
    void ShowCoppaLimitationDateScreen() override;
    bool IsGameFreshInstall() const override;
    void SetGameFreshInstall(bool fresh) override;

    // The e-mail screen's valid address: kept in the store, handed on when not empty.
    void SubmitParentEmail(const std::string& email);
    // Push registered (true) or refused; the delegate records both.
    void SetRegisteredForPushNotification(bool registered);

    bool IsRegion() const;
    std::int64_t Now() const;
    // The stored birth date, or now.
    std::int64_t GetCoppaDate() const;
    std::int64_t GetCoppaAgeInYears() const;
    std::int64_t LevelValue() const;
    void Track(const std::vector<std::int64_t>& values) const;
    CStorage& Storage() { return m_storage; }
    const AgeGateShell& Shell() const { return m_shell; }
    // -1 unknown, 0 full access, 1 limited (what the last update stored).
    int State() const { return m_state; }

private:
    CStorage& m_storage;
    AgeGateDevice m_device;
    AgeGateShell m_shell;
    int m_state = -1;
};

}  // namespace game::ads
