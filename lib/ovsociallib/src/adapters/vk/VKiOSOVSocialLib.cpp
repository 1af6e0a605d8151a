#include "lib/ovsociallib/src/adapters/vk/VKiOSOVSocialLib.h"

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/vk/VkSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/vk/VkScreen.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "platform/keystore/SecureItemStore.h"

namespace sociallib {

VKiOSOVSocialLib::VKiOSOVSocialLib(VKOVSocialLib& glue) : m_VKController(std::make_unique<VkScreen>(glue)) {}

VKiOSOVSocialLib::~VKiOSOVSocialLib() = default;

void showVKLoginScreen(VKOVSocialLib& glue) {
    VKiOSOVSocialLib* platform = glue.Platform();
    if (platform != nullptr && platform->Controller() != nullptr && glue.Settings().presenter) {
        platform->Controller()->showOnView();
        return;
    }
    // Nothing would ever end the login: it fails now.
    vonder_log("showVKLoginScreen: no login screen\n");
    ClientSNSInterface* client = glue.Client();
    if (client != nullptr && client->isCurrentActiveRequest(CLIENT_SNS_VK, SNS_REQUEST_TYPE_LOGIN))
        client->getCurrentActiveRequestState()->fail(VkSNSWrapper::kNoLoginScreenText);
}

void clearVKLogin(const VKOVSocialLib& glue) {
    const std::string& path = glue.Settings().keyStorePath;
    if (path.empty()) return;
    const platform::SecureItemStore store(path);
    for (const char* name : {kVKKeyUserId, kVKKeyToken, kVKKeyTokenDate}) {
        const int result = store.Delete({kVKKeyService, "", name});
        if (result != platform::SecureItemStore::kOk && result != platform::SecureItemStore::kItemNotFound)
            vonder_log("clearVKLogin: the key store did not remove %s (%d)\n", name, result);
    }
}

std::string VKStoredValue(const VKOVSocialLib& glue, const char* name) {
    const std::string& path = glue.Settings().keyStorePath;
    platform::SecureItem item;
    if (path.empty() || platform::SecureItemStore(path).Find({kVKKeyService, "", name}, item) !=
                            platform::SecureItemStore::kOk)
        return {};
    return item.data;
}

bool VKStoreValue(const VKOVSocialLib& glue, const char* name, const std::string& value) {
    const std::string& path = glue.Settings().keyStorePath;
    if (path.empty()) return false;
    const platform::SecureItemStore store(path);
    platform::SecureItem item;
    item.account = name;
    item.data = value;
    const platform::SecureItemKey key{kVKKeyService, "", name};
    int result = store.Update(key, item);
    if (result == platform::SecureItemStore::kItemNotFound) result = store.Add(key, item);
    if (result != platform::SecureItemStore::kOk)
        vonder_log("VkScreen: the key store did not keep %s (%d)\n", name, result);
    return result == platform::SecureItemStore::kOk;
}

std::string VKPhotoFormBody(const std::string& picture) {
    const std::string boundary = kVKPhotoBoundary;
    return "--" + boundary + "\r\n" +
           "Content-Disposition: form-data; name=\"photo\"; filename=\"photo.jpg\"\r\n" +
           "Content-Type: image/jpg\r\n\r\n" + picture + "\r\n--" + boundary + "--\r\n";
}

std::string uploadPhotoMultipart(const VKOVSocialLib& glue, const std::string& pictureUrl,
                                 const std::string& uploadUrl) {
    CDynamicMemoryStream stream;
    glue.Download(stream, pictureUrl);
    const std::string picture(reinterpret_cast<const char*>(stream.getBuffer()), stream.getSize());
    DownloadLimits limits = glue.Limits();
    limits.totalTimeoutMs = kVKUploadTimeoutMs;
    int status = 0;
    std::string answer;
    postToUrl(uploadUrl, VKPhotoFormBody(picture),
              {{"Content-Transfer-Encoding", "8bit"},
               {"Content-Type", std::string("multipart/form-data;  boundary=") + kVKPhotoBoundary}},
              limits, status, answer);
    return answer;
}

}  // namespace sociallib
