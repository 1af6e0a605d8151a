/*
 * Turns a purchase into two outgoing messages: a tracking event whose values are told apart by
 * their position in the list, and a pointcut whose JSON parameters are joined by hand. Both go out
 * through services reached from the session.
 */
#include "game/states/PurchaseRecords.h"

#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/JsonQuote.h"
#include "game/core/graphics/LevelRecord.h"

namespace game {

namespace {

constexpr int kRubies = 1;

// A JSON string literal of `text`.
std::string JsonString(const std::string& text) {
    std::string out;
    AppendJsonQuoted(out, text);
    return out;
}

}  // namespace

// With no template, both template values are sent as 0, which keeps the later values in their
// positions.
void TrackPurchase(Session& session, const CTemplateEntity* bought, const PurchaseRecord& record) {
    session.popupServices.SendTrackingEvent(
        kPurchaseEvent, {session.purse.GetMoney(kRubies), record.bonus, record.coinsSpent,
                         bought != nullptr ? bought->GetTrackingItemId() : 0,
                         bought != nullptr ? bought->GetTrackingItemType() : 0, record.location,
                         record.rubiesSpent, GetTrackingLevelValue()});
}

void ReportPurchase(Session& session, const std::string& item, const std::string& quantityJson) {
    // Only the item is quoted here. quantityJson goes in verbatim, so 3 yields a JSON number.
    session.purchaseServices.TriggerPointcut("purchase", "{\"item\":" + JsonString(item) + ",\"quantity\":" +
                                                             quantityJson + ",\"store\":\"offline\"}");
}

}  // namespace game
