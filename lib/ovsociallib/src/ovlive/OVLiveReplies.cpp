// The community client's reply handling: what each successful reply puts
// into the active social request, and the requests that take two or three
// replies (the user data: 81, 70, then 101 with a picture; the own avatar:
// 70, then 101).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/ovlive/OVLiveOVSocialLib.h"
#include "lib/ovsociallib/src/ovlive/OVWTLeaderboard.h"
#include "lib/ovsociallib/src/ovlive/OVWTLogin.h"
#include "lib/ovsociallib/src/ovlive/OVWTMessage.h"
#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"
#include "lib/ovsociallib/src/ovlive/OVWTUser.h"
#include "lib/ovsociallib/src/ovlive/OVWTUserFriend.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "webtools/Codecs.h"
#include "webtools/Log.h"

namespace sociallib {

namespace {

// Both texts end up in a failed request: the first when a friend list arrives for a request type
// that has no use for it, the second when avatar data cannot be decoded.
constexpr const char* kUnknownRequestText = "OVLive error: request unknown\n";
constexpr const char* kNotBase64Text = "OVLiveOVSocialLib:ERROR: The avatar data is not Base64.";

// The line each named reply prints as it is handled; null for the others.
const char* SuccessLine(int functionId) {
    switch (functionId) {
        case 0:
            return "FUNCTION_UPLOAD_SCORE success";
        case 1:
            return "OV_FUNCTION_GET_WEBCONFIG success";
        case 11:
            return "OV_FUNCTION_REGISTER success";
        case 12:
            return "FUNCTION_GET_RANKINGS success";
        case 13:
            return "FUNCTION_GET_RANKINGS_AROUND_PLAYER success";
        case 15:
            return "OV_FUNCTION_LOGIN success";
        case 17:
            return "OV_FUNCTION_LOGOUT success";
        case 53:
            return "FUNCTION_GET_COUNTRY success";
        case 70:
            return "FUNCTION_GET_USER_AVATAR SUCCESS";
        case 77:
            return "FUNCTION_SEND_MESSAGE success";
        case 81:
            return "FUNCTION_GET_USER_INFO success";
        case 83:
            return "FUNCTION_APPLE_PUSH_NOTIFICATION_SERVER success";
        case 85:
            return "FUNCTION_AWARD_TROPHY success";
        case 97:
            return "FUNCTION SET USER STATE SUCCESS";
        case 101:
            return "FUNCTION_DOWNLOAD_USER_AVATAR SUCCESS";
        case 110:
            return "FUNCTION_UPLOAD_SCORE_NEW success";
        case 111:
            return "FUNCTION_GET_RANKINGS_NEW success";
        case 128:
            return "FUNCTION_POST_ON_MY_WALL success";
        default:
            return nullptr;
    }
}

// Building a std::string from a null pointer is undefined behaviour, so readers that may answer
// null go through here and come out as empty text.
std::string Or(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

// The first text of the request's string-list parameter.
std::string UserIdOf(SNSRequestState& request) {
    // Count, type and value are asked for in that order, and the short-circuit keeps the type from
    // being read when the request has no parameter. Another parameter type, or an empty list,
    // gives the empty id.
    if (request.getParamCount() < 1 || request.getParamType() != SNS_PARAM_STRING_LIST) return {};
    const std::vector<std::string> ids = request.getStringArrayParam();
    return ids.empty() ? std::string() : ids.front();
}

// The avatar data after its first character, decoded; false when that text
// holds a character outside the Base64 alphabet (the "=" fill at its end aside).
bool DecodeAvatar(const char* data, std::vector<std::uint8_t>& bytes) {
    // Emptied first, so a refused text leaves no bytes behind for the caller.
    bytes.clear();
    // The test for an empty text keeps data + 1 from pointing past the terminator. For "xQUI=" the
    // text becomes "QUI=".
    const std::string text = data[0] == '\0' ? std::string() : std::string(data + 1);
    std::size_t end = text.size();
    while (end > 0 && text.size() - end < 2 && text[end - 1] == '=') --end;
    // Only the part before end is checked: 3 characters of "QUI=", 2 of "QQ==". At most two "="
    // are taken off, so a third one, or one further in, is still inside the checked part and is
    // refused, as are spaces and line breaks. An empty text passes.
    for (std::size_t i = 0; i < end; ++i) {
        const char c = text[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              c == '+' || c == '/';
        if (!alphabet) return false;
    }
    bytes = ovwebtools::Base64DecodeBytes(text, 0);
    return true;
}

// Builds the fields that OnAvatarRecord and OnAvatarData store. The id comes from the request, not
// from the reply, and serves as the name too. Id, name, gender, reputation and totalTrophy are
// always set; what goes through optional is left out when null or empty, so a reader must allow
// for a missing key.
SNSUserData::Fields UserRecord(const OVWTUser& user, const std::string& id) {
    SNSUserData::Fields fields;
    const auto optional = [&fields](const char* key, const char* value) {
        if (value != nullptr && value[0] != '\0') fields[key] = value;
    };
    fields["id"] = id;
    fields["name"] = id;
    fields["gender"] = user.isFemale() ? "f" : "m";
    optional("username", user.getUserName());
    optional("email", user.getEmail());
    optional("country", user.getCountry());
    optional("imageChangeTimeStr", user.getImageChangeTime());
    char number[64];
    // "%f" writes six decimals, so 4.5 is stored as "4.500000". snprintf cuts a longer number off
    // at the end of the buffer instead of writing past it.
    std::snprintf(number, sizeof number, "%f", user.getReputation());
    fields["reputation"] = number;
    optional("first_name", user.getFirstName());
    optional("last_name", user.getLastName());
    optional("birthday", user.getBirthday());
    std::snprintf(number, sizeof number, "%d", static_cast<int>(user.getTotalTrophy()));
    fields["totalTrophy"] = number;
    optional("picture", user.getNamedPictureUrl());
    return fields;
}

// Unlike UserRecord, this stores a key even when its value is missing: a null from the friend
// component becomes empty text. A reader finds the same keys for each friend.
SNSUserData::Fields FriendRecord(const OVWTUserFriend& friends, int i) {
    // Room for any 32-bit number in base 10: the longest, -2147483648, takes 11 characters and the
    // terminator one more.
    char state[16];
    vonder_itoa(friends.getFriendState(i), state, 10);
    return {{"state", state},
            {"userNumber", Or(friends.getUserNumber(i))},
            {"currentGame", Or(friends.getCurrentGame(i))},
            {"country", Or(friends.getFriendCountry(i))},
            {"name", Or(friends.getFriendName(i))},
            {"language", Or(friends.getFriendLanguage(i))},
            {"imageChangeTimeStr", Or(friends.getFriendImageChangeTime(i))},
            {"picture", Or(friends.getFriendPicture(i))}};
}

}  // namespace

// A component calls this after it has stored its reply, as OVWTLeaderboard::OnUpdateSuccess does,
// so the handlers read the results from the components and the text argument stays unused.
void OVLiveOVSocialLib::OnRequestSuccess(int functionId, const std::string&) {
    // Done before the dispatch, so nothing that a handler's follow-up request sets up is cleared
    // again afterwards.
    ClearAvatarDeadline();
    // A keep-alive reply leaves the error, the last function id and the active request alone, so
    // one that arrives in the middle of another request does not disturb it.
    if (functionId != OVWTLogin::kKeepAlive) {
        m_errorID = 0;
        m_lastFunctionId = functionId;
        if (const char* line = SuccessLine(functionId))
            ovwebtools::Log(ovwebtools::kLogInfo, "   ---> %s", line);
        // Cases with nothing to copy call Finish with the request type they answer. Cases whose
        // data must first reach the request go to a handler, which sets the request's state
        // itself.
        switch (functionId) {
            case OVWTServerConfig::kFunctionId:
                // The flag and the network's state are set before Finish, so both are in place by
                // the time the init request is marked as done.
                m_configured = true;
                m_environment.sns.setSNSInitialized(CLIENT_SNS_OVLIVE);
                Finish(SNS_REQUEST_TYPE_INIT);
                break;
            case OVWTLogin::kLogin:
                OnLogin();
                break;
            case OVWTLogin::kLogout:
                Finish(SNS_REQUEST_TYPE_LOGOUT);
                break;
            case OVWTUser::kRetrievePassword:
                Finish(SNS_REQUEST_TYPE_RETREIVE_PASSWORD);
                break;
            case OVWTUser::kGetCountry:
                OnCountry();
                break;
            case OVWTUserFriend::kAddFriend:
                Finish(SNS_REQUEST_TYPE_ADD_FRIEND);
                break;
            case OVWTUserFriend::kGetUserFriends:
                OnFriendList();
                break;
            case OVWTUser::kGetUserAvatar:
                OnAvatarRecord();
                break;
            case OVWTMessage::kSendMessage:
                // One message function serves two request types, so the active request decides
                // which is finished: a pending send-message-to if there is one, otherwise a game
                // request.
                Finish(IsActive(SNS_REQUEST_TYPE_SEND_MESSAGE_TO) ? SNS_REQUEST_TYPE_SEND_MESSAGE_TO
                                                                  : SNS_REQUEST_TYPE_GAME_REQUEST);
                break;
            case OVWTUser::kGetUserInfo:
                OnUserInfo();
                break;
            case OVWTUser::kAwardTrophy:
                Finish(SNS_REQUEST_TYPE_GOT_ACHIEVEMENT);
                break;
            case OVWTUser::kDownloadUserAvatar:
                OnAvatarData();
                break;
            case OVWTLeaderboard::kUploadScoreNew:
                Finish(SNS_REQUEST_TYPE_POST_LEADERBOARD_SCORE);
                break;
            case OVWTLeaderboard::kGetRankingsNew:
                OnLeaderboardRows();
                break;
            case OVWTUser::kPostOnMyWall:
                Finish(SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG);
                break;
            default:
                // 0, 11, 12, 13, 83, 97: the line only; the news and the rest: nothing.
                break;
        }
    }
    vonder_log("OVLiveOVSocialLib::OnRequestSuccess-- func_id: %d\n", functionId);
}

// Copies the name from the login component into the client's own buffer and passes it on to the
// friend, user and message components, whose requests need it. A reply that finds no login request
// active changes nothing here.
void OVLiveOVSocialLib::OnLogin() {
    if (!IsActive(SNS_REQUEST_TYPE_LOGIN)) return;
    if (m_cLogin == nullptr) return Active()->fail("m_cLogin in null");
    const std::string& name = m_cLogin->GetUserName();
    // std::string::copy writes no terminator. Clearing the whole buffer and copying at most its
    // size less one leaves a zero at the end whatever the length of the name; a longer name is
    // cut.
    std::memset(m_loggedInUserName, 0, sizeof m_loggedInUserName);
    name.copy(m_loggedInUserName, sizeof m_loggedInUserName - 1);
    // The components are given the buffer rather than the login's own text, so they hold the same
    // name as the client even when it was cut.
    Ensure(m_cUserFriend).SetUserName(m_loggedInUserName);
    Ensure(m_cUser).SetUserName(m_loggedInUserName);
    OVWTMessage& message = Ensure(m_cMessage);
    message.SetUserName(m_loggedInUserName);
    message.SetGameId(m_cLogin->GetGameId());
    // Set last, so whoever acts on the success finds the components already holding the name.
    Active()->m_state = SNS_REQUEST_STATE_SUCCESS;
}

void OVLiveOVSocialLib::OnCountry() {
    if (!IsActive(SNS_REQUEST_TYPE_GET_COUNTRY)) return;
    SNSRequestState& request = *Active();
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
    // The result is filed under the request's first parameter, the same text
    // OVLiveSNSWrapper::getCountry reads as the user. Without a text parameter the key stays
    // empty.
    std::string key;
    if (request.getParamCount() >= 1 && request.getParamType() == SNS_PARAM_STRING)
        key = request.getStringParam();
    request.m_userNames.emplace(key, m_cUser == nullptr ? std::string() : Or(m_cUser->getCountry()));
}

// Fills two places from one reply: the client's m_friendList, with the records as they came, and
// the active request, with those the filter keeps.
void OVLiveOVSocialLib::OnFriendList() {
    SNSRequestState* request = Active();
    if (request == nullptr) return;
    if (m_cUserFriend == nullptr) return request->fail("m_cUserFriend in null");
    const OVWTUserFriend& friends = *m_cUserFriend;
    const int n = friends.getFriendCount();
    // The list is sized for n names, filled in reply order and then packed. The filter plays no
    // part here.
    m_friendList.Reset(n);
    for (int i = 0; i < n; ++i) m_friendList.SetFriendName(friends.getFriendName(i));
    m_friendList.PackFriendList();

    // Filter 0: the friends whose flag is set; 1: those whose flag is not; else all.
    const int filter = request->m_resultInt;
    // The filter was left in m_resultInt by OVLiveSNSWrapper::getFriends when the request was
    // sent. A friend whose flag is 1 is kept by filters 0 and 2 and dropped by 1; one whose flag
    // is 0 is kept by 1 and 2. The null test comes first because the names kept here are turned
    // into strings below.
    const auto kept = [&](int i) {
        if (friends.getFriendName(i) == nullptr) return false;  // an empty record is no friend
        if (filter == 0) return friends.isFlagSet(i) == 1;
        if (filter == 1) return friends.isFlagSet(i) == 0;
        return true;
    };
    if (IsActive(SNS_REQUEST_TYPE_FRIENDS_DATA)) {
        request->m_userData.clear();
        for (int i = 0; i < n; ++i)
            if (kept(i))
                request->m_userData.emplace(friends.getFriendName(i), SNSUserData(FriendRecord(friends, i)));
        request->m_state = SNS_REQUEST_STATE_SUCCESS;
    } else if (IsActive(SNS_REQUEST_TYPE_FRIENDS)) {
        request->m_resultList.clear();
        for (int i = 0; i < n; ++i)
            if (kept(i)) request->m_resultList.emplace_back(friends.getFriendName(i));
        // Sorted by character code, not by alphabet: "Zoe" comes before "adam".
        std::sort(request->m_resultList.begin(), request->m_resultList.end());
        request->m_state = SNS_REQUEST_STATE_SUCCESS;
    } else {
        // Only the two friend request types can take this reply; any other active request is
        // failed.
        request->fail(kUnknownRequestText);
        request->m_resultInt = m_errorID;
    }
}

// First step of the user data request. It drops old results and asks for the avatar record of the
// same user, but leaves the request's state alone: the request stays open until OnAvatarRecord or
// OnAvatarData finishes it.
void OVLiveOVSocialLib::OnUserInfo() {
    if (!IsActive(SNS_REQUEST_TYPE_USER_DATA)) return;
    SNSRequestState& request = *Active();
    request.m_userData.clear();
    requestUserAvatar(UserIdOf(request));
}

void OVLiveOVSocialLib::OnAvatarRecord() {
    SNSRequestState* request = Active();
    if (request == nullptr) return;
    OVWTUser& user = Ensure(m_cUser);
    // For a user data request, m_flag says that the picture is wanted. Without it the record is
    // enough and the request ends here; with it, or for the own avatar, the picture must still be
    // fetched.
    if (IsActive(SNS_REQUEST_TYPE_USER_DATA) && !request->m_flag) {
        const std::string id = UserIdOf(*request);
        request->m_userData.emplace(id, SNSUserData(UserRecord(user, id)));
        request->m_state = SNS_REQUEST_STATE_SUCCESS;
        return;
    }
    // The request stays open across this second call; its reply arrives in OnAvatarData.
    user.sendGetUserAvatar(user.getNamedAvatarId());
}

void OVLiveOVSocialLib::OnAvatarData() {
    SNSRequestState* request = Active();
    if (request == nullptr) return;
    const OVWTUser& user = Ensure(m_cUser);
    const bool avatar = IsActive(SNS_REQUEST_TYPE_AVATAR);
    if (!avatar && !IsActive(SNS_REQUEST_TYPE_USER_DATA)) return;
    // Garbage is no picture: the request fails rather than carry it.
    const char* data = user.getAvatarData();
    // Missing data is not an error: the request still succeeds, with an empty stream for the own
    // avatar or a record without a picture for user data.
    const bool withPicture = data != nullptr && (avatar || request->m_flag);
    std::vector<std::uint8_t> bytes;
    // withPicture is tested first, so DecodeAvatar never gets a null pointer. On failure the
    // method returns before the request's results are touched.
    if (withPicture && !DecodeAvatar(data, bytes)) return request->fail(kNotBase64Text);
    CDynamicMemoryStream picture;
    if (!bytes.empty()) picture.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (avatar) {
        request->m_resultData = picture;
    } else {
        request->m_userData.clear();
        const std::string id = UserIdOf(*request);
        const SNSUserData::Fields record = UserRecord(user, id);
        // The choice follows withPicture, not the number of bytes: data of a single character
        // decodes to nothing, and the record then carries an empty picture.
        request->m_userData.emplace(id, withPicture ? SNSUserData(record, picture) : SNSUserData(record));
    }
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

// Copies the rows kept by the leaderboard component into the request. The texts are copied into
// strings, so the request does not depend on the component's list, which the next reply replaces.
void OVLiveOVSocialLib::OnLeaderboardRows() {
    SNSRequestState* request = Active();
    if (request == nullptr) return;
    if (m_cLeaderboard == nullptr) return request->fail("m_cLeaderboard in null");
    if (!IsActive(SNS_REQUEST_TYPE_GET_LEADERBOARD_ROWS)) return;
    request->m_leaderboardRows.clear();
    const OVWTLeaderboard& board = *m_cLeaderboard;
    // getRowCount answers -1 while no list is kept, so the loop does not run and the request
    // succeeds with no rows.
    for (int i = 0; i < board.getRowCount(); ++i) {
        SNSLeaderboardRowData row;
        row.m_userId = Or(board.getRowName(i));
        row.m_userName = row.m_userId;
        row.m_score = board.getRowScore(i);
        // The loop stays inside the list, so the fallback of -1 from getRowRank never reaches this
        // conversion to unsigned.
        row.m_rank = static_cast<std::uint32_t>(board.getRowRank(i));
        // getRowExtra answers null when the list came without the extra column; Or makes that
        // empty text.
        row.m_text5 = Or(board.getRowExtra(i));
        request->m_leaderboardRows.push_back(std::move(row));
    }
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

}  // namespace sociallib
