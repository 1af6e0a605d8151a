/*
 * Compares the installed version with the ones the server announces and decides from stored
 * counters whether an update notice or the rate prompt is due. Load replaces the counters, so it
 * comes before CheckForUpdate, and Save must follow the changes or they are lost. Load counts
 * up-to-date starts for the rate prompt, while CheckForUpdate counts the checks since the last
 * notice. Nearly every host function may be left unset: the step is then skipped or a neutral
 * value is used.
 */
#include "game/online/notices/UpdateNotificationsManager.h"

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <utility>

namespace game::sns {
namespace {

// One dotted part: its leading digits without leading zeros, and the rest.
struct VersionPart {
    std::string_view number;
    std::string_view rest;
};

// "007b" gives number "7" and rest "b". "0" gives an empty number, the same as an empty part,
// which is what makes a missing part equal to 0.
VersionPart SplitPart(std::string_view part) {
    std::size_t digits = 0;
    while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
    std::string_view number = part.substr(0, digits);
    while (!number.empty() && number.front() == '0') number.remove_prefix(1);
    return {number, part.substr(digits)};
}

// Numbers of any length: the longer (without leading zeros) is the larger.
int CompareParts(const VersionPart& a, const VersionPart& b) {
    // With leading zeros gone, "10" beats "9" by length alone, and at equal length text order is
    // number order. Nothing is converted, so a long number can't overflow.
    if (a.number.size() != b.number.size()) return a.number.size() < b.number.size() ? -1 : 1;
    if (const int byNumber = a.number.compare(b.number); byNumber != 0) return byNumber < 0 ? -1 : 1;
    const int byRest = a.rest.compare(b.rest);
    return byRest < 0 ? -1 : byRest > 0 ? 1 : 0;
}

// The part at the front of `text`, which then starts after its dot; empty
// once the text is used up.
std::string_view TakePart(std::string_view& text, bool& more) {
    const std::size_t dot = text.find('.');
    std::string_view part = text.substr(0, dot);
    // A trailing dot leaves `more` true with an empty text, so "1." yields "1" and then one empty
    // part.
    more = dot != std::string_view::npos;
    text = more ? text.substr(dot + 1) : std::string_view();
    return part;
}

}  // namespace

int CompareVersions(const std::string& a, const std::string& b) {
    std::string_view left(a), right(b);
    bool leftMore = !left.empty(), rightMore = !right.empty();
    // Runs until both texts are used up, the shorter one supplying empty parts. For "1.0" and
    // "1.0.0" the third round compares an empty part with "0" and finds them equal; "1.9" and
    // "1.10" are decided in the second round, giving -1.
    while (leftMore || rightMore) {
        const std::string_view l = leftMore ? TakePart(left, leftMore) : std::string_view();
        const std::string_view r = rightMore ? TakePart(right, rightMore) : std::string_view();
        if (const int order = CompareParts(SplitPart(l), SplitPart(r)); order != 0) return order;
    }
    return 0;
}

void CUpdateNotificationsManager::UseBlockFile(Host& host, const std::string& path) {
    // The path is captured by copy, since the host keeps this function after UseBlockFile returns.
    host.read = [path](std::vector<std::uint8_t>& blob) {
        const save::BlockRead read = save::ReadBlockFile(path, save::kUpdateNoticeRecord, blob);
        if (read == save::BlockRead::kDamaged)
            save::KeepDamagedSave(path, "is damaged: the update notices start afresh");
        return read == save::BlockRead::kLoaded;
    };
    host.write = [path](const std::vector<std::uint8_t>& blob) {
        if (!save::WriteBlockFile(path, save::kUpdateNoticeRecord, blob))
            std::fprintf(stderr, "update notices: \"%s\" could not be written\n", save::kUpdateNoticeFile);
    };
}

bool CUpdateNotificationsManager::IsBelow(const std::function<bool(std::string&)>& server) const {
    std::string version;
    // An unset source, one that reports failure or an empty text all count as not below, so no
    // notice rests on a version that isn't known.
    if (!server || !server(version) || version.empty()) return false;
    const std::string own = m_host.shortVersion ? m_host.shortVersion() : std::string();
    return CompareVersions(own, version) < 0;
}

void CUpdateNotificationsManager::Track(int eventId, std::vector<TrackingValue> values) const {
    if (m_host.track) m_host.track(eventId, values);
}

int CUpdateNotificationsManager::Level() const {
    return m_host.trackingLevel ? m_host.trackingLevel() : 0;
}

std::string CUpdateNotificationsManager::Text(const char* key) const {
    return m_host.text ? m_host.text(key) : std::string(key);
}

void CUpdateNotificationsManager::Load() {
    m_state = save::UpdateNoticeBlock{};
    std::vector<std::uint8_t> blob;
    if (m_host.read && m_host.read(blob)) {
        // Decoded into a separate block, so a blob that fails to decode leaves the defaults set
        // above untouched.
        save::UpdateNoticeBlock read;
        if (save::DecodeUpdateNotice(blob, read)) m_state = read;
    }
    std::uint16_t count = 0;
    if (IsBelow(m_host.latestVersion)) {
        m_state.upToDate = false;
        // An outdated start doesn't add to the count, but the count reached earlier still decides
        // the rate prompt below.
        count = m_state.upToDateStarts;
    } else {
        if (!m_state.upToDate) {
            // An update was installed since the last check: ask again.
            if (m_host.clearRateAnswered) m_host.clearRateAnswered();
            Track(kUpdatedEvent, {Level()});
        }
        m_state.upToDate = true;
        // Stops at the largest value; wrapping to 0 would make a prompt that is due vanish.
        if (m_state.upToDateStarts < UINT16_MAX) ++m_state.upToDateStarts;
        count = m_state.upToDateStarts;
    }
    const bool answered = m_host.isRateAnswered && m_host.isRateAnswered();
    // Called with false as well as true, so a flag from an earlier start is cleared. With the
    // threshold of 4, counts 1 to 3 give false and the fourth gives true unless the player has
    // answered.
    if (m_host.setRatePromptDue) m_host.setRatePromptDue(count >= kRatePromptStarts && !answered);
}

void CUpdateNotificationsManager::CheckForUpdate() {
    // The minimum is tested first, so a version below both gets the forced notice. Both kinds obey
    // the same limits below.
    const bool forced = IsBelow(m_host.minimumVersion);
    if (!forced && !IsBelow(m_host.latestVersion)) return;
    if (m_state.noticeChecks < UINT16_MAX) ++m_state.noticeChecks;
    const std::uint32_t now = m_host.now ? m_host.now() : 0;
    const std::uint32_t interval = m_host.noticeInterval ? m_host.noticeInterval() : 0;
    const std::uint16_t starts = m_host.noticeGameStarts ? m_host.noticeGameStarts() : 0;
    // In 64 bits: a late notice time plus a long interval does not wrap.
    const bool intervalPassed =
        static_cast<std::uint64_t>(m_state.lastNoticeTime) + interval <= static_cast<std::uint64_t>(now);
    // Either condition is enough. With a last notice at 1000 and an interval of 600, time 1599 is
    // too early and 1600 passes; with `starts` at 3, the fourth check passes whatever the time.
    if (!intervalPassed && m_state.noticeChecks <= starts) return;
    if (m_host.alert) {
        const std::string update = Text("STR_NOTIF_UPDATE_BUTTON");
        // The alert may outlive the manager: its buttons hold a copy of the host.
        auto onUpdate = [host = m_host] { CUpdateNotificationsManager(host).OnUpdateChosen(); };
        if (forced) {
            m_host.alert(Text("STR_NOTIF_UPDATE_FORCED"), update, nullptr, onUpdate, nullptr);
        } else {
            // The alert receives a pointer to this local text, valid only during the call, so an
            // alert shown later has to copy it.
            const std::string later = Text("STR_NOTIF_UPDATE_LATER");
            m_host.alert(Text("STR_NOTIF_UPDATE_BODY"), update, &later, onUpdate,
                         [host = m_host] { CUpdateNotificationsManager(host).OnLaterChosen(); });
        }
    }
    // Both limits restart when the notice is handed over, not when the player answers it.
    m_state.noticeChecks = 0;
    m_state.lastNoticeTime = now;
}

void CUpdateNotificationsManager::Save() const {
    if (m_host.write) m_host.write(save::EncodeUpdateNotice(m_state));
}

void CUpdateNotificationsManager::ShowRatePrompt() {
    if (m_host.showRatePrompt) m_host.showRatePrompt();
    // The next prompt needs four more up-to-date loads. The host's flag is not touched here; the
    // next Load sets it from the new count.
    m_state.upToDateStarts = 0;
}

// Uses only the host and never m_state, so it works on the temporary manager an alert button
// creates, whose counters are defaults. The same holds for OnLaterChosen.
void CUpdateNotificationsManager::OnUpdateChosen() {
    Track(kChoiceEvent, {kUpdateChosen, Level()});
    if (m_host.openStore) m_host.openStore();
}

void CUpdateNotificationsManager::OnLaterChosen() {
    Track(kChoiceEvent, {kLaterChosen, Level()});
}

}  // namespace game::sns
