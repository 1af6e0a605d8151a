#pragma once
// The community component that adds a friend (function 59) and fetches the
// player's friend list (61), keeping the last list: one entry per record
// position of the reply, an empty record an entry without texts. Only the
// non-empty records count as friends, so a record after an empty one lies
// beyond the friend count. The list never holds more entries than the
// reply holds records, nor more than 500, whatever it announces. Main
// thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"

namespace sociallib {

class OVWTUserFriend : public OVWTWebComponent {
public:
    static constexpr int kAddFriend = 59;
    static constexpr int kGetUserFriends = 61;
    static constexpr int kRefused = -100;
    static constexpr int kMaxRecords = 500;

    explicit OVWTUserFriend(const CommunityContext& context);

    // Names the friend as "un" (name kind 1) or "n" when given, with the
    // message when given. Never refused.
    int sendAddUserFriend(const char* name, const char* message, int nameKind);
    // Refused with failure (61, -100) and 0 without a current user.
    int sendGetUserFriends(int s, int c, int hp, int avt);

    int OnUpdateSuccess(int functionId, std::string& payload) override;

    int getFriendCount() const { return m_friendCount; }
    // The entries of the last list: the records it announced, held to what it held.
    int getTotalRecords() const { return m_totalRecords; }
    // By record position; a position from 0 to one below the friend count
    // is valid. Otherwise, and for an empty record: null texts, state -1,
    // flag 0.
    const char* getUserNumber(int position) const;
    const char* getFriendName(int position) const;
    const char* getFriendCountry(int position) const;
    std::int32_t getFriendState(int position) const;
    const char* getCurrentGame(int position) const;
    const char* getFriendLanguage(int position) const;
    const char* getFriendImageChangeTime(int position) const;
    const char* getFriendPicture(int position) const;
    // 1 only for a stored flag of 1.
    int isFlagSet(int position) const;

private:
    struct Texts {
        std::string userNumber, name, country, currentGame, language, picture, imageChangeTime;
    };
    struct Entry {
        std::optional<Texts> texts;  // none for an empty record
        std::int32_t state = -1;
        std::int32_t flag = 0;
    };
    void ReadList(const std::string& payload);
    const Entry* At(int position) const;
    const char* TextAt(int position, std::string Texts::*member) const;

    std::int32_t m_totalRecords = 0;
    std::int32_t m_friendCount = 0;
    std::vector<Entry> m_entries;
};

}  // namespace sociallib
