#pragma once
// The VK platform layer: the wall photo's multipart upload.

#include <string>

namespace sociallib {

class VKOVSocialLib;

// The form's fixed boundary.
constexpr const char* kVKPhotoBoundary =
    "*****lecwplqlwntlphiyabxaecxrfhpyarlqrfrxinyqrxeqnthzjcrcgqaqsgycniwyz*****";
constexpr int kVKUploadTimeoutMs = 60000;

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
