/*
 * Decides whether a player is limited by age, from a birth date and flags kept in a preference
 * store. Calendar helpers turn seconds into local date fields, the rule functions compare those
 * fields, and CCoppaAccessor joins the rules with the store and the device hooks. Its Update is
 * meant to be called repeatedly: it reports the thirteenth birthday once and calls the push hooks
 * only when the limited state changes.
 */
#include "game/ads/agegate/AgeGate.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <tuple>

#include "platform/keystore/StoreFile.h"

namespace game::ads {

namespace {

// A file that is there with bytes that do not decode: moved aside before
// anything writes the store (the store would replace it unread).
void KeepUndecodableAside(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed read proves nothing about the contents, so the file stays where it is.
    if (!in.good() && !in.eof()) return;
    std::vector<platform::StoreRecord> records;
    // An empty file is not treated as damaged and is left in place.
    if (bytes.empty() || platform::DecodeStoreRecords(bytes, records)) return;
    const std::string aside = path + ".unread";
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        platform::KeyStoreLog(path + " does not read: kept aside as " + aside);
    else
        platform::KeyStoreLog(path + " does not read and cannot be moved aside");
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year, with 1 March as 0. For 1970-01-01 the year is 1969 and this
    // gives 306; the era days 584388 plus 135080 then make 719468, which the final subtraction
    // brings to 0.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year = 1970;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

Civil CivilFromSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates toward zero, so times before 1970 leave a negative rest. For -1 second,
    // days 0 and rest -1 become day -1 and 86399, which is 23:59:59 on 31 December 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this is
    // 145999 / 365 = 399; without the last term it would reach 400, a year outside the era.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0, so 10 and 11 are January and February; the year below gains
    // one for them.
    const std::int64_t mp = (5 * doy + 2) / 153;
    Civil c;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = yoe + era * 400 + (c.month <= 2);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    return c;
}

std::int64_t SecondsFromCivil(const Civil& c) {
    return DaysFromCivil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

bool IsLeap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table directly.
int DaysInMonth(std::int64_t y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The local calendar's offset from UTC at `now`, in seconds.
std::int64_t LocalOffset(std::int64_t now) {
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm fields{};
    // If the conversion fails, the calendar falls back to UTC.
    if (localtime_r(&t, &fields) == nullptr) return 0;
    return fields.tm_gmtoff;
}

// Position within a year as a tuple that compares from month down to second; the year is left out
// on purpose, as YearsBetween subtracts it separately.
auto Later(const Civil& c) {
    return std::make_tuple(c.month, c.day, c.hour, c.minute, c.second);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// The comma operator moves an undecodable file away before the store opens that path. m_path is
// declared first, so it copies the path before it is moved into m_store.
CStorage::CStorage(std::string path) : m_path(path), m_store((KeepUndecodableAside(path), std::move(path))) {}

// A missing key, a value that is not a number and a stored 0 all read as false.
bool CStorage::GetBool(const char* key) const {
    platform::PreferenceValue value;
    return m_store.Get(key, value) && value.kind == platform::PreferenceValue::Kind::kNumber &&
           value.number != 0.0;
}

void CStorage::SetBool(const char* key, bool value) {
    m_store.Set(key, platform::PreferenceValue::Number(value ? 1.0 : 0.0));
}

// On false, `date` keeps the value the caller gave it; GetInt and GetCoppaDate rely on this result
// for their defaults.
bool CStorage::GetDate(const char* key, std::int64_t& date) const {
    platform::PreferenceValue value;
    if (!m_store.Get(key, value) || value.kind != platform::PreferenceValue::Kind::kNumber) return false;
    date = static_cast<std::int64_t>(value.number);
    return true;
}

void CStorage::SetDate(const char* key, std::int64_t date) {
    // Stored as a double, which holds whole numbers exactly up to 2^53, far beyond any realistic
    // date in seconds.
    m_store.Set(key, platform::PreferenceValue::Number(static_cast<double>(date)));
}

std::int64_t CStorage::GetInt(const char* key) const {
    std::int64_t value = 0;
    return GetDate(key, value) ? value : 0;
}

void CStorage::SetInt(const char* key, std::int64_t value) {
    SetDate(key, value);
}

std::string CStorage::GetText(const char* key) const {
    return m_store.GetText(key);
}

void CStorage::SetText(const char* key, const std::string& text) {
    m_store.Set(key, platform::PreferenceValue::Text(text));
}

bool IsCoppaRegion(const std::string& country) {
    // An unknown country falls under the rule, so a device that reports none is treated as inside
    // the region.
    if (country.empty()) return true;
    for (const char* code : {"US", "UM", "VI"}) {
        if (country.find(code) != std::string::npos) return true;
    }
    return false;
}

// Subtracts the calendar years, then takes one off if the anniversary has not come yet. From 10
// June 2010 to 9 June 2023 gives 13 - 1 = 12, and a day later, at the same time, 13. Reversed
// arguments are swapped and the result negated.
std::int64_t YearsBetween(std::int64_t from, std::int64_t to) {
    if (from > to) return -YearsBetween(to, from);
    // One offset serves both dates, so a daylight-saving change between them cannot shift the
    // anniversary.
    const std::int64_t offset = LocalOffset(to);
    const Civil a = CivilFromSeconds(from + offset);
    const Civil b = CivilFromSeconds(to + offset);
    std::int64_t years = b.year - a.year;
    if (Later(b) < Later(a)) --years;
    return years;
}

bool IsCoppaDateValid(std::int64_t date, std::int64_t now) {
    // A future date gives 0 or a negative number of years and so fails.
    return YearsBetween(date, now) > 12;
}

std::int64_t BirthDateForAge(int age, std::int64_t now) {
    const std::int64_t offset = LocalOffset(now);
    Civil c = CivilFromSeconds(now + offset);
    c.year -= age;
    // 29 February of a year that has none becomes the 28th.
    if (c.day > DaysInMonth(c.year, c.month)) c.day = DaysInMonth(c.year, c.month);
    // The extra minute puts the date just past the anniversary: a stated age of 13 counts as 13
    // years at once, and 12 stays below the limit. Removing the offset turns local fields back
    // into UTC seconds.
    return SecondsFromCivil(c) - 60 - offset;
}

bool IsAllowedAge(const std::string& text) {
    if (text.empty()) return true;
    const std::size_t n = text.size();
    for (char c : text) {
        if (!IsDigit(c)) return false;
    }
    // With three digits only a leading 1 passes, so "150" is accepted while "250" and "007" are
    // not.
    if (n == 3) return text[0] == '1';
    return n <= 2 && text[0] != '0';
}

bool IsValidParentEmail(const std::string& text) {
    // Splits at the first at sign; a second one lands in the domain and is refused by the
    // character checks there.
    const std::size_t at = text.find('@');
    if (at == std::string::npos || at == 0) return false;
    for (std::size_t i = 0; i < at; ++i) {
        const char c = text[i];
        if (!IsLetter(c) && !IsDigit(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-')
            return false;
    }
    // After the at sign: [A-Za-z0-9.-]+ then "." and 2 to 4 letters. The
    // domain part may itself hold dots, so the split is at any dot whose
    // tail is 2 to 4 letters; the tail holds no dot, so it is the last one.
    const std::string domain = text.substr(at + 1);
    const std::size_t dot = domain.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    // For the domain "a.bc" this is 4 - 1 - 1 = 2, the shortest ending accepted.
    const std::size_t tail = domain.size() - dot - 1;
    if (tail < 2 || tail > 4) return false;
    for (std::size_t i = dot + 1; i < domain.size(); ++i) {
        if (!IsLetter(domain[i])) return false;
    }
    for (std::size_t i = 0; i < dot; ++i) {
        const char c = domain[i];
        if (!IsLetter(c) && !IsDigit(c) && c != '.' && c != '-') return false;
    }
    return true;
}

// The storage is held by reference and must outlive the accessor; the hooks are owned copies.
CCoppaAccessor::CCoppaAccessor(CStorage& storage, AgeGateDevice device, AgeGateShell shell)
    : m_storage(storage), m_device(std::move(device)), m_shell(std::move(shell)) {}

std::int64_t CCoppaAccessor::Now() const {
    return m_device.now ? m_device.now() : static_cast<std::int64_t>(std::time(nullptr));
}

bool CCoppaAccessor::IsRegion() const {
    return IsCoppaRegion(m_device.country ? m_device.country() : std::string());
}

std::int64_t CCoppaAccessor::GetCoppaDate() const {
    std::int64_t date = 0;
    // With no stored date the age comes out as 0, so the date check does not pass.
    return m_storage.GetDate(keys::kDate, date) ? date : Now();
}

std::int64_t CCoppaAccessor::GetCoppaAgeInYears() const {
    return YearsBetween(GetCoppaDate(), Now());
}

std::int64_t CCoppaAccessor::LevelValue() const {
    return m_device.levelValue ? m_device.levelValue() : 0;
}

void CCoppaAccessor::Track(const std::vector<std::int64_t>& values) const {
    if (m_shell.track) m_shell.track(kAgeGateEvent, values);
}

bool CCoppaAccessor::IsCoppaLimited() const {
    // All three must hold: inside the region, under 13 and the status flag set. A young date alone
    // limits nobody.
    return IsRegion() && !IsCoppaDateValid(GetCoppaDate(), Now()) && m_storage.GetBool(keys::kStatus);
}

void CCoppaAccessor::Update() {
    const std::int64_t date = GetCoppaDate();
    if (IsCoppaDateValid(date, Now()) && !m_storage.GetBool(keys::kDeactivated)) {
        // Set before the hooks run, so later updates skip this branch and the birthday is reported
        // once.
        m_storage.SetBool(keys::kDeactivated, true);
        Track({GetCoppaAgeInYears(), kMomentTurned13, kResultFull, LevelValue()});
        if (m_shell.showCongratulationLater) m_shell.showCongratulationLater();
        // m_state is untouched here; the next update does the comparison below and switches push
        // back on if the player was limited.
        return;
    }
    // Inside the region, nothing is decided until the status flag is set, and m_state keeps its
    // value, -1 at first.
    if (!m_storage.GetBool(keys::kStatus) && IsRegion()) return;
    const int old = m_state;
    m_state = IsCoppaLimited() ? 1 : 0;
    // The initial -1 differs from both results, so the first decision always calls the hooks;
    // after that only a change does.
    if (m_state == old) return;
    if (m_state == 1) {
        if (m_shell.unregisterPush) m_shell.unregisterPush();
        return;
    }
    if (m_shell.registerPush) m_shell.registerPush();
    if (m_shell.requestWelcomeBack) m_shell.requestWelcomeBack();
}

bool CCoppaAccessor::IsLimitationDateScreenShowed() const {
    // The date screen's shown flag is stored under kEnabled; it plays no part in IsCoppaLimited.
    return m_storage.GetBool(keys::kEnabled);
}

void CCoppaAccessor::SetLimitationDateScreenShowed(bool shown) {
    m_storage.SetBool(keys::kEnabled, shown);
}

void CCoppaAccessor::ShowCoppaLimitationDateScreen() {
    if (m_shell.showDateScreen) m_shell.showDateScreen();
}

bool CCoppaAccessor::IsGameFreshInstall() const {
    return m_storage.GetBool(keys::kFreshInstall);
}

void CCoppaAccessor::SetGameFreshInstall(bool fresh) {
    m_storage.SetBool(keys::kFreshInstall, fresh);
}

void CCoppaAccessor::SubmitParentEmail(const std::string& email) {
    if (!email.empty() && m_shell.submitEmail) m_shell.submitEmail(email);
}

void CCoppaAccessor::SetRegisteredForPushNotification(bool registered) {
    // Only records the answer; Update neither reads this key nor changes m_state because of it.
    m_storage.SetBool(keys::kPush, registered);
}

}  // namespace game::ads
