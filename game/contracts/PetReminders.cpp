/*
 * Supplies a shared registry that discards what is written, so lookups find nothing even after
 * SetEntry.
 */
#include "game/contracts/PetReminders.h"

namespace game {

namespace {

class NoReminders : public IPetReminders {
public:
    void SetEntry(std::uint64_t, std::uint64_t, const std::string&, bool) override {}
    void RemoveEntry(std::uint64_t) override {}
    // Resets both outputs so that a caller reusing its variables does not see an earlier search's
    // key or text. The 0 cannot be mistaken for a wait, since a found entry fires after `now`.
    std::int64_t FindNextEntry(std::uint64_t& key, std::string& text, bool, std::int64_t) const override {
        key = 0;
        text.clear();
        return 0;
    }
    bool IsEggEntry(std::uint64_t) const override { return false; }
    bool HasPetEntries() const override { return false; }
    bool HasEggEntries() const override { return false; }
    // Returns nothing, so the emptied text is how the caller learns there is no pet entry.
    void GetFirstPetText(std::string& text) const override { text.clear(); }
    void GetFirstEggText(std::string& text) const override { text.clear(); }
};

}  // namespace

IPetReminders& NullPetReminders() {
    static NoReminders reminders;
    return reminders;
}

}  // namespace game
