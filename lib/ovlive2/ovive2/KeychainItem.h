#pragma once
// One generic-password item of the key store, as the community credentials
// use the phone's keychain: opened by identifier and access group (an item
// not there yet starts with every attribute empty), its attributes read, and
// set with write-through (the item added when new; an unchanged value writes
// nothing), or the item deleted. A store file that cannot be read holds no
// items. Values are never logged.

#include <string>

#include "platform/keystore/SecureItemStore.h"

namespace ovlive2 {

class KeychainItem {
public:
    enum class Attribute { kService, kAccount, kLabel, kDescription, kValueData };

    // `accessGroup` empty: the application's own items.
    KeychainItem(const std::string& storePath, std::string identifier, std::string accessGroup);

    const std::string& Get(Attribute attribute) const;
    // False when the store could not be written (the item then keeps its old value).
    bool Set(Attribute attribute, const std::string& value);
    // Deletes the item; it then reads as new.
    void Reset();

private:
    std::string& Field(Attribute attribute);

    platform::SecureItemStore m_store;
    platform::SecureItemKey m_key;
    platform::SecureItem m_item;
};

}  // namespace ovlive2
