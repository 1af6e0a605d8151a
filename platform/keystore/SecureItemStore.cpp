/*
 * Keeps secret items as seven-field records, found by service, access group and identifier, or by
 * the last two alone. The two finders read the list and copy out the first match; all changes go
 * through Change, where a pair of result codes makes the same search and edit serve as add,
 * update, put or delete.
 */
#include "platform/keystore/SecureItemStore.h"

#include <vector>

namespace platform {

namespace {

// A record: service, access group, identifier, account, label, description, data.
constexpr std::size_t kFields = 7;

// The size is tested first, so callers may index all seven fields of a match. A record of another
// length matches nothing and is left alone by Change.
bool Matches(const StoreRecord& record, const SecureItemKey& key, bool anyService = false) {
    return record.size() == kFields && (anyService || record[0] == key.service) &&
           record[1] == key.accessGroup && record[2] == key.identifier;
}

StoreRecord ToRecord(const SecureItemKey& key, const SecureItem& item) {
    return {key.service, key.accessGroup,  key.identifier, item.account,
            item.label,  item.description, item.data};
}

}  // namespace

SecureItemStore::SecureItemStore(std::string path) : m_file(std::move(path)) {}

int SecureItemStore::Find(const SecureItemKey& key, SecureItem& item) const {
    std::vector<StoreRecord> records;
    if (!m_file.Read(records)) return kIoError;
    for (const StoreRecord& record : records) {
        if (!Matches(record, key)) continue;
        item = SecureItem{record[3], record[4], record[5], record[6]};
        return kOk;
    }
    return kItemNotFound;
}

int SecureItemStore::Add(const SecureItemKey& key, const SecureItem& item) const {
    // A taken key is the refusal here and a free one the go-ahead; Update has it the other way
    // round.
    return Change(key, &item, kDuplicateItem, kOk);
}

int SecureItemStore::Update(const SecureItemKey& key, const SecureItem& item) const {
    return Change(key, &item, kOk, kItemNotFound);
}

int SecureItemStore::Delete(const SecureItemKey& key) const {
    return Change(key, nullptr, kOk, kItemNotFound);
}

int SecureItemStore::FindByIdentifier(SecureItemKey& key, SecureItem& item) const {
    std::vector<StoreRecord> records;
    if (!m_file.Read(records)) return kIoError;
    for (const StoreRecord& record : records) {
        if (!Matches(record, key, true)) continue;
        // Tells the caller which service the item was found under; the other two parts of the key
        // are equal already. With several services the first record in file order wins.
        key.service = record[0];
        item = SecureItem{record[3], record[4], record[5], record[6]};
        return kOk;
    }
    return kItemNotFound;
}

int SecureItemStore::PutByIdentifier(const SecureItemKey& key, const SecureItem& item) const {
    // Both outcomes are allowed, so the item is stored either way. A match under another service
    // is rewritten with key.service: an item found under A and put with B is afterwards under B.
    return Change(key, &item, kOk, kOk, true);
}

int SecureItemStore::DeleteByIdentifier(const SecureItemKey& key) const {
    return Change(key, nullptr, kOk, kItemNotFound, true);
}

// Adds (item set, key free), replaces (item set, key taken) or removes (no
// item); `whenFound` and `whenMissing` say which of them is allowed: kOk lets
// the change happen, any other code is the answer without a write.
int SecureItemStore::Change(const SecureItemKey& key, const SecureItem* item, int whenFound, int whenMissing,
                            bool anyService) const {
    // Set inside the callback, so that the answer outlives the Update call.
    int result = kOk;
    const bool done = m_file.Update([&](std::vector<StoreRecord>& records) {
        auto found = records.begin();
        while (found != records.end() && !Matches(*found, key, anyService)) ++found;
        result = found != records.end() ? whenFound : whenMissing;
        if (result != kOk) return false;
        // item must not be null here: a caller that passes null has to give a whenMissing other
        // than kOk, as both deletes do.
        if (found == records.end()) {
            records.push_back(ToRecord(key, *item));
        } else if (item != nullptr) {
            *found = ToRecord(key, *item);
        } else {
            records.erase(found);
        }
        return true;
    });
    // A failed Update outranks the callback's code, so a change that was allowed but not stored is
    // not reported as kOk.
    return done ? result : kIoError;
}

}  // namespace platform
