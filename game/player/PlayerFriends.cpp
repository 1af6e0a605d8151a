// CPlayer: the records about friends. Visits and gifts sent are pairs of
// parallel lists in the player record (key i belongs to time i): visit keys
// and times, gift-sent keys and times. A record read from elsewhere may
// hold lists of unequal length; only the pairs both lists hold count.

#include <algorithm>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CGiftDataEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"

namespace {

constexpr std::uint32_t kDaySeconds = 86400;
constexpr int kStoryReceive = 2;
constexpr int kStoryGift = 2;

struct FakeNeighbour {
    const char* townMarker;
    const char* visitKey;
    const char* nameKey;
};
constexpr FakeNeighbour kFakeNeighbours[] = {
    {"fake_friend_0", "fairy_town", "STR_COPPA_FAKE_NEIGHBOUR_FAIRYTOWN"},
    {"fake_friend_1", "dwarf_town", "STR_COPPA_FAKE_NEIGHBOUR_DWARFTOWN"},
    {"fake_friend_2", "mushrooms", "STR_COPPA_FAKE_NEIGHBOUR_MUSHROOMS"},
    {"fake_friend_3", "fairy_park", "STR_COPPA_FAKE_NEIGHBOUR_FAIRYPARK"},
    {"fake_friend_4", "castles", "STR_COPPA_FAKE_NEIGHBOUR_CASTLES"}};

using Keys = std::vector<std::string>;
using Times = std::vector<int32_t>;

std::size_t PairCount(const Keys& keys, const Times& times) {
    return std::min(keys.size(), times.size());
}

// The position of the record of exactly `key`; PairCount when none.
std::size_t FindRecord(const Keys& keys, const Times& times, const std::string& key) {
    const std::size_t count = PairCount(keys, times);
    for (std::size_t i = 0; i < count; ++i)
        if (keys[i] == key) return i;
    return count;
}

// Sets the time of `key`'s record, appending the pair when there is none.
void StampRecord(Keys& keys, Times& times, const std::string& key, uint32_t time) {
    const std::size_t at = FindRecord(keys, times, key);
    if (at < PairCount(keys, times)) {
        times[at] = static_cast<int32_t>(time);
        return;
    }
    // An unpaired tail would pair with the new entry: it goes first.
    keys.resize(at);
    times.resize(at);
    keys.push_back(key);
    times.push_back(static_cast<int32_t>(time));
}

// No record: true; else whether a whole day has passed since its time
// (modulo 2^32: stored times are 32-bit).
bool DayPassed(const Keys& keys, const Times& times, const std::string& key, uint32_t now) {
    const std::size_t at = FindRecord(keys, times, key);
    if (at == PairCount(keys, times)) return true;
    return static_cast<uint32_t>(times[at]) + kDaySeconds < now;
}

}  // namespace

uint32_t CPlayer::Now32() const {
    return static_cast<uint32_t>(m_services.session->clock.GetGameTime());
}

std::string CPlayer::GetVisitKey(const std::string& friendId) const {
    if (!friendId.empty() && friendId != kDreamLandId) return friendId;
    const std::string town = m_services.host->GetTownMapName();
    for (const FakeNeighbour& neighbour : kFakeNeighbours)
        if (town.find(neighbour.townMarker) != std::string::npos) return neighbour.visitKey;
    return "dreamland";
}

const char* CPlayer::GetFakeNeighbourNameKey(const std::string& townName) {
    for (const FakeNeighbour& neighbour : kFakeNeighbours)
        if (townName.find(neighbour.townMarker) != std::string::npos) return neighbour.nameKey;
    return nullptr;
}

bool CPlayer::CanCollectVisitReward(const std::string& friendId) const {
    return DayPassed(m_record.m_stringList1, m_record.m_intList1, GetVisitKey(friendId), Now32());
}

void CPlayer::CollectVisitReward(const std::string& friendId) {
    game::IFlyingIconManager& icons = m_services.session->flyingIcons;
    const kesto::core::Vector2f origin(0.0f, 0.0f);
    icons.AddIcons(25, RES_COINS, origin, false, false);
    icons.AddIcons(4, RES_XP, origin, false, false);
    icons.AddIcons(2, RES_ENERGY, origin, false, false);
    StampRecord(m_record.m_stringList1, m_record.m_intList1, GetVisitKey(friendId), Now32());
}

bool CPlayer::HasDayPassedSince(const std::string& friendKey) const {
    if (friendKey.empty() || friendKey == kDreamLandId) return false;
    return DayPassed(m_record.m_dailyEventKeys, m_record.m_dailyEventTimes, friendKey, Now32());
}

void CPlayer::RecordGiftSent(const std::string& friendKey) {
    StampRecord(m_record.m_dailyEventKeys, m_record.m_dailyEventTimes, friendKey, Now32());
}

void CPlayer::ResetGiftSent(const std::string& friendKey) {
    Keys& keys = m_record.m_dailyEventKeys;
    Times& times = m_record.m_dailyEventTimes;
    const bool recorded = FindRecord(keys, times, friendKey) < PairCount(keys, times);
    StampRecord(keys, times, friendKey, recorded ? 0u : Now32());
}

void CPlayer::AddGift(const std::string& senderName, int32_t templateId, const std::string& senderId) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    const auto item = templates != nullptr ? templates->GetItemById(templateId) : nullptr;
    if (item == nullptr) return;
    if (senderId != kCustomerCareSender)
        m_services.session->socialNetworks.PostStory(kStoryReceive, kStoryGift,
                                                     {{"name", item->GetTextId()}});
    auto gift = std::make_unique<CGiftDataEntity>();
    gift->SetTemplateId(templateId);
    gift->SetSender(senderId);
    gift->SetMessage(senderName);
    m_gifts.push_back(std::move(gift));
}

std::unique_ptr<CGiftDataEntity> CPlayer::RemoveGift(const CGiftDataEntity* gift) {
    auto it =
        std::find_if(m_gifts.begin(), m_gifts.end(), [gift](const auto& held) { return held.get() == gift; });
    if (it == m_gifts.end()) return nullptr;
    std::unique_ptr<CGiftDataEntity> taken = std::move(*it);
    m_gifts.erase(it);
    return taken;
}
