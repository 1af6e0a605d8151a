#pragma once
// game::DLC::Pack: one content pack the device has heard of, with its
// descriptor, its download and install state. Its name is also the stream
// group its library is read from once it is mounted.

#include <cstdint>
#include <string>

#include "game/onlinecore/PackFiles.h"

namespace game {
namespace DLC {

class PackManager;

class Pack : public PackInfo {
public:
    // 1: only one may be mounted while the game runs; 2: at any time.
    enum EKind : uint32_t { kStartup = 1, kLive = 2 };

    // Made by the pack manager `owner`, all state cleared.
    explicit Pack(PackManager* owner = nullptr) : m_owner(owner) {}

    std::string name;  // as the server lists it, compared exactly
    uint16_t downloaded = 0;
    uint16_t installed = 0;
    uint32_t receivedBytes = 0;
    bool mounted = false;   // not saved
    bool expired = false;   // not saved
    uint32_t queuedAt = 0;  // game seconds; not saved

    // Downloaded, installed, and today lies before the end date.
    bool IsValid() const;
    // A live pack always; a startup pack only while none is mounted.
    bool IsLoadable() const;

    // Registers the library (once) under the pack's name; false when it is
    // refused (the version gate, a missing library, a damaged index).
    bool Mount(bool reload);
    // Writes the state file.
    void SaveState();
    void SetReceivedBytes(uint32_t bytes);
    // New name and descriptor with all state cleared; saved when asked.
    void SetInfo(const std::string& newName, const PackInfo& info, bool save);
    // Resets the pack when its download file is not the size its state says,
    // and forgets the install of a packed pack whose library is gone.
    void VerifyFiles();
    // Completes a pack whose bytes are all received; false when the bytes
    // or the unpack failed (the pack is then reset).
    bool FinishDownload();
    // Forgets the download: nothing received, nothing installed or mounted.
    void Reset();

    PackState GetState() const { return PackState{*this, downloaded, installed, receivedBytes}; }

    // Today's local date; tests replace the source (null restores the clock).
    static PackDate Today();
    static void SetTodaySource(PackDate (*source)());

private:
    PackManager* m_owner;
};

// Whether `date` has come: it is today or earlier.
bool IsDateReached(const PackDate& today, const PackDate& date);

}  // namespace DLC
}  // namespace game
