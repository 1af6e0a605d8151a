#include "game/states/PurchaseRecords.h"

#include <cstdio>

#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"

namespace game {

namespace {

constexpr int kRubies = 1;

// A JSON string literal of `text`.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

}  // namespace

void TrackPurchase(Session& session, const CTemplateEntity* bought, const PurchaseRecord& record) {
    session.popupServices.SendTrackingEvent(
        kPurchaseEvent, {session.purse.GetMoney(kRubies), record.bonus, record.coinsSpent,
                         bought != nullptr ? bought->GetTrackingItemId() : 0,
                         bought != nullptr ? bought->GetTrackingItemType() : 0, record.location,
                         record.rubiesSpent, GetTrackingLevelValue()});
}

void ReportPurchase(Session& session, const std::string& item, const std::string& quantityJson) {
    session.purchaseServices.TriggerPointcut("purchase", "{\"item\":" + JsonString(item) + ",\"quantity\":" +
                                                             quantityJson + ",\"store\":\"offline\"}");
}

}  // namespace game
