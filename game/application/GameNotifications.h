#pragma once
// What the notification planner reads of the running game: the products on
// the town map that will be ready (CPushNotifiableItemsManager), the pets'
// reminder registry, the lottery giver's cooldown, the texts, and the user
// defaults, kept as "key=value" lines in a file of the user folder.

#include <cstdint>
#include <optional>
#include <string>

#include "game/features/PushNotificationsMgr.h"

namespace platform {
class ILocalNotificationScheduler;
}

namespace game {

class CGameMap;
class GameClock;

// The growing plants ("PLAN") and the baking pet-food bakeries ("PFBE") of a
// loaded map; on equal times the first found (plants first) stays.
class CPushNotifiableItemsManager {
public:
    explicit CPushNotifiableItemsManager(const CGameMap* map) : m_map(map) {}
    // The product ready soonest; none without a loaded map or a product.
    std::optional<PushNotifiableItem> GetSoonestItem() const;
    // The soonest with lower < remaining < upper, its seconds the lower bound.
    std::optional<PushNotifiableItem> GetSoonestItemInWindow(int lower, int upper) const;

private:
    std::optional<PushNotifiableItem> Scan(int lower, int upper) const;
    const CGameMap* m_map;
};

// The user defaults file: absent keys and unreadable files read "".
std::string ReadUserDefault(const std::string& path, const char* key);
// Replaces the key's value; the file is written whole through a temporary file.
void WriteUserDefault(const std::string& path, const char* key, const std::string& value);

// The user defaults file of the user folder.
constexpr const char* kUserDefaultsFile = "userdefaults";

// The planner's host over the running game (the clock, the map, the pets'
// registry of the moment, the user folder's defaults file, the log of what
// was scheduled while CLocalPNManager exists) and the device's scheduler.
NotificationHost MakeGameNotificationHost(platform::ILocalNotificationScheduler* scheduler,
                                          const GameClock& clock);

}  // namespace game
