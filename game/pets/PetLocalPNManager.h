#pragma once
// CPetLocalPNManager: when each pet building's pet wakes up (or its egg is
// ready) and the text a reminder carries, keyed by the building's key. The
// pet buildings fill it when the town loads and whenever a sleep or an
// incubation starts; the local-notification planner reads it. It keeps no
// timers and is not saved: every town load rebuilds it. Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "game/contracts/PetReminders.h"
#include "master_libs/Kesto/core/Singleton.h"

class CPetLocalPNManager : public Singleton<CPetLocalPNManager>, public game::IPetReminders {
public:
    CPetLocalPNManager() = default;
    ~CPetLocalPNManager() override = default;

    // Inserts or overwrites the key's entry.
    void SetEntry(std::uint64_t key, std::uint64_t fireTime, const std::string& text, bool isEgg) override;
    // Forgets the key; nothing when it is not registered.
    void RemoveEntry(std::uint64_t key) override;
    // The entry of the wanted kind whose fire time lies after `now` (game
    // seconds) and comes first (on equal times the smaller key): its key and text,
    // and the seconds until it fires. 0 with key 0 and an empty text when no
    // such entry lies ahead.
    std::int64_t FindNextEntry(std::uint64_t& key, std::string& text, bool isEgg,
                               std::int64_t now) const override;
    // False when the key is absent.
    bool IsEggEntry(std::uint64_t key) const override;
    // Whether any pet (egg) entry exists, expired ones included.
    bool HasPetEntries() const override { return HasEntries(false); }
    bool HasEggEntries() const override { return HasEntries(true); }
    // The text of the first pet (egg) entry in key order; empty when none.
    void GetFirstPetText(std::string& text) const override { GetFirstText(text, false); }
    void GetFirstEggText(std::string& text) const override { GetFirstText(text, true); }

private:
    bool HasEntries(bool isEgg) const;
    void GetFirstText(std::string& text, bool isEgg) const;

    // A key is in all three maps or in none.
    std::map<std::uint64_t, std::uint64_t> m_fireTimes;
    std::map<std::uint64_t, std::string> m_texts;
    std::map<std::uint64_t, bool> m_eggFlags;
};
