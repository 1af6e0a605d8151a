/*
 * Writes the user requests as '|'-separated lines and reads the replies back into fields. Each
 * sending method puts Head() in front of its own fields and hands the line to the base class,
 * which carries it and later calls OnSuccessReply() or OnFailureReply(). A success payload goes
 * through Decode() first and only then to the stored-data target and the observer, so both find
 * the new values in place. Fields keep their last value until a reply that sets them arrives. The
 * user id has a lock because the main thread and the worker both use it.
 */
#include "lib/ovlive2/client/VonderUser.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lib/ovlive2/client/Utility.h"

namespace ovlive {
namespace {

// These limits count bytes and are applied by Cut().
constexpr size_t kText = 127;
constexpr size_t kShortText = 15;
constexpr size_t kAvatarText = 63;

// Field `n` (from 0) of `text` split at `sep`; empty when absent.
std::string_view FieldAt(std::string_view text, size_t n, char sep = '|') {
    // For "a|b|c" and n = 1, start moves to 2 and the field is "b". The result is a view into text
    // and is valid only as long as text is.
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t next = text.find(sep, start);
        if (next == std::string_view::npos) return std::string_view();
        start = next + 1;
    }
    // Without a further separator, npos minus start is still longer than what is left, so the last
    // field runs to the end.
    return text.substr(start, text.find(sep, start) - start);
}

std::string Cut(std::string_view text, size_t capacity) {
    return std::string(text.substr(0, capacity));
}

// The C library's text-to-integer rule, held to the int range.
int IntOf(std::string_view text) {
    // strtol needs a terminated string, which a view does not promise. Text without leading digits
    // gives 0.
    const std::string copy(text.substr(0, 64));
    const long value = std::strtol(copy.c_str(), nullptr, 10);
    // Where long has 64 bits, "3000000000" becomes 2147483647 here instead of wrapping in the
    // cast.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// A reference beginning with 's' carries its suffix after a '-', with every ':' as '@'.
std::string AvatarReference(std::string first, std::string_view suffix, size_t capacity) {
    // Other references come back unchanged. "s:12" with the suffix "a:b" becomes "s@12-a@b"; the
    // cut comes last, so the suffix is what gets shortened.
    if (first.empty() || first[0] != 's') return first;
    first += '-';
    first.append(suffix);
    std::replace(first.begin(), first.end(), ':', '@');
    return first.substr(0, capacity);
}

// Entries from field `first` on, `count` of them (absent fields give empty
// entries), each split at '^'; at most VonderUser::kListLimit are kept.
std::vector<UserListEntry> ListOf(std::string_view payload, size_t first, size_t count, bool avatars) {
    std::vector<UserListEntry> list;
    // Position of the next unread field, npos once the payload is used up. Walking on from it
    // reads the list in one pass, where FieldAt() would search from the front for each entry.
    size_t start = 0;
    for (size_t i = 0; i < first && start != std::string_view::npos; ++i) {
        const size_t next = payload.find('|', start);
        start = next == std::string_view::npos ? next : next + 1;
    }
    for (size_t i = 0; i < count && list.size() < VonderUser::kListLimit; ++i) {
        std::string_view field;
        if (start != std::string_view::npos && start <= payload.size()) {
            const size_t next = payload.find('|', start);
            field =
                payload.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
            start = next == std::string_view::npos ? next : next + 1;
        }
        // "s1^x^7" gives first "s1", second "x" and number 7; with avatars set, first becomes
        // "s1-x". A missing part gives an empty text or 0.
        UserListEntry entry;
        entry.second = Cut(FieldAt(field, 1, '^'), kText);
        entry.first = Cut(FieldAt(field, 0, '^'), kText);
        if (avatars) entry.first = AvatarReference(entry.first, entry.second, kText);
        entry.number = IntOf(FieldAt(field, 2, '^'));
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace

// The names are kept by reference and must outlive the object. The limit is the longest trophy
// list in characters, commas included.
VonderUser::VonderUser(const BuildNames& names, size_t trophyListLimit)
    : VonderWebComponent(names), m_names(names), m_trophyListLimit(trophyListLimit) {}

// Function 65 for game 7 and user "ab" starts "f|65|i|7|u|ab|". The function number has to stay
// the second field, because the base class reads it from there when it starts the request.
std::string VonderUser::Head(int function) const {
    return "f|" + std::to_string(function) + "|i|" + std::to_string(GetGameId()) + "|u|" + UserUid() + "|";
}

// The observer is called from within the sending method, before it returns 0; the other paths
// return 1 once the request has been handed on.
int VonderUser::Refuse(int function) {
    if (m_observer) m_observer->OnRequestFailure(function, kBadArguments);
    return 0;
}

int VonderUser::sendSetUserStoreData(const char* key, const char* data) {
    if (key == nullptr || data == nullptr) return Refuse(kSetUserStoreData);
    const std::string line = Head(kSetUserStoreData) + "k|" + key + "|d|" + data + "|";
    // Only the length is logged, not the data itself.
    Log("%s::sendSetUserStoreData before String2Blob -> buffer length= %d\n", m_names.user,
        static_cast<int>(line.size()));
    SendByPost(line);
    return 1;
}

int VonderUser::sendGetUserStoreData(const char* key, const char* user) {
    if (key == nullptr) return Refuse(kGetUserStoreData);
    // Without a user the line ends right after the key, and SendByGet() adds the closing '|'. With
    // one, the "un" field names whose data is wanted.
    std::string line = Head(kGetUserStoreData) + "k|" + key;
    if (user != nullptr) line += std::string("|un|") + user + "|";
    Log("%s::sendGetUserStoreData before String2Blob -> buffer = %s\n", m_names.user, line.c_str());
    SendByGet(line);
    return 1;
}

int VonderUser::sendUploadUserPhoto(const char* photo) {
    if (photo == nullptr) return Refuse(kUploadUserPhoto);
    // "s@12-a@b" is sent as "s@12". A reference without '-' is cut at 63 characters, and a photo
    // that does not begin with 's' goes out whole.
    std::string picture = photo;
    // An avatar reference goes without the suffix its reply joined to it.
    if (!picture.empty() && picture[0] == 's')
        picture = picture.substr(0, std::min<size_t>(picture.find('-'), 63));
    const std::string line = Head(kUploadUserPhoto) + "d|" + picture + "|";
    Log("%s::sendUploadUserPhoto before String2Blob -> buffer length = %d\n", m_names.user,
        static_cast<int>(line.size()));
    SendByPost(line);
    return 1;
}

int VonderUser::sendAwardTrophy(const int* trophies, int count) {
    if (trophies == nullptr || count <= 0) return Refuse(kAwardTrophy);
    std::string list;
    for (int i = 0; i < count; ++i) {
        // The comma belongs to the number, so it counts against the limit. With a limit of 255,
        // three-digit numbers take 3 characters and then 4 each, so 64 of them fit exactly. The
        // first that does not fit ends the list.
        const std::string number = std::string(i > 0 ? "," : "").append(std::to_string(trophies[i]));
        // The list holds whole numbers only: one that does not fit is left out.
        if (list.size() + number.size() > m_trophyListLimit) break;
        list += number;
    }
    const std::string line = Head(kAwardTrophy) + "t|" + list + "|";
    Log("%s::sendAwardTrophy before String2Blob -> buffer = %s\n", m_names.user, line.c_str());
    SendByGet(line);
    return 1;
}

void VonderUser::sendGetGameTrophyList(int page) {
    std::string line = Head(kGetGameTrophyList);
    // Page -1 stands for no page: the field is left out.
    if (page != -1) line += "p|" + std::to_string(page) + "|";
    SendByGet(line);
}

void VonderUser::SetUserId(const char* id) {
    SetUserIdText(id != nullptr ? id : "");
}

// Both writers come through here: SetUserId() from the main thread and Decode() when the user's
// information arrives.
void VonderUser::SetUserIdText(const std::string& id) {
    std::lock_guard<std::mutex> hold(m_userIdLock);
    m_userId = id;
}

int VonderUser::GetUserId() const {
    std::lock_guard<std::mutex> hold(m_userIdLock);
    // The id is stored as text and converted at each call; an empty one reads as 0.
    return IntOf(m_userId);
}

int VonderUser::OnSuccessReply(int function) {
    // The payload is what follows the result mark. This copy also keeps the text alive for the
    // observer, which gets a pointer into it.
    const std::string payload = Rest();
    Decode(function, payload);
    if (function == kGetUserStoreData && m_storedDataTarget) m_storedDataTarget(m_storedData);
    if (m_observer) m_observer->OnRequestSuccess(function, payload.c_str(), static_cast<int>(payload.size()));
    return 1;
}

void VonderUser::Decode(int function, const std::string& text) {
    const std::string_view payload(text);
    // These are the functions whose replies may carry a notice. Clearing it first keeps a reply
    // without one from showing the last reply's; other functions leave the stored notice alone.
    switch (function) {
        case kGetListA:
        case kGetSingleEntry:
        case kGetUserStoreData:
        case kGetNumbers:
        case kGetValue69:
        case kGetUserAvatar:
        case kGetValue79:
        case kGetUserInfo:
            m_notice.clear();
            break;
        default:
            break;
    }
    // An optional notice prefix "n|VALUE|" comes before the function's own fields.
    const bool notice = FieldAt(payload, 0) == "n";
    // Index of the first field of the function itself: for "n|3|abc" it is 2, for "abc" it is 0.
    const size_t s = notice ? 2 : 0;
    const auto noticeValue = [&] {
        if (notice) m_notice = Cut(FieldAt(payload, 1), kShortText);
    };
    // One more than the separators: "a|b" has 2 fields, and a closing '|' adds an empty one.
    const size_t fieldCount = static_cast<size_t>(std::count(payload.begin(), payload.end(), '|')) + 1;
    UserFields& f = m_fields;
    switch (function) {
        case kGetCountry:
            f.country = Cut(FieldAt(payload, 1), kText);
            break;
        case kGetListA:
            noticeValue();
            f.listA = ListOf(payload, s, fieldCount - (notice ? 1 : 0), false);
            break;
        case kGetSingleEntry: {
            noticeValue();
            if (FieldAt(payload, s) != "t") break;
            // "t|1" clears the flag and leaves the stored entry as it was. "t|0|a|x^y^5" sets it
            // and stores "x", "y" and 5.
            f.singleFlag = IntOf(FieldAt(payload, s + 1)) != 1;
            if (!f.singleFlag || FieldAt(payload, s + 2) != "a") break;
            const std::string_view entry = FieldAt(payload, s + 3);
            f.single.first = Cut(FieldAt(entry, 0, '^'), kText);
            f.single.second = Cut(FieldAt(entry, 1, '^'), kText);
            f.single.number = IntOf(FieldAt(entry, 2, '^'));
            break;
        }
        case kGetUserStoreData:
            noticeValue();
            // Kept at full length, unlike most texts here, and ends at the next '|'.
            m_storedData = std::string(FieldAt(payload, s));
            break;
        case kGetNumbers: {
            noticeValue();
            const std::string_view values = FieldAt(payload, s);
            // The field holds three values split at commas: "1.5,2,3" gives 1.5, 2 and 3.
            f.numberValue = std::strtod(std::string(FieldAt(values, 0, ',').substr(0, 64)).c_str(), nullptr);
            f.valueB67 = IntOf(FieldAt(values, 1, ','));
            f.valueC67 = IntOf(FieldAt(values, 2, ','));
            break;
        }
        case kGetValue69:
            noticeValue();
            f.value69 = IntOf(FieldAt(payload, s));
            break;
        case kGetValue79:
            noticeValue();
            f.value79 = IntOf(FieldAt(payload, s));
            break;
        case kGetUserAvatar: {
            noticeValue();
            // A notice moves the fields by two, from 1 and 3 to 3 and 5. It also selects the
            // second pair of members, so the first avatar is not overwritten.
            const std::string_view reference = FieldAt(payload, notice ? 3 : 1);
            const std::string suffix = Cut(FieldAt(payload, notice ? 5 : 3), kAvatarText);
            std::string& toReference = notice ? f.secondAvatarReference : f.avatarReference;
            std::string& toSuffix = notice ? f.secondAvatarSuffix : f.avatarSuffix;
            toReference = AvatarReference(Cut(reference, kAvatarText), suffix, kAvatarText);
            toSuffix = suffix;
            break;
        }
        case kGetUserInfo: {
            noticeValue();
            // Values stand at every other field, and the fields between them are skipped unread:
            // value(3) is field 7, or field 9 after a notice.
            const auto value = [&](size_t i) { return FieldAt(payload, s + 1 + 2 * i); };
            // Goes through the locked setter because GetUserId() may be reading on another thread.
            SetUserIdText(Cut(value(0), kShortText));
            f.secondValue = Cut(value(1), kShortText);
            f.thirdValue = Cut(value(2), kText);
            f.fourthValue = IntOf(value(3)) != 0;
            f.country = Cut(value(4), kText);
            // Has to be set before the reference, which is joined from it on the next line.
            f.avatarSuffix = Cut(value(6), kText);
            f.avatarReference = AvatarReference(Cut(value(5), kText), f.avatarSuffix, kText);
            // Shares its member with the reply of function 67, as country does with function 53:
            // the later reply wins.
            f.numberValue = IntOf(value(7));
            f.ninthValue = Cut(value(8), kText);
            f.tenthValue = Cut(value(9), kText);
            f.eleventhValue = IntOf(value(10)) != 0;
            f.twelfthValue = Cut(value(11), kText);
            f.thirteenthValue = IntOf(value(12));
            f.fourteenthValue = IntOf(value(13));
            break;
        }
        case kGetValues90:
            f.text90 = std::string(FieldAt(payload, 1));
            f.short90 = Cut(FieldAt(payload, 3), 7);
            f.number90 = IntOf(FieldAt(payload, 5));
            break;
        case kGetRawText:
            // Takes the payload as it came, separators included.
            f.rawText = text;
            break;
        case kGetListB:
            // No notice is looked for here: the entries begin at field 0.
            f.listB = ListOf(payload, 0, fieldCount, true);
            break;
        default:
            break;
    }
}

int VonderUser::OnFailureReply(int function) {
    const int code = NextTokenInt();
    // The order of the tests matters, since NextTokenIs() is reached only for a refused
    // registration with code 48. "48|u|anna7" gives the suggested name "anna7".
    if (function == kRegister && code == 48 && NextTokenIs("u")) m_suggestedName = NextToken().substr(0, 16);
    if (m_observer) m_observer->OnRequestFailure(function, code);
    return 1;
}

}  // namespace ovlive
