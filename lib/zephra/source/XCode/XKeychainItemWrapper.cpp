#include "lib/zephra/source/XCode/XKeychainItemWrapper.h"

#include "lib/zephra/source/DeviceStores.h"
#include "lib/zephra/source/Log.h"
#include "platform/keystore/SecureItemStore.h"

namespace zephra {

const char XKeychainItemWrapper::kClass[] = "class";
const char XKeychainItemWrapper::kGeneric[] = "generic";
const char XKeychainItemWrapper::kService[] = "service";
const char XKeychainItemWrapper::kAccessGroup[] = "accessGroup";
const char XKeychainItemWrapper::kAccount[] = "account";
const char XKeychainItemWrapper::kLabel[] = "label";
const char XKeychainItemWrapper::kDescription[] = "description";
const char XKeychainItemWrapper::kValueData[] = "valueData";
const char XKeychainItemWrapper::kMatchLimit[] = "matchLimit";
const char XKeychainItemWrapper::kReturnAttributes[] = "returnAttributes";
const char XKeychainItemWrapper::kReturnData[] = "returnData";
const char XKeychainItemWrapper::kGenericPassword[] = "genericPassword";

namespace {

using Dictionary = XKeychainItemWrapper::Dictionary;
using platform::SecureItemStore;

std::string Value(const Dictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    return found != dictionary.end() ? found->second : std::string();
}

platform::SecureItemKey KeyOf(const Dictionary& dictionary) {
    return {Value(dictionary, XKeychainItemWrapper::kService),
            Value(dictionary, XKeychainItemWrapper::kAccessGroup),
            Value(dictionary, XKeychainItemWrapper::kGeneric)};
}

// The store's calls over dictionaries; without store, an I/O error.
int CopyMatching(const Dictionary& query, Dictionary& attributes, std::string* data) {
    const auto store = SecureStore();
    if (store == nullptr) return SecureItemStore::kIoError;
    platform::SecureItem item;
    const int result = store->Find(KeyOf(query), item);
    if (result != SecureItemStore::kOk) return result;
    const platform::SecureItemKey key = KeyOf(query);
    attributes = {{XKeychainItemWrapper::kClass, XKeychainItemWrapper::kGenericPassword},
                  {XKeychainItemWrapper::kGeneric, key.identifier},
                  {XKeychainItemWrapper::kService, key.service},
                  {XKeychainItemWrapper::kAccount, item.account},
                  {XKeychainItemWrapper::kLabel, item.label},
                  {XKeychainItemWrapper::kDescription, item.description}};
    if (!key.accessGroup.empty()) attributes[XKeychainItemWrapper::kAccessGroup] = key.accessGroup;
    if (data != nullptr) *data = item.data;
    return SecureItemStore::kOk;
}

platform::SecureItem ItemOf(const Dictionary& dictionary) {
    return {Value(dictionary, XKeychainItemWrapper::kAccount),
            Value(dictionary, XKeychainItemWrapper::kLabel),
            Value(dictionary, XKeychainItemWrapper::kDescription),
            Value(dictionary, XKeychainItemWrapper::kValueData)};
}

int AddItem(const Dictionary& item) {
    const auto store = SecureStore();
    return store != nullptr ? store->Add(KeyOf(item), ItemOf(item)) : SecureItemStore::kIoError;
}

int UpdateItem(const Dictionary& match, const Dictionary& changes) {
    const auto store = SecureStore();
    if (store == nullptr) return SecureItemStore::kIoError;
    // The changes may move the item to another key; the store keeps one per key.
    Dictionary whole = changes;
    for (const char* key : {XKeychainItemWrapper::kService, XKeychainItemWrapper::kAccessGroup,
                            XKeychainItemWrapper::kGeneric}) {
        if (whole.count(key) == 0) whole[key] = Value(match, key);
    }
    if (KeyOf(whole).identifier == KeyOf(match).identifier && KeyOf(whole).service == KeyOf(match).service &&
        KeyOf(whole).accessGroup == KeyOf(match).accessGroup) {
        return store->Update(KeyOf(match), ItemOf(whole));
    }
    const int removed = store->Delete(KeyOf(match));
    return removed == SecureItemStore::kOk ? store->Add(KeyOf(whole), ItemOf(whole)) : removed;
}

int DeleteItem(const Dictionary& item) {
    const auto store = SecureStore();
    return store != nullptr ? store->Delete(KeyOf(item)) : SecureItemStore::kIoError;
}

}  // namespace

XKeychainItemWrapper::XKeychainItemWrapper(const std::string& identifier, const std::string& service,
                                           const std::string& accessGroup) {
    m_query = {{kClass, kGenericPassword},
               {kGeneric, identifier},
               {kService, service},
               {kMatchLimit, "one"},
               {kReturnAttributes, "true"}};
    if (!accessGroup.empty()) m_query[kAccessGroup] = accessGroup;
    Dictionary found;
    const int result = CopyMatching(Dictionary(m_query), found, nullptr);
    if (result == SecureItemStore::kOk) {
        m_itemData = SecItemFormatToDictionary(found);
        m_hasItemData = true;
        return;
    }
    if (result != SecureItemStore::kItemNotFound) Log(2, "keychain item lookup failed: %d", result);
    ResetKeychainItem();
    m_itemData[kGeneric] = identifier;
    m_itemData[kService] = service;
    if (!accessGroup.empty()) m_itemData[kAccessGroup] = accessGroup;
}

std::string XKeychainItemWrapper::ObjectForKey(const std::string& key) const {
    const auto found = m_itemData.find(key);
    return found != m_itemData.end() ? found->second : std::string();
}

void XKeychainItemWrapper::SetObjectForKey(const char* value, const std::string& key) {
    if (value == nullptr) return;
    const auto found = m_itemData.find(key);
    if (found != m_itemData.end() && found->second == value) return;
    m_itemData[key] = value;
    WriteToKeychain();
}

void XKeychainItemWrapper::ResetKeychainItem() {
    if (!m_hasItemData) {
        m_itemData.clear();
        m_hasItemData = true;
    } else {
        const int result = DeleteItem(DictionaryToSecItemFormat(m_itemData));
        if (result != SecureItemStore::kOk && result != SecureItemStore::kItemNotFound) {
            Log(2, "Problem deleting current dictionary.");
            return;
        }
    }
    for (const char* key : {kAccount, kLabel, kDescription, kValueData}) m_itemData[key] = std::string();
}

void XKeychainItemWrapper::DeleteKeychainItem() {
    if (!m_hasItemData) {
        m_itemData.clear();
        m_hasItemData = true;
        return;
    }
    const int result = DeleteItem(DictionaryToSecItemFormat(m_itemData));
    if (result != SecureItemStore::kOk && result != SecureItemStore::kItemNotFound) {
        Log(2, "Problem deleting current dictionary.");
    }
}

void XKeychainItemWrapper::WriteToKeychain() {
    Dictionary found;
    const int result = CopyMatching(m_query, found, nullptr);
    if (result == SecureItemStore::kOk) {
        Dictionary match = found;
        match[kClass] = kGenericPassword;
        Dictionary changes = DictionaryToSecItemFormat(m_itemData);
        changes.erase(kClass);
        if (UpdateItem(match, changes) != SecureItemStore::kOk) Log(2, "Couldn't update the Keychain Item.");
        return;
    }
    if (result != SecureItemStore::kItemNotFound || AddItem(DictionaryToSecItemFormat(m_itemData)) != 0) {
        Log(2, "Couldn't add the Keychain Item.");
    }
}

Dictionary XKeychainItemWrapper::DictionaryToSecItemFormat(const Dictionary& attributes) const {
    Dictionary item = attributes;
    item[kClass] = kGenericPassword;
    return item;
}

Dictionary XKeychainItemWrapper::SecItemFormatToDictionary(const Dictionary& attributes) const {
    Dictionary query = attributes;
    query[kReturnData] = "true";
    query[kClass] = kGenericPassword;
    Dictionary found;
    std::string data;
    if (CopyMatching(query, found, &data) != SecureItemStore::kOk) {
        Log(2, "Serious error, no matching item found in the keychain.");
        return attributes;
    }
    query.erase(kReturnData);
    query[kValueData] = data;
    return query;
}

}  // namespace zephra
