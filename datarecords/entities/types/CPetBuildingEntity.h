#pragma once
// "PETS": the saved state of a pet building on the town map and its one pet.
// The record's members keep their wire names; the pet code reads them through
// the names below.

#include <cstdint>
#include <vector>

#include "datarecords/entities/gen/CPetBuildingGenEntity.h"
#include "datarecords/entities/types/PetLevels.h"

class CPetBuildingEntity : public CPetBuildingGenEntity {
public:
    // Experience of a new egg and of an egg that incubates; 0 and more: hatched.
    static constexpr int PET_XP_NEW_EGG = -2;
    static constexpr int PET_XP_EGG_INCUBATING = -1;

    // The pet's level (0 to 10) from its Experience.
    int GetPetLevel() const { return PetLevelOfExperience(GetExperience()); }

    int GetPetXp() const { return GetExperience(); }
    void SetPetXp(int value) { SetExperience(value); }
    // Points given in the current care cycle.
    int GetFoodCounter() const { return GetInt1(); }
    void SetFoodCounter(int value) { SetInt1(value); }
    int GetPettingCounter() const { return GetInt2(); }
    void SetPettingCounter(int value) { SetInt2(value); }
    int GetPlayCounter() const { return GetInt3(); }
    void SetPlayCounter(int value) { SetInt3(value); }
    // Game time (seconds) at which the current sleep or incubation began.
    // Game time outgrows 32 bits, so the whole time goes into its own
    // 64-bit member; the 32-bit one still gets it, held within its range,
    // for readers that know only that one. A record with no 64-bit time
    // was saved before it existed: its 32-bit time counts, except its
    // maximum, which stood for any later time and reads as 0 (long past).
    std::int64_t GetSleepStart() const;
    void SetSleepStart(std::int64_t time);
    // Empty until the player names the pet.
    const std::string& GetPetName() const { return GetName(); }
    void SetPetName(const std::string& name) { SetName(name); }
    // Rewards waiting to be collected on the town map.
    int GetPendingPlayerXp() const { return GetInt5(); }
    void SetPendingPlayerXp(int value) { SetInt5(value); }
    int GetPendingCoins() const { return GetInt6(); }
    void SetPendingCoins(int value) { SetInt6(value); }
    bool IsTutorialPet() const { return GetFlag1() != 0; }
    void SetTutorialPet(bool value) { SetFlag1(value ? 1 : 0); }

    // The item state lists, each kind's four in the same order.
    std::vector<int32_t>& ToyIds() { return m_intList1; }
    std::vector<int32_t>& ToyUseCounts() { return m_intList6; }
    std::vector<int32_t>& ToyUseStamps() { return m_intList7; }
    std::vector<int32_t>& ToyOwnedFlags() { return m_intList8; }
    std::vector<int32_t>& FoodIds() { return m_intList2; }
    std::vector<int32_t>& FoodSavedValues() { return m_intList3; }
    std::vector<int32_t>& FoodUseCounts() { return m_intList4; }
    std::vector<int32_t>& FoodUseStamps() { return m_intList5; }

    // Game time (seconds) each toy or food was last used, one per entry of
    // its kind's lists. The 32-bit stamp lists get the times held within
    // their range, for readers that know only those; the whole times go
    // beside them as two 32-bit words each, low word first. A record whose
    // word list does not match its stamp list (one saved before the words
    // existed) reads the 32-bit stamps as they are.
    std::vector<std::int64_t> GetToyUseTimes() const;
    void SetToyUseTimes(const std::vector<std::int64_t>& times);
    std::vector<std::int64_t> GetFoodUseTimes() const;
    void SetFoodUseTimes(const std::vector<std::int64_t>& times);

    // The building's reminder key: its unique id (the record's 8-byte
    // member) as an unsigned number; 0 for a value that is no such number.
    std::uint64_t GetReminderKey() const;
};
