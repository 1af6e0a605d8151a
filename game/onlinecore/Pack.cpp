/*
 * Decides when a content pack counts as valid or loadable, and passes mounting, saving and file
 * checks on to its owning PackManager. Without an owner those calls do nothing or return false, so
 * a default-made Pack can serve as a plain value. Today's date comes through one replaceable
 * function pointer that the packs share.
 */
#include "game/onlinecore/Pack.h"

#include <tuple>

#include "datarecords/entities/SeasonCalendar.h"
#include "game/onlinecore/PackManager.h"

namespace game {
namespace DLC {

namespace {

// The session's local day, as the season calendar's (months from 1 here).
PackDate LocalToday() {
    const SCalendarDate today = SessionLocalDate();
    if (today.Year == 0) return PackDate{};
    return PackDate{today.Year, today.Month + 1, today.Day};
}

PackDate (*g_todaySource)() = &LocalToday;

}  // namespace

bool IsDateReached(const PackDate& today, const PackDate& date) {
    // Compares the year first, then the month, then the day. Equal dates count as reached, so an
    // end date on the 10th leaves the 9th as the last valid day.
    return std::tie(date.year, date.month, date.day) <= std::tie(today.year, today.month, today.day);
}

PackDate Pack::Today() {
    return g_todaySource();
}

void Pack::SetTodaySource(PackDate (*source)()) {
    g_todaySource = source != nullptr ? source : &LocalToday;
}

bool Pack::IsValid() const {
    return downloaded != 0 && installed != 0 && !IsDateReached(Today(), endDate);
}

bool Pack::IsLoadable() const {
    if (kind == kLive) return true;
    if (kind != kStartup) return false;
    return m_owner == nullptr || !m_owner->HasMountedStartupPack();
}

bool Pack::Mount(bool reload) {
    return m_owner != nullptr && m_owner->Mount(*this, reload);
}

void Pack::SaveState() {
    if (m_owner != nullptr) m_owner->SaveState(*this);
}

void Pack::SetReceivedBytes(uint32_t bytes) {
    receivedBytes = bytes;
    SaveState();
}

void Pack::SetInfo(const std::string& newName, const PackInfo& info, bool save) {
    name = newName;
    // Assigns the PackInfo base alone, so the owner pointer, which the save below needs, stays as
    // it was.
    static_cast<PackInfo&>(*this) = info;
    mounted = false;
    downloaded = installed = 0;
    receivedBytes = 0;
    if (save) SaveState();
}

void Pack::VerifyFiles() {
    if (m_owner != nullptr) m_owner->VerifyFiles(*this);
}

bool Pack::FinishDownload() {
    return m_owner != nullptr && m_owner->FinishDownload(*this);
}

void Pack::Reset() {
    downloaded = installed = 0;
    receivedBytes = 0;
    mounted = false;
}

}  // namespace DLC
}  // namespace game
