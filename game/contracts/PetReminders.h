#pragma once
// The pets' wake-up reminders: for each pet building (by its key) when its
// pet wakes or its egg is ready, and the text a reminder carries. The pet
// buildings and the care model write it; the local-notification planner
// reads the next wake-up ahead and whether pets or eggs exist. The session
// holds the game's registry; the null form keeps nothing and finds nothing.

#include <cstdint>
#include <string>

namespace game {

class IPetReminders {
public:
    virtual ~IPetReminders() = default;
    // Inserts or overwrites the key's entry (fire time in game seconds).
    virtual void SetEntry(std::uint64_t key, std::uint64_t fireTime, const std::string& text, bool isEgg) = 0;
    virtual void RemoveEntry(std::uint64_t key) = 0;
    // The first entry of the kind that fires after `now` (game seconds): its
    // key, its text and the seconds until then; 0, key 0 and an empty text
    // when none.
    virtual std::int64_t FindNextEntry(std::uint64_t& key, std::string& text, bool isEgg,
                                       std::int64_t now) const = 0;
    virtual bool IsEggEntry(std::uint64_t key) const = 0;
    virtual bool HasPetEntries() const = 0;
    virtual bool HasEggEntries() const = 0;
    virtual void GetFirstPetText(std::string& text) const = 0;
    virtual void GetFirstEggText(std::string& text) const = 0;
};

// The null form.
IPetReminders& NullPetReminders();

}  // namespace game
