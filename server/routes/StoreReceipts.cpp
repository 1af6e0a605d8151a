// The simulated device store's receipts as the server sees them: a control
// route that checks one against the server's store key, so a test can see
// what the store signed is what the server accepts.
#include "platform/devicestore/receipt/StoreReceipt.h"
#include "server/routes/Routes.h"

namespace larkserver {

void AddStoreReceiptRoutes(Router& router, ServerContext& context) {
    const std::string* key = &context.storeKey;
    router.Add(
        "POST", "/store/receipt", kControlListener, [key](const RouteRequest& request, Answer& answer) {
            platform::ReceiptFields fields;
            const platform::ReceiptCheck check = platform::CheckReceipt(request.logged.body, *key, fields);
            Json::Value reply(Json::objectValue);
            reply["check"] = platform::ReceiptCheckName(check);
            if (check != platform::ReceiptCheck::kUnreadable) {
                reply["transaction_id"] = fields.transactionId;
                reply["product_id"] = fields.productId;
                reply["quantity"] = fields.quantity;
                reply["date"] = Json::Int64(fields.date);
            }
            answer.Json(200, reply);
        });
}

}  // namespace larkserver
