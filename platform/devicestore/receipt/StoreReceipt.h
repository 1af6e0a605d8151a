#pragma once
// The simulated device store's purchase receipts and its store key. A
// receipt is the compact JSON text {"date","product_id","quantity",
// "signature","transaction_id"} (members in this order, texts escaped as
// written here), signed with HMAC-SHA256 over the transaction id, the
// product id, the quantity and the date. The store signs; larkserver checks
// with the same key. A receipt checks only in the exact bytes the signer
// made, so a changed byte anywhere fails.
//
// The store key lives in a key file: hex digits (16 to 1024 bytes of key),
// white space around them ignored. A key file made here holds 32 random
// bytes and is readable by its owner only.

#include <cstdint>
#include <string>

namespace platform {

struct ReceiptFields {
    std::string transactionId;
    std::string productId;
    int quantity = 0;
    std::int64_t date = 0;  // seconds since 1970-01-01 UTC
};

std::string SignReceipt(const ReceiptFields& fields, const std::string& key);

enum class ReceiptCheck {
    kValid,
    kUnreadable,  // not a receipt of this form
    kForged,      // readable, but not signed with this key in these bytes
};

// `fields` gets what a readable receipt says (also a forged one); an empty
// key never checks.
ReceiptCheck CheckReceipt(const std::string& receipt, const std::string& key, ReceiptFields& fields);
// "valid", "unreadable", "forged".
const char* ReceiptCheckName(ReceiptCheck check);

// Reads the key bytes; false with the reason in `error`.
bool ReadStoreKeyFile(const std::string& path, std::string& key, std::string& error);
// Makes a key file at `path` unless one is there (an existing file is never
// replaced); false with the reason in `error`.
bool MakeStoreKeyFile(const std::string& path, std::string& error);

}  // namespace platform
