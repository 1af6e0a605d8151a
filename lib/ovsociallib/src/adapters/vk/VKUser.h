#pragma once
// The VK user component's profile calls: the current user's name, several
// users' names, profile data (with each user's picture when asked) and one
// avatar, each a "getProfiles" GET, and their answer parsers. A parser acts
// only when the active request is the VK request of its kind, and ends it
// with the result (or an error text); a parser whose kind is not active
// leaves the answer unread. The profile conversion (one profile object to a
// user record) is shared with the friends answers.

#include <string>

#include "lib/ovsociallib/src/SNSRecords.h"
#include "lib/ovsociallib/src/adapters/vk/VKWebComponent.h"

namespace Json {
class Value;
}

namespace sociallib {

class VKUser : public VKWebComponent {
public:
    static constexpr const char* kNameFields = "first_name,last_name";
    static constexpr const char* kDataFields = "uid,first_name,last_name,sex,photo";

    explicit VKUser(VKOVSocialLib& glue);
    ~VKUser() override;

    // GET <api>/method/getProfiles? then "domains=" (when given) or "uids="
    // (when the ids are not null), "&fields=", "&name_case=" (when given); no
    // access token. Null texts count as empty.
    int SendGetProfiles(int functionId, const char* uids, const char* fields, const char* domains,
                        const char* nameCase);
    // The fields "first_name,last_name": 222 for the user's name, 233 for names.
    int SendGetName(int functionId, const char* uids);
    // 234, remembering whether each user's picture is to be downloaded.
    int SendGetData(const char* uids, const char* fields, bool downloadAvatars);
    // 224 with "photo" (SNS_AVATAR_SMALL), "photo_big" (SNS_AVATAR_LARGE) or
    // "photo_medium" (SNS_AVATAR_MEDIUM); another size fails the active
    // request ("PhotoSizeError") and sends nothing.
    int SendGetUserAvatar(const char* uids, int size);

    // 232: GET <api>/method/wall.post?owner_id=&access_token=, then
    // "&attachments=" (the photo, "," and the link; or the link alone) when
    // either is given, and "&message=" when the message is not null (even
    // empty). Every value percent-encoded: an "&" stays in its value.
    int HandlePostToWall(const char* ownerId, const char* message, const char* photo, const char* link);
    int SendPostToWallWithoutUpload(const char* ownerId, const char* message, const char* photo,
                                    const char* link);

    // The wall photo road (229, the upload, 235), ending with the saved
    // photo's id in the active request's text. Every failure ends the active
    // request with its text; an upload answer whose "photo" or "hash" is
    // empty too, as nothing could be saved from it.
    // Keeps the picture's address and the user id, then SendGetWallUploadServer.
    int HandleUploadPhoto(const std::string& pictureUrl, const std::string& userId);
    // 229: GET <api>/method/photos.getWallUploadServer?access_token=.
    int SendGetWallUploadServer();
    // 1 when the answer's "response" held a text "upload_url", kept; 0 after failing the request.
    int ProcessUploadServerFromJSON(const std::string& response);
    // The platform upload of the kept picture to the kept address: 1 when it
    // brought an answer (then parsed), 0 when none came.
    int DownloadImageAndUploadToServer();
    // The upload server's root "server" (an integer), "photo" and "hash" (texts): SendSaveWallPhoto.
    int ProcessPostPhotoToServerJSON(const std::string& response);
    // 235: GET <api>/method/photos.saveWallPhoto?server=&photo=&hash=&uid=&access_token=,
    // every value percent-encoded; 0, nothing sent, when a value is null or empty.
    int SendSaveWallPhoto(const char* server, const char* photo, const char* hash);
    // The first element's text "id" into the active request's text, success.
    void ProcessSaveWallPhotoJSON(const std::string& response);
    const std::string& WallUploadServer() const { return m_wallUploadPhotoServer; }

    void OnUpdateResponse(int functionId, std::string& response, bool success) override;
    // Parses the answer of its function id, then the glue's OnRequestSuccess.
    int OnUpdateSuccess(int functionId, std::string& response) override;
    int OnUpdateFailure(int functionId, std::string& response) override;

    void ProcessNameFromJSON(const std::string& response);
    void ProcessAvatarUrlFromJSON(const std::string& response);
    void ProcessUserNamesFromJSON(const std::string& response);
    void ProcessUserDataFromJSON(const std::string& response);

    bool DownloadsAvatars() const { return m_downloadAvatar; }

private:
    bool m_downloadAvatar = false;
    std::string m_uploadPhotoUrl;
    std::string m_uploadUserId;
    std::string m_wallUploadPhotoServer;
};

// The log lines of a profile conversion, which name its caller.
struct VKProfileLogs {
    const char* noUid;      // a profile without an integer "uid", skipped
    const char* getAvatar;  // a picture downloaded
};
extern const VKProfileLogs kVKUserProfileLogs;

// What an answer parser's first steps find: text that is no JSON, VK's
// error (a root object with "error"), or a parsed answer.
enum class VKRead { kError, kUnparsable, kParsed };
VKRead VKReadAnswer(const std::string& response, Json::Value& root);
// The root's "response" when it is an array, else null.
const Json::Value* VKResponseArray(const Json::Value& root);

// One profile object as a user record: "id" (the "uid", which must be an
// integer: false, and `record` untouched, otherwise), "name", "gender" and
// "picture" as present; the picture's bytes downloaded when `download` is set.
bool VKProfileToUserData(const Json::Value& profile, bool download, const VKOVSocialLib& glue,
                         const VKProfileLogs& logs, std::string& id, SNSUserData& record);

}  // namespace sociallib
