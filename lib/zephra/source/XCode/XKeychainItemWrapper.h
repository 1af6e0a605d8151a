#pragma once
// One generic-password item of the device's secure item store, found by its
// identifier, service and access group: the item's attributes (account,
// label, description, value data as text) cached as a dictionary, and the
// query that finds the item. Setting an attribute writes the item. A store
// error is logged, ends the operation and leaves the cached values; nothing
// here stops the program. Without store (no folder set) every item reads as
// absent.

#include <map>
#include <string>

namespace zephra {

class XKeychainItemWrapper {
public:
    using Dictionary = std::map<std::string, std::string>;

    // Dictionary keys.
    static const char kClass[];
    static const char kGeneric[];
    static const char kService[];
    static const char kAccessGroup[];
    static const char kAccount[];
    static const char kLabel[];
    static const char kDescription[];
    static const char kValueData[];
    static const char kMatchLimit[];
    static const char kReturnAttributes[];
    static const char kReturnData[];
    // The class of every item.
    static const char kGenericPassword[];

    // Looks the item up: found, its attributes are cached; not found, the
    // cache holds empty attributes with identifier, service and (when not
    // empty) access group.
    XKeychainItemWrapper(const std::string& identifier, const std::string& service,
                         const std::string& accessGroup);

    // The cached attribute; empty when there is none.
    std::string ObjectForKey(const std::string& key) const;
    // Null is ignored, as is the cached value; anything else is cached and written.
    void SetObjectForKey(const char* value, const std::string& key);
    // Deletes the stored item (when attributes are cached) and empties the
    // account, label, description and value data.
    void ResetKeychainItem();
    // Deletes the stored item; the cached values stay.
    void DeleteKeychainItem();
    // Updates the stored item, or adds it when there is none.
    void WriteToKeychain();

    // The cached attributes in the store's form, and back (fetching the
    // item's value data).
    Dictionary DictionaryToSecItemFormat(const Dictionary& attributes) const;
    Dictionary SecItemFormatToDictionary(const Dictionary& attributes) const;

    const Dictionary& keychainItemData() const { return m_itemData; }
    void setKeychainItemData(const Dictionary& data) { m_itemData = data; }
    const Dictionary& genericPasswordQuery() const { return m_query; }
    void setGenericPasswordQuery(const Dictionary& query) { m_query = query; }

private:
    bool m_hasItemData = false;
    Dictionary m_itemData;
    Dictionary m_query;
};

}  // namespace zephra
