#pragma once
// The two documents downloaded quests come in: the news feed, whose entries
// announce quests and where their files lie, and one quest file per quest,
// read into a CExternalQuestEntity. Both come from outside: their sizes are
// capped, every field is optional unless the format needs it, and names taken
// from their URLs become plain cache file names before anything touches a file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CExternalQuestEntity;
class TiXmlDocument;
class TiXmlElement;

namespace game {

// Documents larger than these are not read.
inline constexpr std::size_t kMaxFeedBytes = 1u << 20;
inline constexpr std::size_t kMaxQuestFileBytes = 256u << 10;

// Parses `text` into `document`; false when it is too large, is no XML or has
// no root element, or the root has an "error" child.
bool ParseOutsideXml(const std::string& text, std::size_t maxBytes, TiXmlDocument& document);

// One "entry" of the feed; a missing part reads as the empty text.
struct FeedEntry {
    std::string title;
    std::string authorName;
    std::string updated;
    std::string link;
};

// Every "entry" child of the feed's root, in document order.
std::vector<FeedEntry> ReadFeedEntries(const TiXmlElement& root);

// The ids of this device that an entry's author name may target.
struct FeedDevice {
    std::string macAddress;
    std::string advertisingId;
    std::string vendorId;
};

// A cross-promotion entry that is either for every device ("[GOLD]") or names
// one of the device's ids in its author name, letter case ignored.
bool IsQuestForDevice(const FeedEntry& entry, const FeedDevice& device);

// The file a quest file's link names: what follows its last '/', made a plain
// file name. False when the link is not usable (empty, no '/', nothing after it).
bool QuestFileNameFromLink(const std::string& link, std::string& name);

// A name taken from a URL as a cache file name: its query and fragment cut,
// every character but letters, digits, '-', '_' and '.' replaced by '_',
// at most 96 characters; `fallback` when that leaves nothing or starts with '.'.
std::string PlainDownloadName(const std::string& raw, const std::string& fallback);

// The icon file name for `iconUrl`: its plain last part, with "(1)" ... "(1000)"
// put before the extension while `taken` says the name exists in the cache
// folder, then while it is among `reserved`; the last one tried is kept.
std::string ChooseIconFileName(const std::string& iconUrl,
                               const std::function<bool(const std::string&)>& taken,
                               const std::vector<std::string>& reserved);

// Seconds from 1970-01-01 00:00:00 to the date on a UTC calendar, whatever
// the zone; the day may run past its month (31 February is 3 March). Clamped
// to the 32-bit range.
int32_t CalendarSeconds(int year, int month, int day, int hour, int minute, int second);

// What a quest file is read against: the game's tables and texts.
struct QuestFileTables {
    // The template carrying a tracking item id; 0 when none does.
    std::function<int(int trackingItemId)> itemForTrackingId;
    // The player-level condition templates of a level, in id order.
    std::function<std::vector<int>(int level)> levelConditions;
    // The quest-giver template of a name; 0 when none has it.
    std::function<int(const std::string& name)> questGiverByName;
    // The share message every language gets (the game's share text, in the language of the moment).
    std::string shareMessage;
    // 1 on a tablet, else 0: which promoted-game code the share link names.
    int deviceClass = 0;
};

inline constexpr int kDefaultQuestGiver = 976;

// Reads a quest file's root into `quest` (whose key, stamp and flags the caller
// set). False when the file is rejected; `quest` may then be partly filled.
bool ParseQuestFile(const TiXmlElement* root, CExternalQuestEntity& quest, const QuestFileTables& tables);

}  // namespace game
