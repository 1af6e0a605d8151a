#pragma once
// The offer walls' record of the items whose rewards the game paid: their
// ids go into the player's save with the credit (a part of the purse's
// durable save), so an item the server hands out again (its clear was lost
// on the way, or the game was killed before it) is cleared without being
// paid twice. The file is JSON, {"tapjoy": ["ID", ...], "flurry": [...]},
// newest last, at most kOfferIdsKept ids a wall; one that does not read is
// kept aside and logged, and the record starts empty. Main thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/ads/controller/OfferWall.h"

namespace game {
class IPurse;
}

namespace game::ads {

class OfferRecord {
public:
    static constexpr std::size_t kOfferIdsKept = 256;
    using LogLine = std::function<void(const std::string&)>;

    // Reads the record at `path` and adds it to every durable save of `purse`.
    OfferRecord(IPurse& purse, std::string path, LogLine log = {});
    ~OfferRecord();
    OfferRecord(const OfferRecord&) = delete;
    OfferRecord& operator=(const OfferRecord&) = delete;

    // `wall`: 0 Tapjoy, 1 Flurry.
    bool IsHandled(int wall, std::int64_t id) const;
    // The items not handled before are credited (their sum, through
    // `credit`) and their ids recorded, in one save of the purse. True then,
    // or when none was new (only their clear is left); false, nothing
    // recorded, when `credit` refused (the items stay at the server).
    bool Pay(int wall, const std::vector<OfferItem>& items,
             const std::function<bool(const OfferReward&)>& credit);
    const std::deque<std::int64_t>& Ids(int wall) const { return m_ids[wall == 0 ? 0 : 1]; }

private:
    std::string Text() const;
    void Log(const std::string& line) const;

    IPurse& m_purse;
    std::string m_path;
    LogLine m_log;
    std::deque<std::int64_t> m_ids[2];
};

}  // namespace game::ads
