#pragma once
// The device's secure item store: generic-password items, each found by its
// service, access group and identifier, holding an account, a label, a
// description and data bytes. One 0600 file in the user folder (see
// StoreFile.h); every call reads or changes the file itself, so a second
// process sees each change at once.

#include <string>

#include "platform/keystore/StoreFile.h"

namespace platform {

struct SecureItemKey {
    std::string service;
    std::string accessGroup;  // empty: none
    std::string identifier;
};

struct SecureItem {
    std::string account;
    std::string label;
    std::string description;
    std::string data;  // bytes
};

class SecureItemStore {
public:
    // Result codes, as the phone's secure store numbers them.
    enum : int {
        kOk = 0,
        kDuplicateItem = -25299,
        kItemNotFound = -25300,
        kIoError = -36,
    };

    explicit SecureItemStore(std::string path);

    // kOk and the item; kItemNotFound; kIoError when the file cannot be read.
    int Find(const SecureItemKey& key, SecureItem& item) const;
    // kDuplicateItem when the key is taken.
    int Add(const SecureItemKey& key, const SecureItem& item) const;
    // kItemNotFound when the key is free.
    int Update(const SecureItemKey& key, const SecureItem& item) const;
    int Delete(const SecureItemKey& key) const;

    // Generic-password items as a keychain item wrapper sees them: found by
    // access group and identifier alone, the service one of their attributes.
    // FindByIdentifier fills `key.service` with the item's; PutByIdentifier
    // adds the item or replaces the one of that group and identifier, whatever
    // its service, in one change of the file.
    int FindByIdentifier(SecureItemKey& key, SecureItem& item) const;
    int PutByIdentifier(const SecureItemKey& key, const SecureItem& item) const;
    // kItemNotFound when no item has that group and identifier.
    int DeleteByIdentifier(const SecureItemKey& key) const;

    StoreFile& File() { return m_file; }

private:
    int Change(const SecureItemKey& key, const SecureItem* item, int whenFound, int whenMissing,
               bool anyService = false) const;

    StoreFile m_file;
};

}  // namespace platform
