#pragma once
// GameOptions: the player's five on/off options, kept for the whole run and
// written at once on every change: four families of local notifications
// (crops and pet food, daily lottery, come-back reminders, pets and eggs)
// and the automatic sharing of stories. Stored as the blob record
// "notificationOptions" of "gameoptions": a u32 count (little-endian), then
// one byte per flag, non-zero for on.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace game {

class GameOptions {
public:
    static constexpr const char* kSaveName = "gameoptions";
    static constexpr const char* kRecordName = "notificationOptions";
    static constexpr int kCount = 5;
    enum Option { kCrops = 0, kDailyLottery = 1, kComeBack = 2, kPets = 3, kAutoShare = 4 };
    using Flags = std::array<bool, kCount>;

    // Reads the stored blob (false: no file, an unreadable one or no record)
    // and writes a new one. Unset: nothing is read and nothing is written.
    struct Store {
        std::function<bool(std::vector<std::uint8_t>& blob)> read;
        std::function<void(const std::vector<std::uint8_t>& blob)> write;
    };

    GameOptions() = default;
    explicit GameOptions(Store store) : m_store(std::move(store)) {}
    void SetStore(Store store) { m_store = std::move(store); }

    // First-start values (come-back reminders and sharing on), then the
    // stored bytes over them; saves what results.
    void Load();
    void Save() const;
    // False outside 0-4.
    bool IsEnabled(int index) const;
    // On only for the value 1, off for any other; saves at once. Outside
    // 0-4 nothing changes.
    void SetEnabled(int index, int value);
    const Flags& GetFlags() const { return m_flags; }

    // The blob of the flags.
    static std::vector<std::uint8_t> Encode(const Flags& flags);
    // Sets flag i from byte i of the blob, for the flags the blob holds and
    // never past its end; a count above five reads five, the extra bytes
    // are ignored; a blob without its count changes nothing.
    static void Apply(const std::vector<std::uint8_t>& blob, Flags& flags);
    // Whether the blob is one the game writes: a count of at most five, that
    // many bytes after it, each 0 or 1. A reader takes another for damage.
    static bool IsWithinBounds(const std::vector<std::uint8_t>& blob);

private:
    Store m_store;
    Flags m_flags{};
};

// The tracking value of a toggled option: 13917, 34793, 13920, 41727 for
// 0-3, 13920 for every other index.
int GetOptionTrackingValue(int index);

}  // namespace game
