#pragma once
// The client's two device stores, the phone's secure item store (the
// keychain) and its preference store (the user defaults), each one file in
// the user folder the program names, and the small helpers over them that
// the device identity and the social library use. Until a folder is set there
// are no stores: reads answer empty, writes are refused and logged. A store
// error is logged and read as absent; nothing here stops the program.

#include <memory>
#include <string>

namespace platform {
class PreferenceStore;
class SecureItemStore;
}  // namespace platform

namespace zephra {

// The service of every item the client keeps; the application's identifier.
extern const char kDefaultBundleIdentifier[];

// The stores' files become "secure-items" and "preferences" in `folder`
// (with or without its final '/'); an empty folder removes the stores.
void SetDeviceStoreFolder(const std::string& folder,
                          const std::string& bundleIdentifier = kDefaultBundleIdentifier);
// The stores; null when no folder is set.
std::shared_ptr<platform::SecureItemStore> SecureStore();
std::shared_ptr<platform::PreferenceStore> UserDefaults();
std::string BundleIdentifier();

// The text under `key` in the user defaults; empty when absent.
std::string GetUserDefaultsValue(const char* key);
// 0 done, 1 no user defaults (or the write failed), 2 null key or value.
int SetUserDefaultsValue(const char* key, const char* value);
// 0 done, 1 no user defaults (or the write failed), 2 null key.
int RemoveUserDefaultsValue(const char* key);

// The account text of the item whose identifier is `key` (service: the
// bundle identifier, no access group); empty when absent.
std::string GetKeychainValue(const char* key);
// Sets that item's account text, written only when it changes. 0.
int SetKeychainValue(const char* key, const char* value);
// Deletes that item. 0.
int DeleteKeychainValue(const char* key);

}  // namespace zephra
