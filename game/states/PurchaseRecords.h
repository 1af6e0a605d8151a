#pragma once
// What a purchase in the shop leaves behind besides the money: tracking
// event 13040 and the marketing engine's "purchase" pointcut, as the buy
// state sends them for a placed element and the shop for what it credits
// itself. Main thread only.

#include <cstdint>
#include <string>

class CTemplateEntity;

namespace game {

struct Session;

inline constexpr int kPurchaseEvent = 13040;

struct PurchaseRecord {
    std::int64_t bonus = 0;  // the bonus amount of a coin pack, else 0
    std::int64_t coinsSpent = 0;
    std::int64_t rubiesSpent = 0;
    std::int64_t location = 0;
};

// Event 13040: the rubies held now, the bonus, the coins spent, the
// template's two tracking values, the location, the rubies spent, the
// player's tracking level.
void TrackPurchase(Session& session, const CTemplateEntity* bought, const PurchaseRecord& record);
// The pointcut {"item": item, "quantity": quantityJson, "store": "offline"};
// quantityJson is already a JSON value.
void ReportPurchase(Session& session, const std::string& item, const std::string& quantityJson);

}  // namespace game
