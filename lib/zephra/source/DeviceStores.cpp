#include "lib/zephra/source/DeviceStores.h"

#include <mutex>

#include "lib/zephra/source/Log.h"
#include "lib/zephra/source/XCode/XKeychainItemWrapper.h"
#include "platform/keystore/PreferenceStore.h"
#include "platform/keystore/SecureItemStore.h"

namespace zephra {

const char kDefaultBundleIdentifier[] = "org.larkhollow.game";

namespace {

struct Stores {
    std::mutex lock;
    std::shared_ptr<platform::SecureItemStore> secure;
    std::shared_ptr<platform::PreferenceStore> preferences;
    std::string bundleIdentifier = kDefaultBundleIdentifier;
};

Stores& TheStores() {
    static Stores* stores = new Stores();  // lives for the whole process
    return *stores;
}

}  // namespace

void SetDeviceStoreFolder(const std::string& folder, const std::string& bundleIdentifier) {
    Stores& stores = TheStores();
    std::lock_guard<std::mutex> hold(stores.lock);
    stores.bundleIdentifier = bundleIdentifier;
    if (folder.empty()) {
        stores.secure.reset();
        stores.preferences.reset();
        return;
    }
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    stores.secure = std::make_shared<platform::SecureItemStore>(base + "secure-items");
    stores.preferences = std::make_shared<platform::PreferenceStore>(base + "preferences");
}

std::shared_ptr<platform::SecureItemStore> SecureStore() {
    Stores& stores = TheStores();
    std::lock_guard<std::mutex> hold(stores.lock);
    return stores.secure;
}

std::shared_ptr<platform::PreferenceStore> UserDefaults() {
    Stores& stores = TheStores();
    std::lock_guard<std::mutex> hold(stores.lock);
    return stores.preferences;
}

std::string BundleIdentifier() {
    Stores& stores = TheStores();
    std::lock_guard<std::mutex> hold(stores.lock);
    return stores.bundleIdentifier;
}

std::string GetUserDefaultsValue(const char* key) {
    const auto defaults = UserDefaults();
    if (key == nullptr || defaults == nullptr) return std::string();
    return defaults->GetText(key);
}

int SetUserDefaultsValue(const char* key, const char* value) {
    if (key == nullptr || value == nullptr) return 2;
    const auto defaults = UserDefaults();
    if (defaults == nullptr || !defaults->Set(key, platform::PreferenceValue::Text(value))) {
        Log(2, "the user defaults could not be written");
        return 1;
    }
    return 0;
}

int RemoveUserDefaultsValue(const char* key) {
    if (key == nullptr) return 2;
    const auto defaults = UserDefaults();
    if (defaults == nullptr || !defaults->Remove(key)) {
        Log(2, "the user defaults could not be written");
        return 1;
    }
    return 0;
}

std::string GetKeychainValue(const char* key) {
    if (key == nullptr) return std::string();
    XKeychainItemWrapper item(key, BundleIdentifier(), "");
    return item.ObjectForKey(XKeychainItemWrapper::kAccount);
}

int SetKeychainValue(const char* key, const char* value) {
    if (key == nullptr) return 0;
    XKeychainItemWrapper item(key, BundleIdentifier(), "");
    item.SetObjectForKey(value, XKeychainItemWrapper::kAccount);
    return 0;
}

int DeleteKeychainValue(const char* key) {
    if (key == nullptr) return 0;
    XKeychainItemWrapper item(key, BundleIdentifier(), "");
    item.DeleteKeychainItem();
    return 0;
}

}  // namespace zephra
