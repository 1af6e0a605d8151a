#pragma once
// CPlayer: the player profile, one object for the whole run. It holds the
// currencies and resources (coins, rubies, energy, mana, experience), the
// level and tutorial step, the small records of the town, and what the
// player owns; it credits and spends them, restores energy over game time,
// animates the amounts the HUD shows, applies customer-care credits and
// loads and saves its save blocks. Everything runs on the game thread.
//
// What it reaches of subsystems that are not here goes through Services;
// a null member keeps that service's null form.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "datarecords/entities/types/CGamePlayerEntity.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/Purse.h"
#include "game/features/RateGameRule.h"
#include "master_libs/Kesto/core/Singleton.h"

class CAchievementEntity;
class CAchievementSaveEntity;
class CCollectionCategoryTemplateEntity;
class CCollectionItemEntity;
class CCollectionItemTemplateEntity;
class CDailyRewardsManager;
class CGiftDataEntity;
class CInventoryItemEntity;
class CTemplateEntity;

namespace kesto {
namespace stream {
struct FileContent;
}  // namespace stream
}  // namespace kesto

namespace zephra {
class ICrmPointcuts;
}

namespace game {
struct Session;
class CustomerCarePass;
struct PurseChange;
class IAgeGate;
class IItemDrops;
class IOfferWall;
class IPurse;
class IPendingPopups;
class IPlayerHost;
class IQuestProgress;
class IRateGamePrompt;
class ITownPlayer;
class ITrackingServices;
namespace common {
class TrackingSession;
}
}  // namespace game

// Told when the player is out of energy: notify(resource kind 2, energy).
class CPlayerObserver {
public:
    virtual ~CPlayerObserver() = default;
    virtual void Notify(int kind, int32_t value) = 0;
};

class CPlayer : public Singleton<CPlayer>, public game::IPlayerQueries {
public:
    enum TMoneyType : int32_t { MONEY_COINS = 0, MONEY_RUBIES = 1, MONEY_REAL = 5 };
    enum TResource : int32_t {
        RES_COINS = 0,
        RES_RUBIES = 1,
        RES_ENERGY = 2,
        RES_NONE = 3,
        RES_MANA = 4,
        RES_XP = 5,
    };
    static constexpr int kDisplayedKinds = 8;
    static constexpr int32_t kEnergyRestorePeriod = 180;
    static constexpr int32_t kNetworkCheckMs = 2000;
    // Tutorial steps with actions or rewrites.
    static constexpr int16_t kTutorialFinished = 12;
    static constexpr int16_t kTutorialDone = 13;

    struct Services {
        game::IPlayerHost* host = nullptr;
        game::ITrackingServices* tracking = nullptr;
        zephra::ICrmPointcuts* crm = nullptr;
        game::IPendingPopups* pendingPopups = nullptr;
        game::IRateGamePrompt* ratePrompt = nullptr;
        game::IAgeGate* ageGate = nullptr;
        game::IOfferWall* offerWall = nullptr;
        game::IQuestProgress* quests = nullptr;
        // The contracts the profile calls (quest events, item explanations);
        // null: the null session.
        game::Session* session = nullptr;
    };
    struct GiftedValue {
        int32_t amount = 0;
        int32_t kind = 0;
    };

    // Registers the instance; the session reaches the player queries, the
    // town map's view of the player and the purse through ProfileAnswers.h.
    // The block files live in the user folder (kesto::System::GetUserFolder).
    // Makes the name filter (CProfanityFilter) unless one exists, and
    // deletes the one it made.
    CPlayer();
    // With its services from the start: the daily rewards it loads at once
    // read the session's clock.
    explicit CPlayer(const Services& services);
    ~CPlayer() override;
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // The loading step of a game start (the loading state calls it): makes
    // the profile unless it exists, gives it `services`, loads it unless it
    // is loaded and sets the rate rule up from the configuration and the
    // record. Returns the profile.
    static CPlayer* LoadForGame(const Services& services);

    void SetServices(const Services& services);
    const Services& GetServices() const { return m_services; }
    // The rate rule asked at each level-up; until set, none accepts.
    void SetRateGameRule(const game::RateGameRule& rule) { m_rateRule = rule; }
    // The prompt was answered with rate or no: the record keeps it (so the
    // prompt never comes back, also after a restart) and the rule stops now.
    void MarkRateGameAnswered();
    // An update was installed: the rate prompt may be offered again.
    void ClearRateGameAnswered();
    bool IsRateGameAnswered() const;

    // Loading and saving (the player blocks).
    bool IsLoaded() const { return m_loaded; }
    // Reads every player block and sets the loaded flag; without a
    // "gameplayer" file starts a new player. A block file that is there but
    // does not read is kept aside first (game::save::KeepDamagedSave).
    void Load();
    void Unload() { m_loaded = false; }
    // Files written in one set with the player blocks, added once this save
    // has set GetTownSaveReset; false stops the save, nothing written.
    using SaveAlongside = std::function<bool(std::vector<kesto::stream::FileContent>&)>;
    // Writes the player blocks, and what `alongside` adds, all or none;
    // nothing before Load. False when a file could not be written (the
    // previous files stay).
    bool Save(const SaveAlongside& alongside = {});
    // The template whose houses still under construction the town written
    // with this save goes back to their first construction step (the guided
    // house of a tutorial saved at step 5, as the host names it); -1 for
    // none, and before Load.
    int GetTownSaveReset() const { return m_townSaveReset; }
    void InitNewPlayer();
    void LoadInventory();
    void LoadPetFood();
    void LoadAchievements();
    void LoadGifts();
    void LoadUnlockedToys();
    // Writes "unlockedtoys" at once; false when it failed.
    bool SaveUnlockedToys();
    // The path of a block file.
    std::string GetBlockPath(const char* file) const;

    // The store purchases credited: the identifiers of the last
    // kCreditedPurchasesKept, and the count of all, saved with the player's
    // blocks (so a purchase credited and saved is never credited again).
    static constexpr std::size_t kCreditedPurchasesKept = 64;
    bool IsPurchaseCredited(const std::string& transaction) const;
    void RecordCreditedPurchase(const std::string& transaction);
    std::uint32_t GetPurchaseCount() const { return m_purchaseCount; }
    const std::deque<std::string>& GetCreditedPurchases() const { return m_creditedPurchases; }

    // Money and resources. A negative amount spends, and saves the game
    // unless `save` is false (the caller saves it with what it paid for).
    void AddMoney(int32_t amount, int32_t moneyType, bool silent, bool save = true);
    int32_t GetMoney(int32_t moneyType) const;
    bool HasEnoughMoney(int32_t amount, int32_t moneyType) const;
    void AddResource(int32_t amount, int32_t kind);
    int32_t GetResource(int32_t kind) const;
    void AddEnergy(int32_t amount, bool silent);
    int32_t GetEnergy() const { return m_record.GetCurrency2(); }
    bool HasEnoughEnergy(int32_t amount);
    void AddMana(int32_t amount);
    int32_t GetMaxEnergy() const { return m_maxEnergy; }
    void SetMaxEnergy(int32_t value);
    // Restore time + period - game time, over the 32-bit stored times.
    int32_t GetSecondsToNextEnergy() const;
    int32_t GetDisplayedAmount(int kind) const;
    void AddObserver(CPlayerObserver* observer) { m_observers.push_back(observer); }
    void RemoveObserver(CPlayerObserver* observer);
    bool IsNetworkAvailable() const;
    void SetNextElementId(int32_t value) { m_record.SetNextElementId(value); }
    void Update(int32_t elapsedMs);
    void RedeemOfferWallBalance();
    // The offer wall is not the null form.
    bool IsOfferWallConnected() const;
    void RemoveCurrentGiftedValue();

    // Inventory. Adds `count` (1 or more; a smaller count is refused and
    // logged) to the item's entry, made when missing, and plays the item
    // sound. The first item of a category with a category template shows the
    // category's explanation once (ItemExplanation.h).
    void AddInventoryItem(int32_t itemId, int32_t count);
    // Takes `count`; the entry goes when fewer than 1 are left. No entry: nothing.
    void RemoveInventoryItems(int32_t itemId, int32_t count);
    // Null / 0 for an item the player does not hold.
    CInventoryItemEntity* GetInventoryItem(int32_t itemId) const;
    int32_t GetInventoryItemCount(int32_t itemId) const;
    // The items held of the category, counting only items whose template exists.
    int32_t GetInventoryCountOfCategory(int32_t categoryId) const;
    // False when the category was explained before; else records it.
    bool MarkCategoryExplained(int32_t categoryId);

    // Collections. One more of the item, unless 99 are held (then nothing,
    // silently); `soundFlag` 1 plays the item sound.
    static constexpr int32_t kCollectionItemCap = 99;
    void AddCollectionItem(int32_t itemId, int soundFlag);
    // Any count, no sound, no cap.
    void SetCollectionItemCount(int32_t itemId, int32_t count);
    CCollectionItemEntity* GetCollectionItem(int32_t itemId) const;
    int32_t GetCollectionItemCount(int32_t itemId) const;
    // Every item of the collection held at least once; false for a
    // collection without items.
    bool IsCollectionComplete(const CCollectionCategoryTemplateEntity& collection) const;
    // The complete collection of the lowest id; null when none.
    std::shared_ptr<CCollectionCategoryTemplateEntity> GetFirstCompleteCollection() const;
    // The items a collection's row shows and trades: the first five, in id
    // order (fewer when the collection has fewer).
    static constexpr std::size_t kCollectionRowItems = 5;
    static std::vector<std::shared_ptr<CCollectionItemTemplateEntity>> GetCollectionRowItems(
        int32_t collectionId);
    // How many of the item the inventory takes: 99 of a spell potion, 999 of another item.
    static int32_t GetInventoryItemLimit(const CTemplateEntity& item);
    enum class CollectionTrade { kTraded, kIncomplete, kItemLimit };
    // Trades one of each of the collection's row items for its reward:
    // with a reward item (count above 0) one of it, refused while the
    // inventory holds its limit; else its rubies, coins and experience.
    // `paid` runs once the reward is credited; then quest events 19 and 18,
    // one progress to the first achievement of kind 990, tracking event
    // 13065 and the story; last the items are taken. Refused, nothing
    // changed, unless every row item is held.
    CollectionTrade TradeCollection(const CCollectionCategoryTemplateEntity& collection,
                                    const std::function<void()>& paid = {});

    // Pet food, toys and markers. 0 for a food the player does not hold.
    int32_t GetPetFoodCount(int32_t foodId) const;
    // Adds `amount` (0 or more; a negative amount is refused and logged:
    // spending goes through SpendPetFood); a positive amount plays the item sound.
    void AddPetFood(int32_t foodId, int32_t amount);
    // False, nothing changed, when fewer than `amount` are held; an emptied
    // food stays stored with 0.
    bool SpendPetFood(int32_t foodId, int32_t amount);
    // Adds the toy and writes "unlockedtoys" at once; false when the write failed.
    bool UnlockToy(int32_t toyId);
    bool IsToyUnlocked(int32_t toyId) const { return m_unlockedToys.count(toyId) != 0; }
    int32_t GetPetTutorialStep() const { return m_record.GetPetTutorialStep(); }
    void SetPetTutorialStep(int32_t step) { m_record.SetPetTutorialStep(step); }
    // True at the pet tutorial's guided steps 17, 18, 19, 21 and 22.
    bool IsPetTutorialStep() const;
    bool IsIdRecorded(int32_t id) const;
    // False when the id was recorded before; else records it.
    bool RecordId(int32_t id);
    // The minigame last chosen; process-wide, never saved, 0 at start.
    static void SetCurrentMinigameId(int32_t id) { s_currentMinigameId = id; }
    static int32_t GetCurrentMinigameId() { return s_currentMinigameId; }

    // The last known friend count of each social network, process-wide and
    // kept in the block "friendnumber"; no profile is needed.
    // 0 for a network without a count or with a negative one.
    static int32_t GetFriendCount(const std::string& network);
    // In memory only, until SaveFriendCounts.
    static void SetFriendCount(const std::string& network, int32_t count);
    // Replaces the counts with the stored ones; false, the counts unchanged,
    // when the block is missing, damaged or ends before its entries.
    static bool LoadFriendCounts();
    // Writes every count, replacing the block; false when it could not be
    // written (the previous file stays).
    static bool SaveFriendCounts();

    // Friends. The fixed ids: the fake neighbours' (their towns are local),
    // and the world map's add-a-friend and random-friend island slots.
    static constexpr const char* kDreamLandId = "OVDreamLand_12022012";
    static constexpr const char* kAddFriendId = "OVAddfriend";
    static constexpr const char* kRandomFriendId = "OVRandomfriend";
    // The sender id of gifts from customer care (no story is posted for them).
    static constexpr const char* kCustomerCareSender = "customercare";
    // The key a friend's visit reward is kept under: the id itself; for the
    // dream-land id or an empty id the island of the fake neighbour whose
    // town the map shows, "dreamland" for none.
    std::string GetVisitKey(const std::string& friendId) const;
    // The name text key of the fake neighbour whose town `townName` names
    // (it holds the neighbour's marker, "fake_friend_0" to "fake_friend_4");
    // null for any other town.
    static const char* GetFakeNeighbourNameKey(const std::string& townName);
    // True unless the visit reward of the friend's town was paid within the
    // last game day (86400 s, modulo 2^32).
    bool CanCollectVisitReward(const std::string& friendId) const;
    // Sends the reward icons (25 coins, 4 experience, 2 energy) and stamps
    // the visit now; the caller asks CanCollectVisitReward first.
    void CollectVisitReward(const std::string& friendId);
    // Whether a gift may be sent to the friend now: false for an empty key
    // and the dream-land id; true unless the record of exactly this key was
    // stamped within the last game day.
    bool HasDayPassedSince(const std::string& friendKey) const;
    // Stamps the friend's last gift now.
    void RecordGiftSent(const std::string& friendKey);
    // After a failed sending: the friend's record gets the time 0 (a gift
    // may be sent again); a key without record is appended with the time now.
    void ResetGiftSent(const std::string& friendKey);
    // Appends a received gift of the item template (none when the template
    // is unknown) and, unless from customer care, posts the "receive gift"
    // story. The caller raises the new-gifts flag.
    void AddGift(const std::string& senderName, int32_t templateId, const std::string& senderId);
    // Takes the first gift that is `gift` out of the list, keeping the order
    // of the others, and hands it to the caller; null when it is not listed.
    std::unique_ptr<CGiftDataEntity> RemoveGift(const CGiftDataEntity* gift);
    void SetNewGifts() { m_newGifts = true; }
    void ClearNewGifts() { m_newGifts = false; }
    bool HasNewGifts() const { return m_newGifts; }

    // The daily rewards the profile made.
    CDailyRewardsManager& GetDailyRewards() const { return *m_dailyRewards; }

    // Stores a customer-care credit under its message text, replacing an
    // earlier one of that text. Only the online layer's customer-care path
    // holds the pass this takes.
    void AddGiftedValue(const game::CustomerCarePass& pass, const std::string& key, int32_t kind,
                        int32_t amount);
    const std::map<std::string, GiftedValue>& GetGiftedValues() const { return m_giftedValues; }
    bool IsGiftedValueShown() const { return m_giftedValueShown; }

    // Server messages handled, by id: the last 256 are kept and saved with
    // the pending customer-care credits in every save of the player's
    // blocks, so a message met again after its effects were saved changes
    // nothing. An empty id is never recorded.
    bool IsMessageHandled(const std::string& id) const;
    void RecordHandledMessage(const std::string& id);
    // The game's save of the player's blocks, as the profile's own changes
    // make it (deferred while the purse's saves are held).
    void SaveReceived() const { SaveGame(); }

    // Achievements. The id of the meta achievement: its progress counts the
    // completed achievements that carry a trophy.
    static constexpr int32_t kMetaAchievement = 1030;
    // Adds progress to the achievement, capped at its last threshold. A
    // level reached (the last threshold crossed, when several are) reports
    // the trophy of the last level, counts the meta achievement, opens the
    // unlocked popup (which pays the level) and tells the marketing engine
    // and tracking; the third level also posts the story. Progress between
    // levels shows the progress overlay at each multiple of the
    // achievement's step. An id without template records nothing (logged).
    void AddAchievementProgress(int32_t achievementId, int32_t amount);
    // Sets the progress (capped; lower values lower it) without popups or
    // reports; crossing the last threshold of an achievement with a trophy
    // still counts the meta achievement, silently.
    void SetAchievementProgress(int32_t achievementId, int32_t value);
    // 0 for an achievement never reported.
    int32_t GetAchievementProgress(int32_t achievementId) const;

    // Experience, levels and tutorial.
    void AddXp(int32_t amount, bool silent);
    void CheckLevelUp();
    int32_t GetLevelXp(int level) const;
    int32_t GetCurrentLevelXp() const { return GetLevelXp(GetLevel()); }
    int32_t GetNextLevelXp() const;
    void TopUpXp();
    int32_t ComputeMaxEnergy() const;
    void ShowRateGameIfDue();
    void StartLevelSession();
    void SetTutorialStep(int16_t step);
    int GetLevel() const { return m_record.GetLevel(); }
    int32_t GetXp() const { return m_record.GetXP(); }
    game::common::TrackingSession* GetLevelSession() const { return m_levelSession; }

    // Small records and checks.
    void RefillEnergy();
    bool HasEnoughMana(int32_t amount) const { return m_record.GetCurrency4() >= amount; }
    uint8_t IsExpansionOwned(int32_t id) const;
    // Stores 1 for the id unless it is stored, and counts one more expansion.
    void AddOwnedExpansion(int32_t id);
    const std::string& GetTownName() const { return m_townName; }
    void SetTownName(const std::string& name) {
        m_townName = name;
        m_townNameKnown = m_townNameKnown || !name.empty();
    }
    // Whether the town's name was given (loaded with the town or entered):
    // before, the name is a placeholder nothing is to show or store.
    bool IsTownNameKnown() const { return m_townNameKnown; }
    const std::string& GetPopulationText() const { return m_populationText; }
    void SetPopulationText(const std::string& text) { m_populationText = text; }
    static void SetLastTownPopulation(int32_t count) { s_lastTownPopulation = count; }
    static int32_t GetLastTownPopulation() { return s_lastTownPopulation; }
    bool IsBelowLevelFive() const { return GetLevel() < 5; }
    static float GetMoneyValue(bool rubies, int32_t amount);
    // The money value of the regular price of the shop item `templateId`
    // (GetMoneyValue of it; any currency but coins counts as rubies); 1000
    // when the price table has no record of it.
    static float GetItemMoneyValue(int templateId);

    // The record and the containers the other player parts fill.
    CGamePlayerEntity& GetRecord() { return m_record; }
    const CGamePlayerEntity& GetRecord() const { return m_record; }
    std::map<int32_t, uint8_t>& GetOwnedExpansions() { return m_ownedExpansions; }
    std::map<int32_t, uint32_t>& GetSecondIds() { return m_secondIds; }
    std::map<int32_t, uint8_t>& GetThirdIds() { return m_thirdIds; }
    std::map<int32_t, std::unique_ptr<CCollectionItemEntity>>& GetCollections() { return m_collections; }
    std::map<int32_t, std::unique_ptr<CInventoryItemEntity>>& GetInventory() { return m_inventory; }
    std::map<int32_t, std::unique_ptr<CAchievementSaveEntity>>& GetAchievements() { return m_achievements; }
    std::vector<std::unique_ptr<CGiftDataEntity>>& GetGifts() { return m_gifts; }
    std::map<int32_t, int32_t>& GetPetFood() { return m_petFood; }
    std::unordered_set<int32_t>& GetUnlockedToys() { return m_unlockedToys; }
    std::map<int32_t, uint32_t>& GetTrackingTimeStamps() { return m_trackingTimeStamps; }
    bool IsBannedFromSocial() const { return m_bannedFromSocial; }
    bool IsBannedFromGame() const { return m_bannedFromGame; }
    void SetBannedFromSocial(bool banned) { m_bannedFromSocial = banned; }
    void SetBannedFromGame(bool banned) { m_bannedFromGame = banned; }

    // game::IPlayerQueries
    bool HasPlayer() const override { return true; }
    std::int16_t GetTutorialStep() const override { return m_record.GetTutorialStep(); }
    // The zones the player explored are the expansions it owns.
    bool HasExploredZone(int zoneId) const override { return IsExpansionOwned(zoneId) != 0; }
    int GetExploredZoneCount() const override { return m_record.GetExpansionCount(); }

    // Forgets the process-wide flags (the "launch" pointcut, the last
    // population) and the friend counts, so each test starts clean.
    static void ResetForTests();

    // The profile as the town map sees it (the session reaches it through
    // ProfileTownPlayer()).
    game::ITownPlayer& GetTownView() const { return *m_townView; }
    // The purse (ProfilePurse() for the session): its queries, and Apply.
    game::IPurse& GetPurse() const;
    // Every change of the money, energy, mana, experience and items the game
    // makes: checked, then applied (through the Add and Spend calls below);
    // false, nothing changed, when refused.
    bool Apply(const game::PurseChange& change);
    // The purse's saves held and released (game::SavedTogether): a save
    // asked for while held waits; the last release saves the game once.
    void HoldSaves();
    void ReleaseSaves();
    bool AreSavesHeld() const { return m_savesHeld > 0; }
    // Files of other parts written in the set of every Save, after the
    // player's blocks and before the alongside; one entry an owner.
    void AddSavedPart(const void* owner, game::SavedPartFiles files);
    void RemoveSavedPart(const void* owner);

private:
    const Services& Get() const { return m_services; }
    // Game time as the 32-bit seconds the records keep.
    uint32_t Now32() const;
    void SendEvent(int id, const std::vector<int64_t>& values) const;
    void Pointcut(const char* name, const std::string& data) const;
    void PlaySound(const char* name) const;
    // The explanation of a category whose first item has just arrived.
    void ExplainFirstItemOfCategory(int32_t itemId);
    void SaveGame() const;
    // The out-of-energy offer: popup and observers, when a town map is up.
    void OfferEnergy();
    void RestoreEnergy();
    void UpdateDisplayedAmounts(int32_t elapsedMs);
    void UpdateGiftedValues();
    void ApplyGiftedValue(const std::string& key, const GiftedValue& value);
    void RewriteLoadedTutorialStep();
    CAchievementSaveEntity& AchievementEntry(int32_t achievementId);
    // One more completed achievement in the meta achievement; `silent`
    // raises nothing but the count.
    void CountCompletedAchievement(bool silent);
    // The popup, story and tracking of level `level` of the achievement.
    void RewardAchievementLevel(CAchievementSaveEntity& entry, const CAchievementEntity& achievement,
                                int level);
    bool WriteBlocks(const SaveAlongside& alongside);
    void LoadCreditedPurchases();
    std::vector<uint8_t> PurchasesBlob() const;
    void LoadServerMessages();
    std::vector<uint8_t> ServerMessagesBlob() const;
    // The saved parts' files; false when one could not be made.
    bool AddParts(std::vector<kesto::stream::FileContent>& files) const;

    std::map<int32_t, uint8_t> m_ownedExpansions;
    std::map<int32_t, uint32_t> m_secondIds;
    std::map<int32_t, uint8_t> m_thirdIds;
    CGamePlayerEntity m_record;
    int32_t m_displayed[kDisplayedKinds] = {};
    std::vector<CPlayerObserver*> m_observers;
    bool m_loaded = false;
    bool m_saving = false;
    int m_savesHeld = 0;
    mutable bool m_savePending = false;
    std::vector<std::pair<const void*, game::SavedPartFiles>> m_savedParts;
    int m_townSaveReset = -1;
    std::string m_townName = "Error";
    bool m_townNameKnown = false;
    std::map<int32_t, std::unique_ptr<CCollectionItemEntity>> m_collections;
    std::map<int32_t, std::unique_ptr<CInventoryItemEntity>> m_inventory;
    int32_t m_maxEnergy = 0;
    std::map<int32_t, std::unique_ptr<CAchievementSaveEntity>> m_achievements;
    std::vector<std::unique_ptr<CGiftDataEntity>> m_gifts;
    game::common::TrackingSession* m_levelSession = nullptr;
    std::string m_populationText = "Error";
    std::unordered_set<int32_t> m_unlockedToys;
    std::deque<std::string> m_creditedPurchases;  // oldest first
    std::uint32_t m_purchaseCount = 0;
    bool m_giftedValueShown = false;
    std::map<std::string, GiftedValue> m_giftedValues;
    std::string m_currentGiftedKey;
    // The current credit left the map when it was applied and saved.
    bool m_currentGiftedTaken = false;
    std::deque<std::string> m_handledMessages;  // oldest first
    std::map<int32_t, uint32_t> m_trackingTimeStamps;
    std::map<int32_t, int32_t> m_petFood;
    int32_t m_networkCountdownMs = kNetworkCheckMs;
    bool m_networkWasReachable = false;
    bool m_bannedFromSocial = false;
    bool m_bannedFromGame = false;
    bool m_newGifts = false;

    Services m_services;
    // What the town map asks.
    std::unique_ptr<game::ITownPlayer> m_townView;
    std::unique_ptr<game::IPurse> m_purse;
    bool m_madeNameFilter = false;
    std::unique_ptr<CDailyRewardsManager> m_dailyRewards;
    game::RateGameRule m_rateRule{0, 0, 0, true};
    static inline int32_t s_lastTownPopulation = 0;
    static inline bool s_launchSent = false;
    static inline std::map<std::string, int32_t> s_friendCounts;
    static inline int32_t s_currentMinigameId = 0;
};
