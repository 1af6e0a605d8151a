#pragma once
// game::DLC::Pack: one content pack as the pack list knows it. Its name is
// also the stream group its files are read from once it is mounted.

#include <cstdint>
#include <string>

#include "game/online/PackFiles.h"

namespace game {
namespace DLC {

class Pack {
public:
    enum EKind : int32_t { kLanguage = 1, kSound = 2 };

    std::string name;
    uint32_t version = 0;  // a newer record of the same pack replaces an older one
    int32_t id = 0;        // the pack list is in descending id order
    int32_t kind = 0;
    PackDate endDate;  // the first day the pack is no longer valid
    bool installed = false;
    bool enabled = false;

    // Installed, enabled, and today lies before the end date.
    bool IsValid() const;
    // A sound pack always; a language pack only while the pack manager has not
    // mounted one; no other kind.
    bool IsLoadable() const;

    // Today's local date; tests replace the source (null restores the clock).
    static PackDate Today();
    static void SetTodaySource(PackDate (*source)());
};

}  // namespace DLC
}  // namespace game
