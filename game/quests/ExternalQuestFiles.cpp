/*
 * Reads the news feed and the quest files it points to, and derives cache file names from their
 * URLs. Text passes through ParseOutsideXml first; a feed's root is then read by ReadFeedEntries,
 * whose entries IsQuestForDevice filters and whose links QuestFileNameFromLink turns into names,
 * while a quest file's root is read by ParseQuestFile. That function runs the Read helpers one
 * after another and stops at the first required part that fails, having written the earlier parts
 * into the quest. Nothing is kept between calls: game data comes in through QuestFileTables, whose
 * lookups may be left unset.
 */
#include "game/quests/ExternalQuestFiles.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "datarecords/entities/types/CExternalQuestEntity.h"
#include "game/features/XmlChildReaders.h"

namespace game {

namespace {

// This order is the index order of each localized list in a quest, since ReadLocalized adds one
// text per tag. ReadShare fills its message list with 10 copies to match the count.
constexpr const char* kLanguageTags[] = {"EN", "FR", "SP", "IT", "DE", "BR", "JP", "KR", "CN", "RU"};
constexpr std::size_t kMaxNameLength = 96;

// toupper is not defined for negative char values, hence the cast through unsigned char for bytes
// above 127.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string ChildText(const TiXmlElement* element, const char* name) {
    std::string text;
    if (element != nullptr) ReadXmlChildString(*element, name, text);
    return text;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years as well, where plain division would round towards zero: year
    // -1 is in era -1, not 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Turns March to February into months 0 to 11; 1 March is day 0 and 1 January is day 306.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 days make 400 years, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 the year is 1969, in era 4, and the day of the era 135080: 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// A date element; false when a required part is missing or out of range.
bool ReadDate(const TiXmlElement& root, const char* name, int32_t& out) {
    const TiXmlElement* date = root.FirstChildElement(name);
    if (date == nullptr) return false;
    int year = 0;
    int month = 0;
    int day = 0;
    if (!ReadXmlChildInt(*date, "year", year) || year < 1 || year > 9999) return false;
    if (!ReadXmlChildInt(*date, "month", month) || month < 1 || month > 12) return false;
    if (!ReadXmlChildInt(*date, "day", day) || day < 1 || day > 31) return false;
    // Optional parts out of range are repaired to 0.
    auto part = [&](const char* child, int limit) {
        // An hour of 24, a minute of 60 or a negative value becomes 0, and the date still counts
        // as read.
        int value = 0;
        ReadXmlChildInt(*date, child, value);
        return value >= 0 && value <= limit ? value : 0;
    };
    const int hour = part("hour", 23);
    const int minute = part("minute", 59);
    const int second = part("second", 59);
    out = CalendarSeconds(year, month, day, hour, minute, second);
    return true;
}

// Ten texts in language-tag order; a missing or empty language takes "EN".
bool ReadLocalized(const TiXmlElement& root, const char* name, std::vector<std::string>& out) {
    const TiXmlElement* element = root.FirstChildElement(name);
    if (element == nullptr) return false;
    std::string english;
    // "EN" is the one language that must be there, as it fills the gaps; without it out keeps its
    // old texts.
    if (!ReadXmlChildString(*element, "EN", english) || english.empty()) return false;
    out.clear();
    for (const char* tag : kLanguageTags) {
        std::string text;
        ReadXmlChildString(*element, tag, text);
        out.push_back(text.empty() ? english : text);
    }
    return true;
}

bool ReadReward(const TiXmlElement& root, CExternalQuestEntity& quest, const QuestFileTables& tables) {
    const TiXmlElement* reward = root.FirstChildElement("reward");
    if (reward == nullptr) return false;
    int coins = 0;
    int cash = 0;
    int mana = 0;
    int xp = 0;
    int item = 0;
    ReadXmlChildInt(*reward, "coins", coins);
    ReadXmlChildInt(*reward, "cash", cash);
    ReadXmlChildInt(*reward, "mana", mana);
    ReadXmlChildInt(*reward, "XP", xp);
    ReadXmlChildInt(*reward, "item", item);
    // Amounts are stored as read, negative ones too; CExternalQuestManager::GiveReward raises
    // those to 0 when it pays.
    quest.SetRewardCoins(coins);
    quest.SetRewardCash(cash);
    quest.SetRewardMana(mana);
    quest.SetRewardXP(xp);
    // The file gives a tracking id, the quest stores a template id; 0 means no item. The lookup is
    // tested first because calling an empty std::function throws.
    quest.SetRewardItemId(item != 0 && tables.itemForTrackingId ? tables.itemForTrackingId(item) : 0);
    return true;
}

bool ReadConditions(const TiXmlElement& root, CExternalQuestEntity& quest, const QuestFileTables& tables) {
    const TiXmlElement* conditions = root.FirstChildElement("conditions");
    if (conditions == nullptr) return false;
    int level = 1;
    ReadXmlChildInt(*conditions, "unlockLevel", level);
    // A list left empty means nothing to wait for: AreConditionsMet returns true for it.
    quest.m_conditionIds.clear();
    if (tables.levelConditions)
        for (int id : tables.levelConditions(level)) quest.m_conditionIds.push_back(id);
    return true;
}

bool ReadCodes(const TiXmlElement& root, CExternalQuestEntity& quest) {
    const TiXmlElement* codes = root.FirstChildElement("IGP");
    if (codes == nullptr) return false;
    std::string phone;
    std::string tablet;
    if (!ReadXmlChildString(*codes, "iPhone", phone) || phone.empty()) return false;
    if (!ReadXmlChildString(*codes, "iPad", tablet) || tablet.empty()) return false;
    // Phone first, tablet second: CodeFor picks index 0 or 1 by device.
    quest.m_promotedGameCodes = {phone, tablet};
    return true;
}

bool ReadShare(const TiXmlElement& root, CExternalQuestEntity& quest, const QuestFileTables& tables) {
    const TiXmlElement* share = root.FirstChildElement("shareMSG");
    if (share == nullptr) return false;
    int biid = 0;
    ReadXmlChildInt(*share, "shareBIID", biid);
    if (biid == 0) return false;
    if (!ReadLocalized(*share, "shareTitle", quest.m_shareTitle)) return false;
    if (!ReadLocalized(*share, "shareDescription", quest.m_shareDescription)) return false;
    // Set only after both texts were read, so a share id other than 0 comes with a title and a
    // description.
    quest.SetShareBIID(biid);
    quest.m_shareMessage.assign(10, tables.shareMessage);
    quest.SharePromotedGame(tables.deviceClass == 1 ? 1 : 0);
    return true;
}

// Neither '/' nor '\' is among them, so a name made of these characters has no folder part.
bool Allowed(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
}

}  // namespace

bool ParseOutsideXml(const std::string& text, std::size_t maxBytes, TiXmlDocument& document) {
    if (text.size() > maxBytes) return false;
    // Parse adds to the nodes a document already has, so those of an earlier parse go first.
    document.Clear();
    document.Parse(text.c_str());
    if (document.Error()) return false;
    const TiXmlElement* root = document.RootElement();
    return root != nullptr && root->FirstChildElement("error") == nullptr;
}

std::vector<FeedEntry> ReadFeedEntries(const TiXmlElement& root) {
    std::vector<FeedEntry> entries;
    for (const TiXmlElement* entry = root.FirstChildElement("entry"); entry != nullptr;
         entry = entry->NextSiblingElement("entry")) {
        FeedEntry read;
        read.title = ChildText(entry, "title");
        read.authorName = ChildText(entry->FirstChildElement("author"), "name");
        read.updated = ChildText(entry, "updated");
        const TiXmlElement* link = entry->FirstChildElement("link");
        const char* href = link != nullptr ? link->Attribute("href") : nullptr;
        // Attribute returns null for a link without href, and a std::string must not be assigned a
        // null pointer.
        if (href != nullptr) read.link = href;
        entries.push_back(std::move(read));
    }
    return entries;
}

bool IsQuestForDevice(const FeedEntry& entry, const FeedDevice& device) {
    // The title tags are matched in their exact case; only the author and the ids are compared in
    // upper case.
    if (entry.title.find("[CROSS-PROMO]") == std::string::npos) return false;
    if (entry.title.find("[GOLD]") != std::string::npos) return true;
    const std::string author = Upper(entry.authorName);
    for (const std::string* id : {&device.macAddress, &device.advertisingId, &device.vendorId}) {
        // An empty id would match every author.
        if (!id->empty() && author.find(Upper(*id)) != std::string::npos) return true;
    }
    return false;
}

bool QuestFileNameFromLink(const std::string& link, std::string& name) {
    const std::size_t slash = link.rfind('/');
    // npos is tested first: npos + 1 wraps to 0 and would pass the size test for a non-empty link.
    if (slash == std::string::npos || slash + 1 >= link.size()) return false;
    name = PlainDownloadName(link.substr(slash + 1), "questfile.xml");
    return true;
}

std::string PlainDownloadName(const std::string& raw, const std::string& fallback) {
    // The query goes before the replacing, which would turn its '?' into '_' and keep the rest: "a
    // b.xml?v=1" becomes "a_b.xml".
    std::string name = raw.substr(0, raw.find_first_of("?#"));
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    for (char& c : name)
        if (!Allowed(c)) c = '_';
    if (name.empty() || name[0] == '.') return fallback;
    return name;
}

std::string ChooseIconFileName(const std::string& iconUrl,
                               const std::function<bool(const std::string&)>& taken,
                               const std::vector<std::string>& reserved) {
    // Cut before the search for '/', since a query may hold slashes of its own.
    std::string path = iconUrl.substr(0, iconUrl.find_first_of("?#"));
    const std::size_t slash = path.rfind('/');
    std::string name = PlainDownloadName(slash == std::string::npos ? path : path.substr(slash + 1), "icon");
    const std::size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    // One counter serves both loops: if the cache check stops at "(2)", the reserved check goes on
    // with "(3)", and the two together try at most 1000 new names.
    int i = 1;
    // Built from base each time, so the second try is "icon(2).png" and not "icon(1)(2).png".
    auto next = [&] { name = base + "(" + std::to_string(i++) + ")" + ext; };
    while (taken && taken(name) && i <= 1000) next();
    while (std::find(reserved.begin(), reserved.end(), name) != reserved.end() && i <= 1000) next();
    return name;
}

int32_t CalendarSeconds(int year, int month, int day, int hour, int minute, int second) {
    // The day is added to the first of the month as plain days: 31 February 2027 is 1 February
    // plus 30 days, 3 March. The sum is 64-bit because year 9999 does not fit in 32 bits.
    const int64_t seconds = DaysFromCivil(year, month, 1) * 86400 + (int64_t{day} - 1) * 86400 +
                            int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    // A date past 03:14:07 on 19 January 2038 becomes the largest int32_t, so a far end date still
    // lies ahead instead of wrapping into the past.
    return static_cast<int32_t>(std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool ParseQuestFile(const TiXmlElement* root, CExternalQuestEntity& quest, const QuestFileTables& tables) {
    if (root == nullptr || root->FirstChildElement("error") != nullptr) return false;
    int32_t date = 0;
    if (!ReadDate(*root, "startDate", date)) return false;
    quest.SetStartDate(date);
    if (!ReadDate(*root, "endDate", date)) return false;
    quest.SetEndDate(date);
    if (!ReadLocalized(*root, "questName", quest.m_questName)) return false;
    if (!ReadLocalized(*root, "questDescription", quest.m_questDescription)) return false;
    if (!ReadLocalized(*root, "preQuestText", quest.m_preQuestText)) return false;
    if (!ReadLocalized(*root, "postQusetText", quest.m_postQuestText)) return false;
    if (!ReadLocalized(*root, "taskDescription", quest.m_taskDescription)) return false;
    if (!ReadReward(*root, quest, tables) || !ReadConditions(*root, quest, tables) ||
        !ReadCodes(*root, quest))
        return false;
    int skipPrice = 0;
    if (ReadXmlChildInt(*root, "taskSkipPrice", skipPrice)) quest.SetTaskSkipPrice(skipPrice);
    // A task that can be skipped for a price needs its own id; with a price of 0 or none the file
    // may leave taskBIID out.
    if (skipPrice != 0) {
        int task = 0;
        if (!ReadXmlChildInt(*root, "taskBIID", task) || task == 0) return false;
        quest.SetTaskBIID(task);
    }
    int questBIID = 0;
    if (!ReadXmlChildInt(*root, "questBIID", questBIID) || questBIID == 0) return false;
    quest.SetQuestBIID(questBIID);
    std::string giver;
    int giverId = 0;
    if (ReadXmlChildString(*root, "workerQuestGiver", giver) && tables.questGiverByName)
        giverId = tables.questGiverByName(giver);
    // An unknown name, a file without one and an unset lookup all end at the default giver.
    quest.SetWorkerQuestGiverId(giverId != 0 ? giverId : kDefaultQuestGiver);
    // A missing or incomplete share block does not reject the file; share id 0 stands for none.
    if (!ReadShare(*root, quest, tables)) quest.SetShareBIID(0);
    return true;
}

}  // namespace game
