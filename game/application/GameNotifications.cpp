/*
 * Gathers what the planning of local notifications needs to know from the game and bundles it into
 * a NotificationHost made of callbacks. One part scans the town map for the plant or bakery
 * product that will be ready next, and another keeps small key and value pairs in a text file. The
 * callbacks look up the map, the texts and the notification log each time they run, so the host
 * can be built before any of these exist. The scheduler and the clock are only borrowed and must
 * outlive the host.
 */
#include "game/application/GameNotifications.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/actors/MinigameGiver.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/map/Bakery.h"
#include "game/map/GameMap.h"
#include "game/map/Plant.h"
#include "game/onlinecore/LocalPNManager.h"
#include "game/pets/PetServices.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {
namespace {

constexpr std::uint32_t kPlantCode = MakeEntityTag("PLAN");
constexpr std::uint32_t kBakeryCode = MakeEntityTag("PFBE");
// The lottery's minigame giver.
constexpr int kLotteryGiver = 50315;

// Gives an empty string while the text manager does not exist, so a notification asked for too
// early has no text instead of failing.
std::string Text(const std::string& key) {
    const StringMgr* texts = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    return texts != nullptr ? texts->GetString(kesto::String(key.c_str())) : std::string();
}

// Each line is split at its first equals sign, so a=b=c gives the key a and the value b=c. Lines
// without one are skipped, and of two lines with the same key the first counts, since emplace does
// not overwrite. A file that cannot be opened gives an empty map.
std::map<std::string, std::string> ReadDefaults(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return values;
}

}  // namespace

std::optional<PushNotifiableItem> CPushNotifiableItemsManager::GetSoonestItem() const {
    // The lower limit is not part of the window, so -1 lets in an item with 0 seconds left. The
    // upper one is about 115 days.
    return Scan(-1, 10000000);
}

std::optional<PushNotifiableItem> CPushNotifiableItemsManager::GetSoonestItemInWindow(int lower,
                                                                                      int upper) const {
    std::optional<PushNotifiableItem> item = Scan(lower, upper);
    // The item is reported at the start of the window, not at its own time. With a window from 600
    // to 3600 and a plant ready in 900 seconds, the result names the plant but says 600.
    if (item) item->seconds = lower;
    return item;
}

// Finds the item with the least time left strictly between lower and upper. The upper bound
// shrinks to each match, so only a sooner item can replace it: plants at 300 and 120 seconds leave
// the bound at 120, and a bakery also at 120 does not take over. Plants therefore win a tie.
std::optional<PushNotifiableItem> CPushNotifiableItemsManager::Scan(int lower, int upper) const {
    if (m_map == nullptr || !m_map->IsLoaded()) return std::nullopt;
    std::vector<CMapElement*> plants, bakeries;
    m_map->GetElementsByTypeCode(kPlantCode, plants);
    m_map->GetElementsByTypeCode(kBakeryCode, bakeries);
    // Kept in 64 bits to compare with the times below without cutting them. A match is always
    // under the bound, which starts at an int, so the casts to 32 bits lose nothing.
    std::int64_t bound = upper;
    std::optional<PushNotifiableItem> found;
    for (CMapElement* element : plants) {
        if (!element->IsGrowing()) continue;
        // From milliseconds to whole seconds, rounded down: 1999 becomes 1.
        const std::int64_t remaining = element->GetProgressInfo().remaining / 1000;
        if (remaining > lower && remaining < bound && element->GetTemplateEntity() != nullptr) {
            bound = remaining;
            found = PushNotifiableItem{Text(element->GetTemplateEntity()->GetTextId()),
                                       static_cast<std::int32_t>(remaining)};
        }
    }
    for (CMapElement* element : bakeries) {
        const auto* bakery = dynamic_cast<const CBakery*>(element);
        // A bakery whose record names no product of its list has nothing to name.
        if (bakery == nullptr || !bakery->IsBaking() || bakery->GetCurrentProduct() == nullptr) continue;
        const std::int64_t remaining = bakery->GetRemainingSeconds();
        if (remaining > lower && remaining < bound) {
            bound = remaining;
            found = PushNotifiableItem{Text(bakery->GetCurrentProduct()->name),
                                       static_cast<std::int32_t>(remaining)};
        }
    }
    return found;
}

// Reads the whole file at every call. A missing key and a key with an empty value give the same
// empty string.
std::string ReadUserDefault(const std::string& path, const char* key) {
    const auto values = ReadDefaults(path);
    const auto it = values.find(key);
    return it != values.end() ? it->second : std::string();
}

// Reads all pairs, changes one and writes the whole file again, sorted by key; lines that are not
// pairs are dropped on the way. The key must hold no equals sign or line break and the value no
// line break, or they would not read back the same. A failed write is only reported.
void WriteUserDefault(const std::string& path, const char* key, const std::string& value) {
    auto values = ReadDefaults(path);
    values[key] = value;
    std::string text;
    for (const auto& [k, v] : values) text += k + "=" + v + "\n";
    if (!kesto::stream::WriteFileAtomically(path, text.data(), text.size()))
        std::fprintf(stderr, "notifications: \"%s\" could not be written\n", path.c_str());
}

NotificationHost MakeGameNotificationHost(platform::ILocalNotificationScheduler* scheduler,
                                          const GameClock& clock) {
    NotificationHost host;
    host.scheduler = scheduler;
    host.text = [](const char* key) { return Text(key); };
    // A new scanner is made for the map of the moment. With no map, Scan() finds nothing and the
    // answer is empty.
    host.soonestItem = [] { return CPushNotifiableItemsManager(CGameMap::GetInstance()).GetSoonestItem(); };
    host.soonestItemInWindow = [](int lower, int upper) {
        return CPushNotifiableItemsManager(CGameMap::GetInstance()).GetSoonestItemInWindow(lower, upper);
    };
    host.petWakeUps = [&clock] {
        IPetReminders& reminders = CurrentPetReminders();
        PetWakeUps pets;
        // FindNextEntry() needs somewhere to put the key, but nothing here uses it.
        std::uint64_t key = 0;
        pets.hasPet = reminders.HasPetEntries();
        pets.petSeconds =
            static_cast<std::int32_t>(reminders.FindNextEntry(key, pets.petName, false, clock.GetGameTime()));
        // Less than one second means no wake-up to wait for, so the name is taken from the first
        // pet instead. The egg below is handled the same way.
        if (pets.petSeconds < 1) reminders.GetFirstPetText(pets.petName);
        pets.hasEgg = reminders.HasEggEntries();
        pets.eggSeconds =
            static_cast<std::int32_t>(reminders.FindNextEntry(key, pets.eggName, true, clock.GetGameTime()));
        if (pets.eggSeconds < 1) reminders.GetFirstEggText(pets.eggName);
        return pets;
    };
    host.lotteryCooldown = [&clock] {
        return CWorkerMinigameGiver::GetRemainingCooldown(CGameMap::GetInstance(), clock, kLotteryGiver);
    };
    host.comebackOffset = [] { return RandomRange(0, 6); };
    host.clearScheduledList = [] {
        if (CLocalPNManager* log = CLocalPNManager::GetInstance()) {
            // Cleared and then saved at once, so that the old list does not come back from disk.
            // Without a log nothing happens.
            log->Clear();
            log->Save();
        }
    };
    host.addScheduled = [&clock](int option, std::int32_t delay, std::int32_t repeatSeconds) {
        if (CLocalPNManager* log = CLocalPNManager::GetInstance())
            log->Add(option, delay, static_cast<std::uint32_t>(repeatSeconds), clock.GetGameTime());
    };
    // The folder is asked for at each call, here and in writeDefault, so both work on the same
    // file.
    host.readDefault = [](const char* key) {
        return ReadUserDefault(kesto::System::GetUserFolder(kUserDefaultsFile), key);
    };
    host.writeDefault = [](const char* key, const std::string& value) {
        WriteUserDefault(kesto::System::GetUserFolder(kUserDefaultsFile), key, value);
    };
    return host;
}

}  // namespace game
