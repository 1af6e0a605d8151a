#pragma once
// The VK platform layer: the platform object owning the login screen, the
// showing of the screen, the wiping of the stored login and the wall photo's
// multipart upload. The glue owns the platform object (the adapter's init
// makes a new one each time); the application id is the glue's.
//
// The stored login: three items of the key store (service kVKKeyService),
// "VKAccessUserId", "VKAccessToken" and "VKAccessTokenDate" (the expiry, in
// milliseconds since the epoch, as decimal text).

#include <cstdint>
#include <memory>
#include <string>

namespace sociallib {

class VKOVSocialLib;
class VkScreen;

constexpr const char* kVKKeyService = "vk";
constexpr const char* kVKKeyUserId = "VKAccessUserId";
constexpr const char* kVKKeyToken = "VKAccessToken";
constexpr const char* kVKKeyTokenDate = "VKAccessTokenDate";

// The form's fixed boundary.
constexpr const char* kVKPhotoBoundary =
    "*****lecwplqlwntlphiyabxaecxrfhpyarlqrfrxinyqrxeqnthzjcrcgqaqsgycniwyz*****";
constexpr int kVKUploadTimeoutMs = 60000;

class VKiOSOVSocialLib {
public:
    // Makes the login screen (which restores or wipes the stored login).
    explicit VKiOSOVSocialLib(VKOVSocialLib& glue);
    ~VKiOSOVSocialLib();
    VKiOSOVSocialLib(const VKiOSOVSocialLib&) = delete;
    VKiOSOVSocialLib& operator=(const VKiOSOVSocialLib&) = delete;

    VkScreen* Controller() { return m_VKController.get(); }

private:
    std::unique_ptr<VkScreen> m_VKController;
};

// The screen shown (showOnView) when the glue has a platform object with a
// controller and the program a presenter; otherwise an active VK LOGIN fails
// ("VK iOS SNS Error: No login screen!").
void showVKLoginScreen(VKOVSocialLib& glue);

// Removes the three stored login items from the key store. The glue's login
// state is not touched.
void clearVKLogin(const VKOVSocialLib& glue);

// The stored login item (empty when absent or without a key store).
std::string VKStoredValue(const VKOVSocialLib& glue, const char* name);
// False when the key store could not keep it.
bool VKStoreValue(const VKOVSocialLib& glue, const char* name, const std::string& value);

// The form: one part named "photo" (file "photo.jpg", type image/jpg)
// holding `picture`, then the closing delimiter, so the server knows the
// part's bytes are whole.
std::string VKPhotoFormBody(const std::string& picture);

// Downloads the picture with the glue's download (no bytes when it fails: the
// form is still sent), POSTs the form to `uploadUrl` within 60 s and answers
// the upload server's text; empty when no answer came. Blocks the calling
// thread for both transfers.
std::string uploadPhotoMultipart(const VKOVSocialLib& glue, const std::string& pictureUrl,
                                 const std::string& uploadUrl);

}  // namespace sociallib
