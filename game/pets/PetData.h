#pragma once
// CPetData: the live model of one pet building's pet while its screen is
// open. It turns taps, foods and toys into the pet's three need counters,
// its experience, levels and sleep, writes everything straight into the
// building's saved entity, keeps the pet's foods and toys and the visit's
// level-indexed resources, and tells the pet screen (IPetCareListener) when
// tutorial steps, hatching and level-ups happen. Times are game seconds of
// the services' clock. Item indexes out of range do nothing.
//
// Experience stops one point below the next level's threshold until the
// screen confirms the level-up (ConfirmLevelUp); CheckLevelUp then applies
// the level. A care cycle ends when all three counters are full: they start
// again from 0, the pet sleeps, its rewards wait on the building.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/pets/PetItems.h"
#include "game/pets/PetTables.h"

class CPetBuildingEntity;

namespace game {

class GameClock;
class IPetKeeper;
class IPetReminders;
class IQuestEvents;
class ITrackingServices;

// What the care model tells the pet screen and the building; every call
// does nothing by default.
class IPetCareListener {
public:
    virtual ~IPetCareListener() = default;
    // The main window's need gauges changed.
    virtual void RefreshGauges() {}
    // A pet hatched: the naming popup is wanted.
    virtual void RequestNaming() {}
    virtual void SetTutorialStep(int /*step*/) {}
    virtual void AdvanceTutorial() {}
    // The pet reached a new level: the scene rebuilds its actor.
    virtual void ReloadModel() {}
    // The building's picture in town follows the pet's level.
    virtual void RefreshTownSprite() {}
};

class CPetData {
public:
    enum class Stat { kPetting, kFood, kPlay };
    using AnimationResource = PetSpriteRef;
    using PhotoResource = PetPhotoResource;
    using ModelInfo = PetModelInfo;

    static constexpr int PET_MAX_LEVEL = kMaxPetLevel;
    static constexpr int kSpecialBuildingId = 50788;
    // Tracking events: a care action, a new level.
    static constexpr int kEventCare = 36184;
    static constexpr int kEventLevelUp = 36185;
    // The quest event of a pet at the last level.
    static constexpr int kQuestPetAtMaxLevel = 27;

    struct Services {
        const IPetKeeper& keeper;
        const GameClock& clock;
        IPetCareListener& listener;
        IQuestEvents& quests;
        IPetReminders& reminders;
        // Null: no tracking.
        ITrackingServices* tracking = nullptr;
    };

    // `entity` and `tables` belong to the building and outlive the visit.
    CPetData(CPetBuildingEntity& entity, const CPetBuildingTables& tables, const Services& services);
    ~CPetData();
    CPetData(const CPetData&) = delete;
    CPetData& operator=(const CPetData&) = delete;

    // The need counters; their maxima follow the entity's upgrade level and
    // the level of its current experience.
    int GetStatValue(Stat stat) const;
    int GetStatMax(Stat stat) const;
    void SetStatValue(Stat stat, int value);
    bool IsStatFull(Stat stat) const { return GetStatValue(stat) >= GetStatMax(stat); }
    // 1 for a counter without a maximum.
    float GetStatRatio(Stat stat) const;
    // Every counter at 0.49 of its maximum or more.
    bool IsHappy() const;

    // Care actions.
    void OnPetTouched();
    void UseFood(int index);
    void UseToy(int index);
    void AddFood(int amount) { AddToStat(Stat::kFood, amount); }
    void AddPlay(int amount) { AddToStat(Stat::kPlay, amount); }
    bool CanFeed(int index);
    bool CanPlay(int index);

    // Experience and levels.
    int GetLevel() const { return m_level; }
    int GetPetXp() const;
    void AddXp(int amount);
    int GetXpIntoLevel() const;
    int GetXpSpanOfLevel() const;
    bool IsLevelUpPending() const;
    void ConfirmLevelUp();
    void FillXpToLevelEnd();
    void CheckLevelUp();
    // Called with each new level, after the scene and the town picture.
    void SetLevelUpListener(std::function<void()> listener) { m_levelUpListener = std::move(listener); }

    // Sleep (and an egg's incubation).
    void StartSleep(std::int64_t time);
    // Seconds left; 0 or less: awake.
    std::int64_t GetSleepLeft() const;
    // The same from the sleep start cached at the last CacheSleepStart.
    std::int64_t GetSleepLeftCached() const;
    int GetSleepSkipPrice() const;
    void CacheSleepStart();

    // Items, in the template's order until sorted; null out of range.
    int GetToyCount() const { return static_cast<int>(m_toys.size()); }
    CPetToy* GetToy(int index) const;
    int GetFoodCount() const { return static_cast<int>(m_foods.size()); }
    CPetFood* GetFood(int index) const;
    void SortToys();
    void SortFoods();
    // Rewrites the entity's item lists from the items in their current order.
    void SaveToyStates();
    void SaveFoodStates();

    // Identity and looks.
    // The player's name for the pet, else the text of the kind's default name.
    std::string GetPetName() const;
    void SetPetName(const std::string& name);
    std::string GetPetKindName() const;
    bool IsTutorialPet() const;
    void SetTutorialPet(bool tutorialPet);
    bool IsSpecialBuilding() const;
    // Starts the pet kind's ambient sound, looping; the id the sound manager
    // gave it, or -1 when the kind has none or it cannot play.
    int PlayPetSound() const;
    const ModelInfo& GetCurrentModel() const { return m_models[m_level]; }
    float GetModelScale() const { return m_scales[m_level]; }
    // The avatar of the current level (the windows make its player).
    const PetSpriteRef& GetAvatar() const;
    // The level-up portrait of `level` (empty out of range).
    const AnimationResource& GetLevelUpPortrait(int level) const;
    const std::vector<PhotoResource>& GetPhotoFrames(int level) const;
    // Whether the current level has a photo frame: without one the photo
    // entry is off.
    bool HasPhotoFrames() const { return !m_photos[m_level].empty(); }
    // The file bytes of the current level's first photo frame picture;
    // empty without a frame or when its file cannot be read.
    std::vector<std::uint8_t> ReadPhotoFrame() const;
    // The kind's icon; false when the template has none.
    bool GetKindIcon(PetSpriteRef& icon) const;
    // The pet-screen look of the cached upgrade level.
    std::string GetRoomSpriteFile() const;
    int GetRoomAnim() const;
    std::string GetRoomText() const;

    // All three counters full: the cycle ends (counters to 0, sleep, rewards).
    void CheckCareCycleComplete();

private:
    void AddToStat(Stat stat, int amount);
    int TutorialStep() const;
    int TemplateTrackingId() const;
    void Track(int first, int second);
    std::int64_t SleepLength() const;
    void ApplySavedItemStates();

    CPetBuildingEntity& m_entity;
    const CPetBuildingTables& m_tables;
    Services m_services;
    std::vector<std::unique_ptr<CPetToy>> m_toys;
    std::vector<std::unique_ptr<CPetFood>> m_foods;
    std::vector<float> m_scales;
    std::array<std::vector<PhotoResource>, kPetLevelCount> m_photos;
    PetLevelSprites m_portraits;
    std::vector<ModelInfo> m_models;
    int m_upgradeLevel = 0;
    int m_level = 0;
    std::int64_t m_sleepStart = 0;
    std::function<void()> m_levelUpListener;
};

}  // namespace game
