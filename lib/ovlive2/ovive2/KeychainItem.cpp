/*
 * Works on a copy of one stored item: the constructor looks it up once, reads are served from the
 * copy, and each changed attribute writes the whole item back at once. With an empty store path
 * the store is never asked, and attributes read as empty.
 */
#include "lib/ovlive2/ovive2/KeychainItem.h"

#include <utility>

namespace ovlive2 {

KeychainItem::KeychainItem(const std::string& storePath, std::string identifier, std::string accessGroup)
    : m_store(storePath), m_key{std::string(), std::move(accessGroup), std::move(identifier)} {
    if (storePath.empty()) return;
    platform::SecureItemKey found = m_key;
    if (m_store.FindByIdentifier(found, m_item) == platform::SecureItemStore::kOk)
        m_key.service = found.service;
    else
        m_item = platform::SecureItem{};
}

std::string& KeychainItem::Field(Attribute attribute) {
    switch (attribute) {
        case Attribute::kService:
            return m_key.service;
        case Attribute::kAccount:
            return m_item.account;
        case Attribute::kLabel:
            return m_item.label;
        case Attribute::kDescription:
            return m_item.description;
        case Attribute::kValueData:
            break;
    }
    return m_item.data;
}

const std::string& KeychainItem::Get(Attribute attribute) const {
    // Field only picks a member and changes nothing, so the cast lets both Get and Set share one
    // switch.
    return const_cast<KeychainItem*>(this)->Field(attribute);
}

bool KeychainItem::Set(Attribute attribute, const std::string& value) {
    std::string& field = Field(attribute);
    if (field == value) return true;
    if (m_store.File().Path().empty()) return false;
    // The store takes the whole item, so the field changes before the write and is put back when
    // that fails; Get then still returns the old value.
    const std::string before = std::exchange(field, value);
    if (m_store.PutByIdentifier(m_key, m_item) == platform::SecureItemStore::kOk) return true;
    Field(attribute) = before;
    return false;
}

void KeychainItem::Reset() {
    if (!m_store.File().Path().empty()) m_store.DeleteByIdentifier(m_key);
    m_key.service.clear();
    m_item = platform::SecureItem{};
}

}  // namespace ovlive2
