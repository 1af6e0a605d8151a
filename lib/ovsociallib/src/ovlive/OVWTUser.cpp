/*
 * Sends account requests, such as those for user data, avatars, trophies and wall posts, and
 * unpacks the replies into members. Each send method builds a RequestText and passes it to
 * SendByGet; calls with unusable arguments end in Refuse instead. OnUpdateSuccess picks a reader
 * by function id and then reports success with an empty text, so the client has to fetch results
 * from the members. A later reply of the same kind overwrites what an earlier one left there.
 */
#include "lib/ovsociallib/src/ovlive/OVWTUser.h"

#include <vector>

#include "lib/ovsociallib/src/ovlive/PayloadFields.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "lib/ovsociallib/src/xml/SlimXml.h"

namespace sociallib {

namespace {

// The buffers of the kept values, their terminator included.
constexpr std::size_t kUserNameBuffer = 18;
constexpr std::size_t kTextBuffer = 128;
constexpr std::size_t kNumberBuffer = 32;
constexpr std::size_t kAvatarBuffer = 32;
constexpr std::size_t kUrlBuffer = 1024;
// Unlike the buffers above, this counts characters alone, without a terminator.
constexpr std::size_t kTrophyListLength = 255;

const char* NameKey(int nameKind) {
    return nameKind == 1 ? "un" : "n";
}

}  // namespace

OVWTUser::OVWTUser(const CommunityContext& context) : OVWTWebComponent(context) {
    Init();
}

int OVWTUser::Refuse(int functionId, int errorId) {
    // The client is called back inside the send method, so it hears of the failure before the
    // caller receives the 0.
    Client().OnRequestFailure(functionId, errorId);
    return 0;
}

int OVWTUser::sendRetrievalPassword(const char* user) {
    if (user == nullptr || *user == '\0') return Refuse(kRetrievePassword, kNoUser);
    RequestText text(kRetrievePassword, m_gameId);
    text.Add("u", user);
    vonder_log("OVWTUser::sendRetrievalPassword before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(kRetrievePassword, this, text, 1);
}

int OVWTUser::sendGetCountry(const char* user, const char* name, int number) {
    // Reported one above the request's own id, as the client expects it.
    if (user == nullptr) return Refuse(kGetCountry + 1, kRefused);
    RequestText text(kGetCountry, m_gameId);
    text.Add("u", user);
    if (name != nullptr) text.Add("n", name);
    text.Add("nf", number);
    vonder_log("OVWTUser::sendGetCountry before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(kGetCountry, this, text, 1);
}

int OVWTUser::sendGetUserAvatar(const char* name, int nameKind) {
    RequestText text(kGetUserAvatar, m_gameId);
    // The user's own name is optional here: without one the request goes out with no "u" instead
    // of being refused, unlike a trophy award.
    if (HasUserName()) text.Add("u", GetUserName());
    if (name != nullptr) text.Add(NameKey(nameKind), name);
    vonder_log("OVWTUser::sendGetUserAvatar before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(kGetUserAvatar, this, text, 1);
}

// Sends a different function from the overload above: that one's reply is the record read by
// ReadAvatar, this one's the data kept by ReadAvatarData.
int OVWTUser::sendGetUserAvatar(const char* avatarId) {
    RequestText text(kDownloadUserAvatar, m_gameId);
    if (HasUserName()) text.Add("u", GetUserName());
    if (avatarId != nullptr) text.Add("d", avatarId);
    vonder_log("OVWTUser::sendGetUserAvatar before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(kDownloadUserAvatar, this, text, 1);
}

int OVWTUser::sendGetUserInfo(const char* name, int nameKind) {
    RequestText text(kGetUserInfo, m_gameId);
    if (HasUserName()) text.Add("u", GetUserName());
    if (name != nullptr) {
        text.Add(NameKey(nameKind), name);
    } else {
        text.LeaveOpen();
    }
    vonder_log("OVWTUser::sendGetUserInfo before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(kGetUserInfo, this, text, 1);
}

int OVWTUser::sendAwardTrophy(const int* trophyIds, int count) {
    if (count < 1 || trophyIds == nullptr || !HasUserName()) return Refuse(kAwardTrophy, kRefused);
    std::string list;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::string(i > 0 ? "," : "").append(std::to_string(trophyIds[i]));
        // The comma belongs to the id it precedes, so the list is cut between ids and never ends
        // in a comma. With four-digit ids the first takes 4 characters and each further one 5: 51
        // ids make 254, and the 52nd would make 259. The request still goes out with the ids that
        // fit.
        if (list.size() + id.size() > kTrophyListLength) {
            vonder_log("OVWTUser::sendAwardTrophy: %d of %d ids fit the list\n", i, count);
            break;
        }
        list += id;
    }
    RequestText text(kAwardTrophy, m_gameId);
    text.Add("u", GetUserName()).Add("t", list);
    vonder_log("OVWTUser::sendAwardTrophy before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(kAwardTrophy, this, text, 1);
}

int OVWTUser::sendSetUserState(int state) {
    if ((state != 2 && state != 3) || !HasUserName()) return Refuse(kSetUserState, kRefused);
    RequestText text(kSetUserState, m_gameId);
    text.Add("u", GetUserName()).Add("a", state);
    vonder_log("OVWTUser::sendSetUserState -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(kSetUserState, this, text, 1);
}

int OVWTUser::sendAppleUserInfo(const char* mac, const char* d, int isFree, const char* l) {
    // No user name is needed, because "u" carries a fixed user. Empty texts pass, null ones do
    // not.
    if (mac == nullptr || d == nullptr || l == nullptr) return Refuse(kDeviceReport, kMissingText);
    RequestText text(kDeviceReport, m_gameId);
    text.Add("u", kDeviceReportUser)
        .Add("d", d)
        .Add("mac", mac)
        .Add("s", isFree != 0 ? "free" : "full")
        .Add("l", l);
    vonder_log("OVWTUser::sendAppleUserInfo -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(kDeviceReport, this, text, 1);
}

int OVWTUser::sendPostOnMyWall(const char* message) {
    if (message == nullptr || !HasUserName()) return Refuse(kPostOnMyWall, kMissingText);
    RequestText text(kPostOnMyWall, m_gameId);
    text.Add("u", GetUserName()).Add("m", message);
    vonder_log("OVWTUser::sendPostOnMyWall -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(kPostOnMyWall, this, text, 1);
}

void OVWTUser::ReadUserInfo(const std::string& payload) {
    m_female = false;
    m_totalTrophy = 0;
    m_reputation = 0;
    const PayloadFields fields(payload);
    // With the name prefix "n|NAME|" the fourteen pairs start two fields later.
    const int start = fields.Is(0, "n", kShortFieldBuffer) ? 2 : 0;
    // Pair i has its key at start + 2i and its value right behind. The country, pair 4, is field 9
    // without the prefix and field 11 with it. Keys are not compared, so these indexes must follow
    // the order of the reply. Pairs 0, 3 and 12 are not kept.
    const auto value = [&](int i, std::size_t capacity) { return fields.Text(start + 2 * i + 1, capacity); };
    m_userName = value(1, kUserNameBuffer);
    m_email = value(2, kTextBuffer);
    m_country = value(4, kTextBuffer);
    m_own.id = value(5, kTextBuffer);
    m_own.changeTime = value(6, kTextBuffer);
    m_reputation = DecimalValue(value(7, kNumberBuffer));
    m_firstName = value(8, kTextBuffer);
    m_lastName = value(9, kTextBuffer);
    m_female = DecimalValue(value(10, PayloadFields::kNumberBuffer)) != 0;
    m_birthday = value(11, kTextBuffer);
    m_totalTrophy = DecimalValue(value(13, kNumberBuffer));
}

void OVWTUser::ReadAvatar(const std::string& payload) {
    const PayloadFields fields(payload);
    int at = 0;
    // A leading "n" directs the reply to m_named, otherwise it fills m_own. Slots the reply lacks
    // leave that record's old values in place.
    AvatarRecord* record = &m_own;
    if (fields.Is(at, "n", kAvatarBuffer)) {
        record = &m_named;
        at = 2;
    }
    // Three slots by position: a keyed one takes two fields, any other one.
    if (fields.Is(at, "d", kAvatarBuffer)) {
        // For n|NAME|d|7|t|9|url|X, at is 2 here, so the id comes from field 3, the change time
        // from field 5 and the address from field 7. If another text stands in place of "d", "t"
        // is looked for one field later.
        record->id = fields.Text(at + 1, kAvatarBuffer);
        at += 2;
    } else {
        ++at;
    }
    if (fields.Is(at, "t", kAvatarBuffer)) {
        record->changeTime = fields.Text(at + 1, kAvatarBuffer);
        at += 2;
    } else {
        ++at;
    }
    if (fields.Is(at, "url", kAvatarBuffer)) record->url = fields.Text(at + 1, kUrlBuffer);
}

void OVWTUser::ReadAvatarData(const std::string& payload) {
    const PayloadFields fields(payload);
    // Dropped with each reply, so after one for a named user m_avatarData is empty, while
    // m_namedAvatarData stays until the next named reply.
    m_avatarData.reset();
    if (!fields.Is(0, "n", kShortFieldBuffer)) {
        m_avatarData = fields.Text(0, PayloadFields::kAnyLength);
    } else {
        m_namedAvatarData = fields.Text(2, PayloadFields::kAnyLength);
    }
}

void OVWTUser::ReadNews(const std::string& payload, rss::NewsList& list) {
    // The reader ends names and values in place: it works on a copy (of
    // the text up to its first zero byte, as every payload is read).
    const std::string text = payload.c_str();
    // Declared before the document and so destroyed after it, which keeps the text alive for as
    // long as nodes may point into it.
    std::vector<char> buffer(text.begin(), text.end());
    SlimXmlDocument document;
    document.loadFromMemory(buffer.data(), buffer.size());
    SlimXmlNode::ChildIterator it;
    for (const SlimXmlNode* rss = document.findFirstChild("rss", it); rss != nullptr;
         rss = document.findNextChild("rss", it)) {
        if (rss->getType() != kSlimXmlElement) continue;
        // Cleared only once an "rss" element is found, so a reply without one keeps the previous
        // news. The first such element ends the search.
        list.clear();
        rss::read(list, rss);
        return;
    }
}

int OVWTUser::OnUpdateSuccess(int functionId, std::string& payload) {
    switch (functionId) {
        case kGetCountry:
            m_country = PayloadFields(payload).Text(1, kTextBuffer);
            break;
        case kGetUserInfo:
            ReadUserInfo(payload);
            break;
        case kGetUserAvatar:
            ReadAvatar(payload);
            break;
        case kDownloadUserAvatar:
            ReadAvatarData(payload);
            break;
        case kNews:
            ReadNews(payload, m_news);
            break;
        case kSecondNews:
            ReadNews(payload, m_secondNews);
            break;
        default:
            break;
    }
    // Comes after the readers, so the client finds the new values during this callback. Functions
    // with no case above are reported too.
    Client().OnRequestSuccess(functionId, std::string());
    return 1;
}

}  // namespace sociallib
