#include "lib/ovsociallib/src/adapters/vk/VKiOSOVSocialLib.h"

#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"

namespace sociallib {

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
