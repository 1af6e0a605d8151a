/*
 * Sends VK API calls for profiles, avatars, wall posts and wall photos, and turns the JSON answers
 * into results on the social client's active request. A send builds a URL or payload and passes it
 * to SendRequest with a function id; OnUpdateSuccess later uses that id to pick the parser. The
 * parsers share the small JSON helpers at the top, which return null for a missing or wrongly
 * typed member, so malformed answers end in SetRequestError. A photo upload is a chain in which
 * each answer starts the next step, with the picture address, user id and upload address kept in
 * members between steps.
 */
#include "lib/ovsociallib/src/adapters/vk/VKUser.h"

#include <json/json.h>

#include <cstring>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/vk/VKLogin.h"
#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/vk/VKiOSOVSocialLib.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

// Handed to VKProfileToUserData, which takes its log texts from the caller so that its lines name
// the component that asked.
const VKProfileLogs kVKUserProfileLogs = {
    "VKUser::ProcessUserDataFromJSON -> Error parsing JSON no \"uid\" member",
    "VKUser::ProcessUserDataFromJSON getAvatar",
};

namespace {

// Ordered from small to big. The index FirstPhoto reports is also used on kSizeOf and kWrongSize
// in ProcessAvatarUrlFromJSON, so the three arrays must keep the same order and length.
constexpr const char* kPhotoFields[] = {"photo", "photo_medium", "photo_big"};

// Turns null into an empty text, because strlen, a "%s" argument and the std::string constructor
// must not be given a null pointer.
const char* Text(const char* text) {
    return text == nullptr ? "" : text;
}

// A member looked up by its whole name; null when `object` is no object or lacks it.
const Json::Value* Member(const Json::Value& object, const char* name) {
    // JsonCpp's find() raises an error on a value that is neither an object nor null, for instance
    // when an array element is a plain number. The check turns that case into "not found".
    if (!object.isObject()) return nullptr;
    return object.find(name, name + std::strlen(name));
}

// Null covers both a missing member and one of another type, so callers need a single test before
// asString().
const Json::Value* StringMember(const Json::Value& object, const char* name) {
    const Json::Value* member = Member(object, name);
    return member != nullptr && member->isString() ? member : nullptr;
}

// Stricter than JsonCpp's isInt(), which also accepts a real number without a fraction: 5 passes
// here, while 5.0 and "5" give null.
const Json::Value* IntegerMember(const Json::Value& object, const char* name) {
    const Json::Value* member = Member(object, name);
    return member != nullptr && member->type() == Json::intValue ? member : nullptr;
}

// The first of "photo", "photo_medium", "photo_big" that is a text, its index in `which`.
const Json::Value* FirstPhoto(const Json::Value& profile, int& which) {
    // The smallest size present wins. A profile with "photo_medium" and "photo_big" but no "photo"
    // gives which = 1.
    for (which = 0; which < 3; ++which)
        if (const Json::Value* photo = StringMember(profile, kPhotoFields[which])) return photo;
    // The loop has left `which` at 3 here, one past the arrays, so a caller must test the returned
    // pointer before using the index.
    return nullptr;
}

}  // namespace

// Sorts an answer into three cases: text that is not JSON, an object with an "error" member, and
// the rest. kParsed promises only valid JSON: a bare array or an object without "response" also
// gets it, so callers still check the shape. `root` must outlive the pointers that the member
// helpers return into it.
VKRead VKReadAnswer(const std::string& response, Json::Value& root) {
    if (!ParseJsonText(response, root)) return VKRead::kUnparsable;
    return root.isObject() && root.isMember("error") ? VKRead::kError : VKRead::kParsed;
}

// An empty array is returned as it is, not as null, so callers that need a first element test
// empty() themselves.
const Json::Value* VKResponseArray(const Json::Value& root) {
    const Json::Value* response = Member(root, "response");
    return response != nullptr && response->isArray() ? response : nullptr;
}

// Fills `id` and `record` from one profile and returns true, or returns false with both untouched
// when there is no integer "uid". Other members are optional: a missing or wrongly typed one just
// leaves its field out of the record. With `download` set, the picture is fetched inside this
// call.
bool VKProfileToUserData(const Json::Value& profile, bool download, const VKOVSocialLib& glue,
                         const VKProfileLogs& logs, std::string& id, SNSUserData& record) {
    const Json::Value* uid = IntegerMember(profile, "uid");
    if (uid == nullptr) {
        vonder_log("%s\n", logs.noUid);
        return false;
    }
    SNSUserData::Fields fields;
    // The number becomes text because the id serves both as a record field and as the key callers
    // store the record under: 42 gives "42".
    id = std::to_string(uid->asLargestInt());
    fields["id"] = id;
    std::string name;
    if (const Json::Value* first = StringMember(profile, "first_name")) name = first->asString();
    if (const Json::Value* last = StringMember(profile, "last_name")) {
        // The space goes in only between two names: "Ann" and "Lee" give "Ann Lee", while a last
        // name alone gives "Lee". With neither, the "name" field is left out.
        if (!name.empty()) name += " ";
        name += last->asString();
    }
    if (!name.empty()) fields["name"] = name;
    if (const Json::Value* sex = IntegerMember(profile, "sex"))
        fields["gender"] = sex->asLargestInt() == 1 ? "female" : "male";
    int which = 0;
    const Json::Value* photo = FirstPhoto(profile, which);
    if (photo != nullptr) fields["picture"] = photo->asString();
    // Without a photo address there is nothing to fetch, so the record is made from the fields
    // alone even when a download was asked for. The "picture" field holds the address in either
    // case.
    if (photo != nullptr && download) {
        CDynamicMemoryStream picture;
        glue.Download(picture, photo->asString());
        vonder_log("%s\n", logs.getAvatar);
        record = SNSUserData(fields, picture);
    } else {
        record = SNSUserData(fields);
    }
    return true;
}

VKUser::VKUser(VKOVSocialLib& glue) : VKWebComponent(glue) {
    vonder_log("VKUser::VKUser()\n");
}

VKUser::~VKUser() {
    vonder_log("VKUser::~VKUser()\n");
}

// Builds the getProfiles address used by the name, data and avatar requests. `functionId` does not
// change the URL; it selects the parser for the answer in OnUpdateSuccess. For example, uids "5"
// with fields "photo" and the other two empty gives "/method/getProfiles?uids=5&fields=photo".
int VKUser::SendGetProfiles(int functionId, const char* uids, const char* fields, const char* domains,
                            const char* nameCase) {
    // The long log line prints all four texts with "%s", so one null among them is enough to fall
    // back to the short line.
    if (uids != nullptr && fields != nullptr && domains != nullptr && nameCase != nullptr) {
        vonder_log(
            "VKUser::SendGetProfiles(funct_id = %d, uids= %s, fields = %s, domains = %s, name_case = %s\n",
            functionId, uids, fields, domains, nameCase);
    } else {
        vonder_log("VKUser::SendGetProfiles(funct_id = %d)\n", functionId);
    }
    std::string url = Glue().ApiUrl() + "/method/getProfiles?";
    // `domains` takes precedence: when it is not empty, `uids` is not sent at all.
    if (*Text(domains) != '\0') {
        url += "domains=" + VKEncoded(domains);
    } else if (uids != nullptr) {
        url += "uids=" + VKEncoded(uids);
    }
    if (*Text(fields) != '\0') url += "&fields=" + VKEncoded(fields);
    if (*Text(nameCase) != '\0') url += "&name_case=" + VKEncoded(nameCase);
    return SendRequest(functionId, this, url, "");
}

// Serves both the single name and the list of names. The caller's `functionId` decides whether
// ProcessNameFromJSON or ProcessUserNamesFromJSON reads the answer.
int VKUser::SendGetName(int functionId, const char* uids) {
    return SendGetProfiles(functionId, uids, kNameFields, "", "");
}

int VKUser::SendGetData(const char* uids, const char* fields, bool downloadAvatars) {
    // The answer does not say whether pictures were wanted, so the choice is kept here for
    // ProcessUserDataFromJSON. There is one flag per component, and the next call overwrites it.
    m_downloadAvatar = downloadAvatars;
    return SendGetProfiles(FUNCTION_VK_GET_USER_DATA, uids, fields, "", "");
}

int VKUser::SendGetUserAvatar(const char* uids, int size) {
    if (uids != nullptr) {
        vonder_log("VKUser::SendGetUserAvatar uids = %s photoSize = %d\n", uids, size);
    } else {
        vonder_log("VKUser::SendGetUserAvatar photoSize = %d\n", size);
    }
    // Only the field of the wanted size is requested. ProcessAvatarUrlFromJSON takes the first
    // photo field it finds as the size delivered, so asking for several at once would make it see
    // the smallest and refuse a medium or large request.
    const char* field = nullptr;
    switch (size) {
        case SNS_AVATAR_MEDIUM:
            field = "photo_medium";
            break;
        case SNS_AVATAR_LARGE:
            field = "photo_big";
            break;
        case SNS_AVATAR_SMALL:
            field = "photo";
            break;
        default:
            // No request goes out for an unknown size, so no answer could end the active request;
            // it is failed here instead. The -1 stands in for a function id, as none was sent.
            Glue().OnRequestFailure(-1, "PhotoSizeError");
            vonder_log("VKUser::SendGetUserAvatar PhotoSizeError: %d\n", size);
            return 0;
    }
    return SendGetProfiles(FUNCTION_VK_GET_AVATAR, uids, field, "", "");
}

int VKUser::HandlePostToWall(const char* ownerId, const char* message, const char* photo, const char* link) {
    // The message is the user's text: its size only.
    vonder_log("VKUser::HandlePostToWall( msg of %d bytes photo = %s link = %s\n",
               static_cast<int>(std::strlen(Text(message))), Text(photo), Text(link));
    return SendPostToWallWithoutUpload(ownerId, message, photo, link);
}

// Puts the parameters in the payload instead of the URL, unlike SendGetProfiles. A null owner is
// sent as an empty "owner_id", a null message is left out, and an empty message is still sent as
// "message=".
int VKUser::SendPostToWallWithoutUpload(const char* ownerId, const char* message, const char* photo,
                                        const char* link) {
    vonder_log("VKUser::SendPostToWallWithoutUpload(msg of %d bytes , link = %s \n",
               static_cast<int>(std::strlen(Text(message))), Text(link));
    std::string payload =
        "owner_id=" + VKEncoded(Text(ownerId)) + "&access_token=" + VKEncoded(Glue().AccessToken());
    const std::string picture = Text(photo);
    const std::string address = Text(link);
    if (!picture.empty()) {
        // Picture and link share one "attachments" value, joined by a comma before encoding: "A"
        // and "B" are encoded as the single text "A,B". With only one of them there is no comma,
        // and with neither the parameter is left out.
        payload += "&attachments=" + VKEncoded(address.empty() ? picture : picture + "," + address);
    } else if (!address.empty()) {
        payload += "&attachments=" + VKEncoded(address);
    }
    if (message != nullptr) payload += "&message=" + VKEncoded(message);
    return SendRequest(FUNCTION_VK_POST_TO_WALL_WITHOUT_PHOTO, this, Glue().ApiUrl() + "/method/wall.post",
                       payload);
}

// Starts the upload chain: ask for the upload address, send the picture there, then save the
// photo. The later steps run from answers that carry neither value, so both are stored before the
// first send. A second call overwrites them, so a chain still under way would go on with the new
// values.
int VKUser::HandleUploadPhoto(const std::string& pictureUrl, const std::string& userId) {
    m_uploadPhotoUrl = pictureUrl;
    m_uploadUserId = userId;
    return SendGetWallUploadServer();
}

int VKUser::SendGetWallUploadServer() {
    return SendRequest(FUNCTION_VK_GET_WALL_UPLOAD_SERVER, this,
                       Glue().ApiUrl() + "/method/photos.getWallUploadServer",
                       "access_token=" + VKEncoded(Glue().AccessToken()));
}

// Returns 1 only once m_wallUploadPhotoServer has been set from this answer. Each path returning 0
// has already passed its own error to SetRequestError, so the caller adds none.
int VKUser::ProcessUploadServerFromJSON(const std::string& response) {
    // The upload address is the server's: its size only.
    vonder_log("VKUser::ProcessUploadServerFromJSON(response of %d bytes)\n",
               static_cast<int>(response.size()));
    SNSRequestState* request = Glue().ActiveRequest();
    Json::Value root;
    switch (VKReadAnswer(response, root)) {
        case VKRead::kError:
            vonder_log("VKUser::ProcessNameFromJSON -> Error in response\n");
            SetRequestError(request, "VKUser::ProcessAvatarUrlFromJSON : Error parsing JSON");
            return 0;
        case VKRead::kUnparsable:
            SetRequestError(request, "VKUser::ProcessUploadServerFromJSON : Error parsing JSON");
            return 0;
        case VKRead::kParsed:
            break;
    }
    // "response" is a single object for this call, not an array as with the profiles, so
    // VKResponseArray would refuse it.
    const Json::Value* answer = Member(root, "response");
    if (answer == nullptr || !answer->isObject()) {
        SetRequestError(request, "VKUser::ProcessUploadServerFromJSON -> Error parsing JSON");
        return 0;
    }
    const Json::Value* address = StringMember(*answer, "upload_url");
    if (address == nullptr) {
        SetRequestError(request,
                        "VKUser::ProcessUploadServerFromJSON -> Error parsing upload_url field from JSON");
        return 0;
    }
    m_wallUploadPhotoServer = address->asString();
    vonder_log("VKUser::ProcessUploadServerFromJSON -> m_wallUploadPhotoServer = %s \n",
               WithoutTokenValues(m_wallUploadPhotoServer).c_str());
    return 1;
}

// Needs the addresses stored by HandleUploadPhoto and ProcessUploadServerFromJSON. The upload's
// answer comes back as the return value and is processed at once, not through OnUpdateSuccess.
int VKUser::DownloadImageAndUploadToServer() {
    vonder_log("VKUser::DownloadImageAndUploadToServer \n");
    const std::string answer = uploadPhotoMultipart(Glue(), m_uploadPhotoUrl, m_wallUploadPhotoServer);
    // 0 means only that the upload gave no answer. A bad answer still leads to 1, because
    // ProcessPostPhotoToServerJSON reports its own error and the caller would otherwise set a
    // second one over it.
    if (answer.empty()) return 0;
    ProcessPostPhotoToServerJSON(answer);
    return 1;
}

// Takes "server", "photo" and "hash" from the upload's answer and passes them to
// photos.saveWallPhoto. These members sit at the top level of the answer, with no "response"
// around them. Returns 0 after an error, otherwise the result of the send.
int VKUser::ProcessPostPhotoToServerJSON(const std::string& response) {
    vonder_log("VKUser::ProcessPostPhotoToServerJSON(response of %d bytes)\n",
               static_cast<int>(response.size()));
    SNSRequestState* request = Glue().ActiveRequest();
    // Returning 0 from the lambda lets each check below set the error and leave in one statement.
    const auto fail = [request](const char* text) {
        SetRequestError(request, text);
        return 0;
    };
    Json::Value root;
    if (VKReadAnswer(response, root) != VKRead::kParsed)
        return fail("VKUser::ProcessPostPhotoToServerJSON : Error parsing JSON");
    const Json::Value* server = IntegerMember(root, "server");
    if (server == nullptr) return fail("VKUser::ProcessPostPhotoToServerJSON : Error No \"server\" param");
    const Json::Value* photo = StringMember(root, "photo");
    if (photo == nullptr) return fail("VKUser::ProcessPostPhotoToServerJSON : Error No \"photo\" param");
    const Json::Value* hash = StringMember(root, "hash");
    if (hash == nullptr) return fail("VKUser::ProcessPostPhotoToServerJSON : Error No \"hash\" param");
    // Nothing can be saved from an empty value: the request ends here rather than wait for ever.
    if (photo->asString().empty() || hash->asString().empty())
        return fail("VKUser::ProcessPostPhotoToServerJSON : Error empty \"photo\" or \"hash\" param");
    // The pointers stay valid for the whole call: the temporary server text lives until the end of
    // the statement, and the photo and hash texts belong to `root`.
    return SendSaveWallPhoto(std::to_string(server->asLargestInt()).c_str(), photo->asCString(),
                             hash->asCString());
}

// A null or empty argument returns 0 without touching the active request, so a caller that wants
// the request ended must do that itself. The user id comes from m_uploadUserId, stored when the
// chain began.
int VKUser::SendSaveWallPhoto(const char* server, const char* photo, const char* hash) {
    if (server == nullptr || photo == nullptr || hash == nullptr || *server == '\0' || *photo == '\0' ||
        *hash == '\0') {
        vonder_log("VKUser::SendSaveWallPhoto \n");
        return 0;
    }
    vonder_log("VKUser::SendSaveWallPhoto server = %s, photo of %d bytes \n", server,
               static_cast<int>(std::strlen(photo)));
    return SendRequest(FUNCTION_VK_SAVE_WALL_PHOTO, this, Glue().ApiUrl() + "/method/photos.saveWallPhoto",
                       "server=" + VKEncoded(server) + "&photo=" + VKEncoded(photo) +
                           "&hash=" + VKEncoded(hash) + "&uid=" + VKEncoded(m_uploadUserId) +
                           "&access_token=" + VKEncoded(Glue().AccessToken()));
}

// Last step of the upload chain: the id of the first saved photo becomes the request's string
// result. The id must be a JSON string; a number is reported as missing.
void VKUser::ProcessSaveWallPhotoJSON(const std::string& response) {
    vonder_log("VKUser::ProcessSaveWallPhotoJSON(response of %d bytes)\n", static_cast<int>(response.size()));
    SNSRequestState* request = Glue().ActiveRequest();
    Json::Value root;
    // Unparsable text, an "error" answer and a "response" that is no array all end as null here
    // and share one message.
    const Json::Value* photos =
        VKReadAnswer(response, root) == VKRead::kParsed ? VKResponseArray(root) : nullptr;
    if (photos == nullptr)
        return SetRequestError(request, "VKUser::ProcessSaveWallPhotoJSON : Error parsing JSON");
    // The emptiness test must come first, since element 0 exists only in an array that is not
    // empty.
    if (photos->empty() || !(*photos)[0].isObject())
        return SetRequestError(
            request, "VKUser::ProcessSaveWallPhotoJSON : Error array member does not contain an object");
    const Json::Value* id = StringMember((*photos)[0], "id");
    if (id == nullptr)
        return SetRequestError(request,
                               "VKUser::ProcessSaveWallPhotoJSON : Error No \"id\" param inside array");
    // Without an active VK request there is nowhere to put the id, so it is dropped.
    if (request == nullptr) return;
    request->m_responseType = SNS_RESPONSE_STRING;
    request->m_resultString = id->asString();
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

void VKUser::OnUpdateResponse(int functionId, std::string& response, bool success) {
    // Answers hold users' names: their size only.
    vonder_log("VKUser::OnUpdateResponse() response of %d bytes, isSuccess = %d\n",
               static_cast<int>(response.size()), success ? 1 : 0);
    VKWebComponent::OnUpdateResponse(functionId, response, success);
}

// Chooses the parser by the function id given at the send. The parsers write their outcome into
// the active request, not into this return value, which is 1 for any id.
int VKUser::OnUpdateSuccess(int functionId, std::string& response) {
    vonder_log("VKUser::OnUpdateSuccess() response of %d bytes\n", static_cast<int>(response.size()));
    switch (functionId) {
        case FUNCTION_VK_GET_NAME:
            ProcessNameFromJSON(response);
            break;
        case FUNCTION_VK_GET_AVATAR:
            ProcessAvatarUrlFromJSON(response);
            break;
        case FUNCTION_VK_GET_USER_NAMES:
            ProcessUserNamesFromJSON(response);
            break;
        case FUNCTION_VK_GET_USER_DATA:
            ProcessUserDataFromJSON(response);
            break;
        case FUNCTION_VK_GET_WALL_UPLOAD_SERVER:
            // The order of the two calls matters: the upload needs the address that the first one
            // stores, and && skips it when there is none. The error is set only when the upload
            // gave no answer, as a failed first call has already reported its own.
            if (ProcessUploadServerFromJSON(response) == 1 && DownloadImageAndUploadToServer() == 0)
                SetRequestError(Glue().ActiveRequest(),
                                "VKUser::ProcessAvatarUrlFromJSON : Error parsing JSON");
            break;
        case FUNCTION_VK_SAVE_WALL_PHOTO:
            ProcessSaveWallPhotoJSON(response);
            break;
        default:
            break;
    }
    Glue().OnRequestSuccess(functionId, nullptr, 0);
    return 1;
}

int VKUser::OnUpdateFailure(int functionId, std::string& response) {
    vonder_log("VKUser::OnUpdateFailure() response of %d bytes\n", static_cast<int>(response.size()));
    VKWebComponent::OnUpdateFailure(functionId, response);
    return 0;
}

// Reads one profile and stores the first and last name as one text. An empty array is no error:
// the request succeeds with an empty name.
void VKUser::ProcessNameFromJSON(const std::string& response) {
    ClientSNSInterface* client = Glue().Client();
    // An answer may arrive when another request, or none, is active. The check keeps it from
    // writing into a request of a different type, and the state pointer is fetched and used only
    // after it passes.
    if (client == nullptr || !client->isCurrentActiveRequest(CLIENT_SNS_VK, SNS_REQUEST_TYPE_NAME)) return;
    SNSRequestState* request = client->getCurrentActiveRequestState();
    vonder_log("VKUser::ProcessNameFromJSON(response of %d bytes)\n", static_cast<int>(response.size()));
    Json::Value root;
    switch (VKReadAnswer(response, root)) {
        case VKRead::kError:
            vonder_log("VKUser::ProcessNameFromJSON -> Error in response\n");
            return SetRequestError(request, "VKUser::ProcessAvatarUrlFromJSON : Error parsing JSON");
        case VKRead::kUnparsable:
            return SetRequestError(request, "VKUser::ProcessNameFromJSON : Error parsing JSON");
        case VKRead::kParsed:
            break;
    }
    request->m_responseType = SNS_RESPONSE_STRING;
    request->m_resultString.clear();
    const Json::Value* profiles = VKResponseArray(root);
    if (profiles == nullptr)
        return SetRequestError(request, "VKUser::ProcessNameFromJSON -> Error parsing JSON");
    if (!profiles->empty()) {
        const Json::Value& first = (*profiles)[0];
        if (const Json::Value* name = StringMember(first, "first_name"))
            request->m_resultString = name->asString();
        // The space is added whether or not both names are there: "Ann" and "Lee" give "Ann Lee",
        // and "Ann" alone gives "Ann " with the space at the end.
        request->m_resultString += " ";
        if (const Json::Value* name = StringMember(first, "last_name"))
            request->m_resultString += name->asString();
    }
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

// Takes the picture of the first profile only, checks that its size is the one asked for, and
// downloads the bytes into the request before marking it successful.
void VKUser::ProcessAvatarUrlFromJSON(const std::string& response) {
    ClientSNSInterface* client = Glue().Client();
    if (client == nullptr || !client->isCurrentActiveRequest(CLIENT_SNS_VK, SNS_REQUEST_TYPE_AVATAR)) return;
    SNSRequestState* request = client->getCurrentActiveRequestState();
    vonder_log("VKUser::ProcessAvatarUrlFromJSON(response of %d bytes)\n", static_cast<int>(response.size()));
    Json::Value root;
    if (VKReadAnswer(response, root) != VKRead::kParsed)
        return SetRequestError(request, "VKUser::ProcessAvatarUrlFromJSON : Error parsing JSON");
    const Json::Value* profiles = VKResponseArray(root);
    if (profiles == nullptr)
        return SetRequestError(request, "VKUser::ProcessAvatarUrlFromJSON -> Error parsing JSON");
    if (profiles->empty())
        return SetRequestError(
            request, "VKUser::ProcessAvatarUrlFromJSON : Error parsing JSON json_root['response'].size()<=0");
    int which = 0;
    const Json::Value* photo = FirstPhoto((*profiles)[0], which);
    // Gives the avatar size for each index of kPhotoFields.
    static constexpr int kSizeOf[] = {SNS_AVATAR_SMALL, SNS_AVATAR_MEDIUM, SNS_AVATAR_LARGE};
    static constexpr const char* kWrongSize[] = {
        "VKUser::ProcessAvatarUrlFromJSON -> ELSE currentSnsRequest->m_intData == SNS_AVATAR_SMALL \n "
        "requested "
        "different size of photo",
        "VKUser::ProcessAvatarUrlFromJSON -> ELSE currentSnsRequest->m_intData == SNS_AVATAR_MEDIUM \n "
        "requested "
        "different size of photo",
        "VKUser::ProcessAvatarUrlFromJSON -> currentSnsRequest->m_intData == SNS_AVATAR_LARGE \n requested "
        "different size of photo",
    };
    // This must come before the size check: with no photo, `which` is 3 and would read past the
    // end of both arrays.
    if (photo == nullptr)
        return SetRequestError(request,
                               "VKUser::ProcessAvatarUrlFromJSON -> ELSE currentSnsRequest->m_intData == "
                               "SNS_AVATAR_LARGE");
    // m_resultInt is read as the wanted size. A request for SNS_AVATAR_MEDIUM passes when the
    // answer's first photo field is "photo_medium" (index 1); had the answer also held "photo",
    // the index would be 0 and the request would fail.
    if (request->m_resultInt != kSizeOf[which]) return SetRequestError(request, kWrongSize[which]);
    // A picture that cannot be had leaves the bytes empty; the request still succeeds.
    Glue().Download(request->m_resultData, photo->asString());
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

// Collects one name per profile, keyed by the uid as text. A failed parse leaves m_userNames as it
// was; once the JSON is read, the old names are cleared before the array is checked.
void VKUser::ProcessUserNamesFromJSON(const std::string& response) {
    ClientSNSInterface* client = Glue().Client();
    if (client == nullptr || !client->isCurrentActiveRequest(CLIENT_SNS_VK, SNS_REQUEST_TYPE_USER_NAMES))
        return;
    SNSRequestState* request = client->getCurrentActiveRequestState();
    vonder_log("VKUser::ProcessUserNamesFromJSON(response of %d bytes)\n", static_cast<int>(response.size()));
    static constexpr const char* kError = "VKUser::ProcessUserNamesFromJSON : Error parsing JSON";
    Json::Value root;
    if (VKReadAnswer(response, root) != VKRead::kParsed) return SetRequestError(request, kError);
    request->m_userNames.clear();
    const Json::Value* profiles = VKResponseArray(root);
    if (profiles == nullptr) return SetRequestError(request, kError);
    for (const Json::Value& profile : *profiles) {
        const Json::Value* uid = IntegerMember(profile, "uid");
        if (uid == nullptr) {
            vonder_log("VKUser::ProcessUserNamesFromJSON -> Error parsing JSON no \"uid\" member\n");
            // One profile without a usable uid is passed over and the others are kept; the request
            // still succeeds, even if none is left.
            continue;
        }
        std::string name;
        if (const Json::Value* first = StringMember(profile, "first_name")) {
            name = first->asString();
        } else {
            vonder_log("VKUser::ProcessUserNamesFromJSON -> no \"first_name\" member\n");
        }
        if (const Json::Value* last = StringMember(profile, "last_name")) {
            // The space comes with the last name, so a first name alone stays "Ann" with nothing
            // after it. A profile with neither name is still stored, with an empty text.
            name += " " + last->asString();
        } else {
            vonder_log("VKUser::ProcessUserNamesFromJSON -> no \"last_name\" member\n");
        }
        request->m_userNames.emplace(std::to_string(uid->asLargestInt()), name);
    }
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

// Turns each profile into a record through VKProfileToUserData, using the picture choice
// SendGetData left in m_downloadAvatar. With pictures on, they are fetched one after another
// inside the loop, so the success state is set only after the last one.
void VKUser::ProcessUserDataFromJSON(const std::string& response) {
    ClientSNSInterface* client = Glue().Client();
    if (client == nullptr || !client->isCurrentActiveRequest(CLIENT_SNS_VK, SNS_REQUEST_TYPE_USER_DATA))
        return;
    SNSRequestState* request = client->getCurrentActiveRequestState();
    vonder_log("VKUser::ProcessUserDataFromJSON(response of %d bytes)\n", static_cast<int>(response.size()));
    Json::Value root;
    if (VKReadAnswer(response, root) != VKRead::kParsed)
        return SetRequestError(request, "VKUser::ProcessUserDataFromJSON : Error parsing JSON");
    request->m_resultList.clear();
    request->m_responseType = SNS_RESPONSE_USER_DATA;
    const Json::Value* profiles = VKResponseArray(root);
    if (profiles == nullptr)
        return SetRequestError(request, "VKUser::ProcessNameFromJSON -> Error parsing JSON");
    for (const Json::Value& profile : *profiles) {
        std::string id;
        SNSUserData record;
        // False means the profile had no integer uid and so no key to store it under; it is left
        // out and the loop goes on.
        if (VKProfileToUserData(profile, m_downloadAvatar, Glue(), kVKUserProfileLogs, id, record))
            request->m_userData.emplace(id, std::move(record));
    }
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

}  // namespace sociallib
