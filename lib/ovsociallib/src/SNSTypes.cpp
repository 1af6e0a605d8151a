/*
 * Turns the numeric network, request type and device codes into fixed texts, the code being the
 * index into a table. The two display functions return references to strings that last until the
 * program ends, and SNSWrapperBase builds its failure texts from them; the two name functions
 * return C string literals. A code outside its table gives an empty text, so callers need no range
 * check, but some codes inside the tables have an empty text too. The order of the entries is the
 * contract: a code inserted in the middle needs an entry at the same place in every table it
 * indexes.
 */
#include "lib/ovsociallib/src/SNSTypes.h"

#include <array>

namespace sociallib {

namespace {

// Gives the functions that return a reference something lasting to refer to for an out-of-range
// code; a plain "" there would leave the reference on a destroyed temporary.
const std::string kEmpty;

}  // namespace

const std::string& NetworkDisplayName(int network) {
    // Built once, on the first call. More texts than kNetworkCount do not compile, while fewer
    // compile quietly and leave empty strings at the end.
    static const std::array<std::string, kNetworkCount> names = {"",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "CLIENT_SNS_FACEBOOK",
                                                                 "CLIENT_SNS_GAME_CENTER",
                                                                 "CLIENT_SNS_OVLIVE",
                                                                 "CLIENT_SNS_TWITTER",
                                                                 "",
                                                                 "",
                                                                 "CLIENT_SNS_SINA_WEIBO",
                                                                 "CLIENT_SNS_RENREN",
                                                                 "CLIENT_SNS_VK",
                                                                 "CLIENT_SNS_GAME_API",
                                                                 "CLIENT_SNS_XBOXLIVE",
                                                                 "CLIENT_SNS_KAKAO"};
    // Both bounds are tested before the cast, since -1 cast to size_t would be a huge index. So 7
    // gives "CLIENT_SNS_TWITTER", 8 gives the empty text of its own entry and -1 gives kEmpty.
    return network >= 0 && network < kNetworkCount ? names[static_cast<std::size_t>(network)] : kEmpty;
}

const std::string& RequestTypeDisplayText(int type) {
    // The position is the code: 0 is the text for an empty queue, 13 is
    // SNS_REQUEST_TYPE_ADD_FRIEND. The blank entry at 50 holds its place; without it each later
    // text would move down by one and name the wrong request.
    static const std::array<std::string, kRequestTypeCount> texts = {
        "Request Queue Empty",
        "SNS_REQUEST_TYPE_ERROR",
        "SNS_REQUEST_TYPE_UID",
        "SNS_REQUEST_TYPE_FRIENDS",
        "SNS_REQUEST_TYPE_FRIENDS_NOT_PLAYING",
        "SNS REQUEST TYPE FRIENDS DATA",
        "SNS_REQUEST_TYPE_FRIENDS_NOT_PLAYING_DATA",
        "SNS_REQUEST_TYPE_USER_DATA",
        "SNS_REQUEST_TYPE_USER_NAMES",
        "SNS_REQUEST_TYPE_NAME",
        "SNS_REQUEST_TYPE_AVATAR",
        "SNS_REQUEST_TYPE_USER_AVATAR",
        "SNS_REQUEST_TYPE_APP_ID",
        "SNS_REQUEST_TYPE_ADD_FRIEND",
        "SNS_REQUEST_TYPE_LIKE",
        "SNS_REQUEST_TYPE_LIKE_OBJECT",
        "SNS_REQUEST_TYPE_POST_TO_WALL",
        "SNS_REQUEST_TYPE_LOGIN",
        "SNS_REQUEST_TYPE_LOGOUT",
        "SNS_REQUEST_TYPE_HAS_PERMISSION",
        "SNS_REQUEST_TYPE_REQUEST_PERMISSIONS",
        "SNS_REQUEST_TYPE_RETREIVE_PASSWORD",
        "SNS_REQUEST_TYPE_INIT",
        "SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG",
        "SNS_REQUEST_TYPE_POST_PHOTO_TO_WALL_WITHOUT_DIALOG",
        "SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL",
        "SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL_WITHOUTDIALOG",
        "SNS_REQUEST_TYPE_POST_OPEN_GRAPH_ACTION",
        "SNS_REQUEST_TYPE_SEND_MESSAGE_TO",
        "SNS_REQUEST_TYPE_POST_REVIEW",
        "SNS_REQUEST_TYPE_ISSUE_ACHIEVEMENT_CHALLENGE",
        "SNS_REQUEST_TYPE_SELECT_ACHIEVEMENT_CHALLENGEABLE_PLAYERS",
        "SNS_REQUEST_TYPE_GOT_ACHIEVEMENT",
        "SNS_REQUEST_TYPE_ISSUE_LEADERBOARD_CHALLENGE",
        "SNS_REQUEST_TYPE_SELECT_LEADERBOARD_CHALLENGEABLE_PLAYERS",
        "SNS_REQUEST_TYPE_GET_LEADERBOARD_ROWS",
        "SNS_REQUEST_TYPE_POST_LEADERBOARD_SCORE",
        "SNS_REQUEST_TYPE_GET_USER_LEADERBOARD_RANK",
        "SNS_REQUEST_TYPE_GET_USER_LEADERBOARD_SCORE",
        "SNS_REQUEST_TYPE_GET_LEADERBOARDS",
        "SNS_REQUEST_TYPE_USER_SCORE",
        "SNS_REQUEST_TYPE_APP_SCORES",
        "SNS_REQUEST_TYPE_UPDATE_USER_SCORE",
        "SNS_REQUEST_TYPE_DELETE_USER_SCORE",
        "SNS_REQUEST_TYPE_GAME_REQUEST",
        "SNS_REQUEST_TYPE_GET_COUNTRY",
        "SNS_REQUEST_TYPE_APP",
        "SNS_REQUEST_TYPE_SHOW_ACHIVEMENTS",
        "SNS_REQUEST_TYPE_SHOW_LEADEARBOARD_BY_ID",
        "SNS_REQUEST_TYPE_INCREMENT_ACHIEVEMENT",
        "",
        "SNS_REQUEST_TYPE_RESET_ACHIEVEMENTS",
        "SNS_REQUEST_TYPE_RESET_ACHIEVEMENT",
        "SNS_REQUEST_TYPE_GET_USER_ACHIEVEMENTS",
        "SNS_REQUEST_TYPE_UPLOAD_PHOTO",
        "SNS_REQUEST_TYPE_GET_ALL_ACHIEVEMENTS",
        "SNS_REQUEST_TYPE_NUMBER_OF_MATCHES"};
    return type >= 0 && type < kRequestTypeCount ? texts[static_cast<std::size_t>(type)] : kEmpty;
}

const char* NetworkEntryName(int network) {
    // The elements are plain pointers, so a table shorter than kNetworkCount would end in null
    // pointers, not in empty texts. Entries 2, 3, 8 and 9 have a name here although their display
    // text is empty.
    static const char* const names[kNetworkCount] = {
        "",           "",       "Test",    "Ldap",           "Facebook",
        "GameCenter", "OVLive", "Twitter", "EmailPhonebook", "NumberPhonebook",
        "SinaWeibo",  "Renren", "VK",      "GameAPI",        "XboxLIVE",
        "Kakao"};
    return network >= 0 && network < kNetworkCount ? names[network] : "";
}

const char* DeviceSectionName(int device) {
    static const char* const names[kDeviceCount] = {"Win32", "iPhone", "Android", "WindowsPhone8",
                                                    "Windows8"};
    // Codes 0 to 4 have a name, so 2 gives "Android"; a negative code or one from kDeviceCount on
    // gives "" and not null.
    return device >= 0 && device < kDeviceCount ? names[device] : "";
}

}  // namespace sociallib
