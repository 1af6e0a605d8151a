/*
 * Creates and destroys the pet reminder registry and gives callers one lasting object through
 * which to reach it. Each call on that object looks the registry up again, so it may be made or
 * deleted between calls.
 */
#include "game/pets/PetServices.h"

#include "game/pets/PetLocalPNManager.h"

namespace game {

namespace {

// The result is meant for one call only: a kept reference to the registry would dangle after
// DestroyInstance.
IPetReminders& Current() {
    CPetLocalPNManager* registry = CPetLocalPNManager::GetInstance();
    return registry != nullptr ? static_cast<IPetReminders&>(*registry) : NullPetReminders();
}

// Holds no pointer to the registry; every method asks Current() afresh.
class RemindersOfTheMoment final : public IPetReminders {
public:
    void SetEntry(std::uint64_t key, std::uint64_t fireTime, const std::string& text, bool isEgg) override {
        Current().SetEntry(key, fireTime, text, isEgg);
    }
    void RemoveEntry(std::uint64_t key) override { Current().RemoveEntry(key); }
    std::int64_t FindNextEntry(std::uint64_t& key, std::string& text, bool isEgg,
                               std::int64_t now) const override {
        return Current().FindNextEntry(key, text, isEgg, now);
    }
    bool IsEggEntry(std::uint64_t key) const override { return Current().IsEggEntry(key); }
    bool HasPetEntries() const override { return Current().HasPetEntries(); }
    bool HasEggEntries() const override { return Current().HasEggEntries(); }
    void GetFirstPetText(std::string& text) const override { Current().GetFirstPetText(text); }
    void GetFirstEggText(std::string& text) const override { Current().GetFirstEggText(text); }
};

}  // namespace

void OwnPetServices::CreatePetNotificationManager() {
    CPetLocalPNManager::CreateInstance();
}
void OwnPetServices::DestroyPetNotificationManager() {
    CPetLocalPNManager::DestroyInstance();
}

void NullPetServices::CreatePetNotificationManager() {}
void NullPetServices::DestroyPetNotificationManager() {}

// The static forwarder outlives any registry, so a caller may take this reference before the
// registry is made and keep it after it is deleted.
IPetReminders& CurrentPetReminders() {
    static RemindersOfTheMoment reminders;
    return reminders;
}

}  // namespace game
