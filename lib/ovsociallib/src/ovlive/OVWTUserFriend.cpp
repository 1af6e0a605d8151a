/*
 * Sends the add-friend and friend-list requests and turns the list reply into entries that the
 * getters read by position. A request builds its text and hands it to the base's SendByGet with
 * this object as observer; the answer comes back later through the base's reply check into
 * OnUpdateSuccess. That hook rebuilds the list before it tells the client, so the client can read
 * the new entries inside its success call. The getters' text pointers refer to strings inside the
 * entries and stop being valid when the next list reply arrives.
 */
#include "lib/ovsociallib/src/ovlive/OVWTUserFriend.h"

#include "lib/ovsociallib/src/ovlive/PayloadFields.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

namespace {

// The buffers of a record and of its texts, their terminator included.
constexpr std::size_t kRecordBuffer = 512;
constexpr std::size_t kTextBuffer = 128;
// Two characters and the terminator: "eng" would be kept as "en".
constexpr std::size_t kLanguageBuffer = 3;
constexpr std::size_t kPictureBuffer = 1024;
constexpr std::size_t kTimeBuffer = 32;

}  // namespace

OVWTUserFriend::OVWTUserFriend(const CommunityContext& context) : OVWTWebComponent(context) {
    Init();
}

int OVWTUserFriend::sendAddUserFriend(const char* name, const char* message, int nameKind) {
    RequestText text(kAddFriend, m_gameId);
    if (HasUserName()) text.Add("u", GetUserName());
    if (name != nullptr) text.Add(nameKind == 1 ? "un" : "n", name);
    if (message != nullptr) text.Add("m", message);
    vonder_log("OVWTUser::sendAddUserFriend before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(kAddFriend, this, text, 1);
}

int OVWTUserFriend::sendGetUserFriends(int s, int c, int hp, int avt) {
    // This refusal comes before SendByGet, so the client hears the failure without an
    // OnSendStarted before it.
    if (!HasUserName()) {
        Client().OnRequestFailure(kGetUserFriends, kRefused);
        return 0;
    }
    RequestText text(kGetUserFriends, m_gameId);
    text.Add("u", GetUserName()).Add("s", s).Add("c", c).Add("hp", hp).Add("avt", avt);
    vonder_log("OVWTUser::sendGetUserFriends before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(kGetUserFriends, this, text, 1);
}

void OVWTUserFriend::ReadList(const std::string& payload) {
    // Clearing first means that a payload without text leaves an empty list and zero counts, not
    // the previous friends.
    m_entries.clear();
    m_totalRecords = 0;
    m_friendCount = 0;
    const PayloadFields fields(payload);
    if (fields.Whole().empty()) return;
    // Field 1 announces the records, which start at field 3.
    m_totalRecords = BoundedCount(fields.Number(1), fields.PresentFrom(3), kMaxRecords);
    m_entries.resize(static_cast<std::size_t>(m_totalRecords));
    for (int j = 0; j < m_totalRecords; ++j) {
        // The record is cut at 511 bytes before it is split, so a field past the cut reads as
        // empty, or as 0 for a number.
        const std::string record = fields.Text(j + 3, kRecordBuffer);
        if (record.empty()) continue;
        const PayloadFields parts(record, '^');
        Entry& entry = m_entries[static_cast<std::size_t>(j)];
        // The brace order follows the members of Texts, not the record's numbering: currentGame
        // comes from field 6, language from 8, picture from 9 and imageChangeTime from 10. Fields
        // 3, 4 and 7 are not read.
        entry.texts =
            Texts{parts.Text(0, kTextBuffer), parts.Text(1, kTextBuffer),     parts.Text(2, kTextBuffer),
                  parts.Text(6, kTextBuffer), parts.Text(8, kLanguageBuffer), parts.Text(9, kPictureBuffer),
                  parts.Text(10, kTimeBuffer)};
        entry.state = parts.Number(5);
        entry.flag = parts.Number(11);
        ++m_friendCount;
    }
}

int OVWTUserFriend::OnUpdateSuccess(int functionId, std::string& payload) {
    if (functionId == kGetUserFriends) ReadList(payload);
    Client().OnRequestSuccess(functionId, std::string());
    return 1;
}

const OVWTUserFriend::Entry* OVWTUserFriend::At(int position) const {
    // The friend count never exceeds the number of entries, because ReadList raises it at most
    // once per entry, so the index stays inside the vector.
    if (position < 0 || position >= m_friendCount) return nullptr;
    return &m_entries[static_cast<std::size_t>(position)];
}

const char* OVWTUserFriend::TextAt(int position, std::string Texts::*member) const {
    const Entry* entry = At(position);
    return entry == nullptr || !entry->texts ? nullptr : ((*entry->texts).*member).c_str();
}

const char* OVWTUserFriend::getUserNumber(int position) const {
    return TextAt(position, &Texts::userNumber);
}

const char* OVWTUserFriend::getFriendName(int position) const {
    return TextAt(position, &Texts::name);
}

const char* OVWTUserFriend::getFriendCountry(int position) const {
    return TextAt(position, &Texts::country);
}

std::int32_t OVWTUserFriend::getFriendState(int position) const {
    const Entry* entry = At(position);
    return entry == nullptr ? -1 : entry->state;
}

const char* OVWTUserFriend::getCurrentGame(int position) const {
    return TextAt(position, &Texts::currentGame);
}

const char* OVWTUserFriend::getFriendLanguage(int position) const {
    return TextAt(position, &Texts::language);
}

const char* OVWTUserFriend::getFriendImageChangeTime(int position) const {
    return TextAt(position, &Texts::imageChangeTime);
}

const char* OVWTUserFriend::getFriendPicture(int position) const {
    return TextAt(position, &Texts::picture);
}

int OVWTUserFriend::isFlagSet(int position) const {
    const Entry* entry = At(position);
    return entry != nullptr && entry->flag == 1 ? 1 : 0;
}

}  // namespace sociallib
