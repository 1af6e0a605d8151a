/*
 * Handles two jobs for the town state: the prompts and messages about downloadable content packs,
 * and the tracking of a launch. CheckContentPacks decides on a prompt once for a town state and
 * then reads the download worker's messages. TrackUpdate sends the launch report, which sets flags
 * that a later TrackUpdate and TrackRender act on. Those flags live in the one shared TownSessions
 * object and outlast a town state, while the mark that the prompt is done belongs to the town.
 */
#include "game/states/TownSessions.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CCollectionItemEntity.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/PushNotificationsMgr.h"
#include "game/gui/PopupGui.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/player/Player.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"

namespace game {

namespace {

using common::SessionTrackingMgr;
using DLC::DLCThreadManager;

constexpr const char* kNeededNoNetwork = "STR_POPUP_NO_INTERNET_FOR_NEEDED_DLC";
constexpr const char* kUnusedNoNetwork = "STR_POPUP_NO_INTERNET_FOR_UNUSED_DLC";
constexpr const char* kNeededNoDisk = "STR_POPUP_NO_HDD_FOR_NEEDED_DLC";
constexpr const char* kUnusedNoDisk = "STR_POPUP_NO_HDD_FOR_UNUSED_DLC";
constexpr const char* kDownloading = "STR_DOWNLOADING_PACKS";
constexpr const char* kPermission = "STR_DLC_DOWNLOAD_PERMIT";
constexpr const char* kDownloadButton = "STR_DLC_DOWNLOAD_BTN";
constexpr const char* kCancelButton = "STR_BUT_CANCEL";
constexpr int kPopupOrder = 5;

// The text of a key; the key itself without a string table.
std::string Text(const char* key) {
    const StringMgr* strings = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    return strings != nullptr ? strings->GetString(kesto::String(key)) : std::string(key);
}

void SetPlaceholdersActive(bool active) {
    if (CGameMap* map = CGameMap::GetInstance()) map->SetPlaceholdersActive(active);
}

// The placeholders show the download only when one started.
void StartPackWorker(DLC::IPackJobRunner& runner) {
    if (DLCThreadManager::Start(runner)) SetPlaceholdersActive(true);
}

// A popup state with one button and the text.
void PushMessage(IGameHost& host, const char* key) {
    GS_PopupState::PushWithButtons(host, true, CPopupGui::kMessage, Text(key), nullptr, nullptr, false, false,
                                   kPopupOrder, std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
}

// The download permission: OK starts the worker through `runner` (the
// session's, which outlives the popup), cancel, the corner zone and the back
// key run `declined`.
void PushPermission(IGameHost& host, DLC::IPackJobRunner& runner, std::function<void()> declined) {
    GS_PopupState::PushWithButtons(
        host, false, CPopupGui::kQuestion, Text(kPermission), [&runner] { StartPackWorker(runner); },
        std::move(declined), false, true, kPopupOrder, Text(kDownloadButton), Text(kCancelButton), 0,
        CPopupGui::kNoReward, 0);
}

// The sum of the inventory's counts, the collection items' counts and the
// town's elements that can receive a worker.
std::int32_t CountPlayerItems() {
    // A missing player or map leaves out its part, and null entries count as 0. Inventory counts
    // of 3 and 2, a collection count of 4 and five elements that can receive a worker give 14.
    std::int32_t count = 0;
    if (CPlayer* player = CPlayer::GetInstance()) {
        for (const auto& [id, item] : player->GetInventory()) count += item != nullptr ? item->GetCount() : 0;
        for (const auto& [id, item] : player->GetCollections())
            count += item != nullptr ? item->GetCount() : 0;
    }
    if (const CGameMap* map = CGameMap::GetInstance()) {
        for (const std::unique_ptr<CMapElement>& element : map->GetElements())
            count += element != nullptr && element->CanReceiveWorker() ? 1 : 0;
    }
    return count;
}

}  // namespace

// Splits a locale name into language and country; a part that is missing keeps the default of
// DeviceLocale. "pt_BR.UTF-8" is first cut at the dot and then split into "pt" and "BR". "de" sets
// only the language, and null, an empty text, "C" and "POSIX" set nothing.
DeviceLocale ParseLocale(const char* lang) {
    DeviceLocale locale;
    if (lang == nullptr) return locale;
    std::string text(lang);
    // Without a dot or an at sign the search gives npos, and substr then keeps the whole text.
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX") return locale;
    const std::size_t cut = text.find_first_of("_-");
    const std::string language = text.substr(0, cut);
    if (!language.empty()) locale.language = language;
    // The npos test must come first: npos + 1 wraps to 0, which would pass the size test and make
    // "de" its own country. The size test keeps the default country for a name that ends in the
    // separator, such as "en_".
    if (cut != std::string::npos && cut + 1 < text.size()) locale.country = text.substr(cut + 1);
    return locale;
}

// The early returns leave the prompt undecided and the worker's messages unread, so both are taken
// up by a later call once the tutorial is over or the visit mode allows it. After that the prompt
// is decided once, even if the decision was to show nothing, and the messages are read on every
// call.
void TownSessions::CheckContentPacks(GS_Shire& town) {
    ITownHost& host = town.GetSession().townHost;
    const bool limited = host.IsChildProtectionLimited();
    if (town.GetVisitMode() == 2 && !limited) return;
    // Compared as a signed 16-bit value, so 65535 reads as -1 and not as a very late step.
    if (static_cast<std::int16_t>(town.GetSession().townPlayer.GetTutorialStep()) < kTutorialOver) return;
    const CGameMap* map = CGameMap::GetInstance();
    // Built placeholders are the sign that this town needs packs; without a map none are needed.
    const bool needsPacks = map != nullptr && map->ArePlaceholdersBuilt();
    if (!town.IsPackPromptDone()) {
        DecidePrompt(town, needsPacks);
        town.SetPackPromptDone();
    }
    ReadWorkerMessages(town, needsPacks);
}

// Without needed packs the worker starts unasked. Otherwise a missing network comes first and
// gives a message, then a finished worker gives the permission question. If the worker is not
// finished, only a player in another town hears of it, through a restart or the downloading
// message; in mode 0 nothing is shown.
void TownSessions::DecidePrompt(GS_Shire& town, bool needsPacks) {
    if (!needsPacks) {
        StartPackWorker(town.GetSession().packJobRunner);
        return;
    }
    ITownHost& host = town.GetSession().townHost;
    const std::shared_ptr<DLCThreadManager>& worker = DLCThreadManager::GetShared();
    // No worker at all counts as not finished, just like one that is still busy.
    const bool finished = worker != nullptr && worker->IsFinished();
    const TownPlayerValues player = host.GetPlayerValues();
    const bool network = player.networkAvailable;
    const int visit = town.GetVisitMode();
    const bool otherTown = visit == 1 || (visit == 2 && host.IsChildProtectionLimited());
    if (visit != 0 && !otherTown) return;
    IGameHost& game = town.GetSession().gameHost;
    if (!network) {
        PushMessage(game, kNeededNoNetwork);
    } else if (finished) {
        if (visit == 0) {
            // The decline callbacks run later, from the popup, so they hold the host's address and
            // do not depend on this town object still existing.
            PushPermission(game, town.GetSession().packJobRunner,
                           [host = &game] { OnNeededPacksDeclined(*host); });
        } else {
            PushPermission(game, town.GetSession().packJobRunner,
                           [host = &game] { OnPacksDeclinedGoHome(*host); });
        }
    } else if (otherTown) {
        // All packs being ready is not enough: with a reload requested or a level below
        // kNewContentLevel the player gets the downloading message instead.
        if (host.AreAllPacksReady() && !host.IsReloadRequested() && player.level >= kNewContentLevel) {
            host.SetRestartPending();
        } else {
            PushMessage(game, kDownloading);
        }
    }
}

// Empties the worker's queue, so one call may show several popups. A failure picks its text by
// whether this town needs the packs, while finished installs lead to a restart without a popup.
// Both switch the placeholders' download display off.
void TownSessions::ReadWorkerMessages(GS_Shire& town, bool needsPacks) {
    const std::shared_ptr<DLCThreadManager>& worker = DLCThreadManager::GetShared();
    if (worker == nullptr) return;
    DLC::PackWorkerMessage message;
    while (worker->TakeMessage(message)) {
        // Stays null only for kinds that continue the loop from inside the switch, so Text below
        // is not reached without a key.
        const char* key = nullptr;
        switch (message.kind) {
            case kNetworkFailed:
            case kNetworkFailedToo:
                key = needsPacks ? kNeededNoNetwork : kUnusedNoNetwork;
                break;
            case kNoDiskSpace:
                key = needsPacks ? kNeededNoDisk : kUnusedNoDisk;
                break;
            case kPacksInstalled:
                // An install withdraws the reload request and sets the restart without the level
                // and reload tests that DecidePrompt makes.
                town.GetSession().townHost.ClearReloadRequest();
                town.GetSession().townHost.SetRestartPending();
                SetPlaceholdersActive(false);
                continue;
            default:
                continue;  // nothing the town reports
        }
        CPopupGui::ShowPopup(CPopupGui::kMessage, Text(key), town.GetPopups(), nullptr, nullptr, false, false,
                             kPopupOrder, std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
        SetPlaceholdersActive(false);
    }
}

// Asks on demand, whatever the visit mode and whether or not the town's prompt was already
// decided. It tests for a running worker and not for a finished one, so when no worker exists the
// permission question still comes up, where DecidePrompt would not ask.
void TownSessions::AskForNeededPacks(Session& session) {
    IGameHost& game = session.gameHost;
    if (!session.townHost.GetPlayerValues().networkAvailable) {
        PushMessage(game, kNeededNoNetwork);
        return;
    }
    const std::shared_ptr<DLCThreadManager>& worker = DLCThreadManager::GetShared();
    if (worker != nullptr && worker->IsRunning()) {
        PushMessage(game, kDownloading);
        return;
    }
    PushPermission(game, session.packJobRunner, [host = &game] { OnNeededPacksDeclined(*host); });
}

void TownSessions::OnNeededPacksDeclined(IGameHost& host) {
    SetPlaceholdersActive(false);
    PushMessage(host, kNeededNoNetwork);
}

void TownSessions::OnPacksDeclinedGoHome(IGameHost& host) {
    OnNeededPacksDeclined(host);
    // The town state the permission was asked over.
    GameStateMachine* machine = host.GetStateMachine();
    if (auto* town = machine != nullptr ? dynamic_cast<GS_Shire*>(machine->GetCurrentState()) : nullptr)
        town->LoadHomeMap();
}

void TownSessions::TrackUpdate(GS_Shire& town) {
    ITownHost& host = town.GetSession().townHost;
    // Tested before the report below, which sets this flag, so the pointcut fires in a later call
    // than the report at the earliest, and then only once marketing is ready.
    if (m_launchPointcutPending && host.IsMarketingReady()) {
        m_launchPointcutPending = false;
        host.TriggerLaunchPointcut();
    }
    // A report that falls due in another visit mode stays pending until a town in mode 0 is
    // updated.
    if (host.IsLaunchReportPending() && town.GetVisitMode() == 0) ReportLaunch(town);
}

// Sends the launch event and then the snapshot of the player's holdings. The counts are raised
// before the resume count is read, so the event includes this launch. Clearing the report at the
// end keeps TrackUpdate from sending it again on its next call.
void TownSessions::ReportLaunch(GS_Shire& town) {
    ITownHost& host = town.GetSession().townHost;
    // The or keeps a true from an earlier report; TrackRender reads the flag to decide whether the
    // loading time is sent.
    m_freshInstall = host.TakeNewPlayer() || m_freshInstall;
    host.TrackFiredNotifications();
    host.RequestUpdateCheck();
    m_launchPointcutPending = true;
    host.RequestServerTime();
    SessionTrackingMgr::IncrementResumeCount();
    SessionTrackingMgr::IncrementLaunchCount();

    const TownPlayerValues player = host.GetPlayerValues();
    const std::int64_t coins = player.coins;
    const std::int64_t rubies = player.rubies;
    const std::int64_t energy = player.energy;
    const CGameMap* map = CGameMap::GetInstance();
    const std::int64_t population = map != nullptr ? map->GetTownRecord().GetPopulation() : 0;
    const DeviceLocale locale = ParseLocale(host.GetDeviceLocaleName().c_str());
    const std::int64_t resumes = SessionTrackingMgr::GetResumeCount();
    const std::int64_t playSeconds = host.TakePlaySeconds();
    const std::int64_t minutes = SessionTrackingMgr::GetMinutesSinceStart(
        static_cast<std::uint32_t>(town.GetSession().clock.GetGameTime()));
    const std::int64_t level = GetTrackingLevelValue();

    int type = 0;
    if (host.GetLaunchNotification(type)) {
        // The values are told apart by position: the notification's value is inserted second, and
        // the others keep the order of the plain launch event below.
        host.TrackTownEvent(kEventLaunchFromNotification,
                            {coins, GetLaunchTrackingValue(type), population, locale.language, locale.country,
                             rubies, resumes, playSeconds, minutes, level});
        host.ClearLaunchNotification();
    } else {
        host.TrackTownEvent(kEventLaunch, {coins, population, locale.language, locale.country, rubies,
                                           resumes, playSeconds, minutes, level});
    }
    m_loadTimeEventPending = true;

    std::int32_t questCount = 0;
    std::int32_t questTotal = 0;
    host.GetQuestCounts(questCount, questTotal);
    const std::int64_t shopItems = host.CountAvailableShopItems();
    // The third value is a sum: 40 shop items and a quest total of 12 go out as 52. The three
    // fixed zeros keep the level in tenth place.
    host.TrackTownEvent(kEventLaunchSnapshot,
                        {rubies, coins, shopItems + questTotal, energy, std::int64_t{CountPlayerItems()},
                         std::int64_t{questCount}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, level});
    host.ClearLaunchReport();
}

void TownSessions::TrackDeparture(GS_Shire& town) {
    town.GetSession().townHost.TrackTownEvent(kEventDeparture,
                                              {kDepartureValue, std::int64_t{GetTrackingLevelValue()}});
}

// Acts once after a launch report. Without a fresh install it only drops the flag. While the
// launch times are unavailable the flag stays set, so the next render tries again.
void TownSessions::TrackRender(GS_Shire& town) {
    if (!m_loadTimeEventPending) return;
    ITownHost& host = town.GetSession().townHost;
    if (!m_freshInstall) {
        m_loadTimeEventPending = false;
        return;
    }
    LaunchTimes times;
    if (!host.GetLaunchTimes(times)) return;  // no game object yet
    // A pause counts only when it fell after the start and its resume is past.
    const std::int64_t adjustment =
        times.lastPauseMs >= times.startMs && times.lastResumeMs <= times.nowMs
            ? static_cast<std::int64_t>(times.lastResumeMs) - static_cast<std::int64_t>(times.lastPauseMs)
            : 0;
    // With start 1000, pause 4000, resume 9000 and now 16000 ms the adjustment is 5000, and (16000
    // - 1000 - 5000) / 1000 gives 10 seconds. The division drops the fraction, so 10999 ms also
    // gives 10.
    const std::int64_t seconds =
        (static_cast<std::int64_t>(times.nowMs) - static_cast<std::int64_t>(times.startMs) - adjustment) /
        1000;
    host.TrackTownEvent(kEventLoadingTime,
                        {kLoadingTimeValue, seconds, std::int64_t{GetTrackingLevelValue()}});
    m_loadTimeEventPending = false;
}

// The shared object lives as long as the program, so without this a flag set in one test would
// still be set in the next.
void TownSessions::ResetForTests() {
    m_launchPointcutPending = false;
    m_loadTimeEventPending = false;
    m_freshInstall = false;
}

TownSessions& GetTownSessions() {
    static TownSessions sessions;
    return sessions;
}

}  // namespace game
