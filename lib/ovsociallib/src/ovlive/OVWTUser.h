#pragma once
// The community component of the requests about the player and other
// community users: password recovery (52), country (53), avatar records
// (70) and avatar data (101), profile information (81), trophies (85),
// presence state (97), the device report (115), wall posts (128); it keeps
// what the replies carry, each text cut at its capacity. The news replies
// (88, 204) are RSS documents read into two news lists. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"
#include "lib/ovsociallib/src/rss/Rss.h"

namespace sociallib {

class OVWTUser : public OVWTWebComponent {
public:
    static constexpr int kRetrievePassword = 52;
    static constexpr int kGetCountry = 53;
    static constexpr int kGetUserAvatar = 70;
    static constexpr int kGetUserInfo = 81;
    static constexpr int kAwardTrophy = 85;
    static constexpr int kNews = 88;
    static constexpr int kSetUserState = 97;
    static constexpr int kDownloadUserAvatar = 101;
    static constexpr int kDeviceReport = 115;
    static constexpr int kPostOnMyWall = 128;
    static constexpr int kSecondNews = 204;
    // The failures of refused requests.
    static constexpr int kRefused = -100;
    static constexpr int kNoUser = 46;
    static constexpr int kMissingText = 98;
    // The device report's user field: a fixed text, not a user name.
    static constexpr const char* kDeviceReportUser = "Orvelle";

    explicit OVWTUser(const CommunityContext& context);

    // Each returns what SendByGet returns (1 queued, 0 refused); a refusal
    // sends nothing and reports a failure (named with each).
    // (52, 46) for a null or empty user.
    int sendRetrievalPassword(const char* user);
    // (54, -100) for a null user; the name goes as "n" when not null.
    int sendGetCountry(const char* user, const char* name, int number);
    // The avatar record of `name` ("un" for name kind 1, else "n"), or the
    // player's without a name. Never refused.
    int sendGetUserAvatar(const char* name, int nameKind);
    // The avatar data of an avatar identifier. Never refused.
    int sendGetUserAvatar(const char* avatarId);
    // Profile information, as sendGetUserAvatar names its user. Without a
    // name the text has no closing "|". Never refused.
    int sendGetUserInfo(const char* name, int nameKind);
    // The ids as a comma list of at most 255 characters (ids that do not
    // fit are left out). (85, -100) for no ids or no current user.
    int sendAwardTrophy(const int* trophyIds, int count);
    // (97, -100) for a state other than 2 and 3, or no current user.
    int sendSetUserState(int state);
    // "free" or "full" by `isFree`. (115, 98) when mac, d or l is null.
    int sendAppleUserInfo(const char* mac, const char* d, int isFree, const char* l);
    // (128, 98) for a null message or no current user.
    int sendPostOnMyWall(const char* message);

    int OnUpdateSuccess(int functionId, std::string& payload) override;

    // The values as they stand: null texts until a reply filled them.
    const char* getUserName() const { return Text(m_userName); }
    const char* getEmail() const { return Text(m_email); }
    const char* getCountry() const { return Text(m_country); }
    const char* getFirstName() const { return Text(m_firstName); }
    const char* getLastName() const { return Text(m_lastName); }
    bool isFemale() const { return m_female; }
    const char* getBirthday() const { return Text(m_birthday); }
    std::int32_t getTotalTrophy() const { return m_totalTrophy; }
    double getReputation() const { return m_reputation; }
    // The player's own avatar record.
    const char* getAvatarId() const { return Text(m_own.id); }
    const char* getImageChangeTime() const { return Text(m_own.changeTime); }
    const char* getPictureUrl() const { return Text(m_own.url); }
    const char* getAvatarData() const { return Text(m_avatarData); }
    // The record of the user an avatar reply named.
    const char* getNamedAvatarId() const { return Text(m_named.id); }
    const char* getNamedImageChangeTime() const { return Text(m_named.changeTime); }
    const char* getNamedPictureUrl() const { return Text(m_named.url); }
    const char* getNamedAvatarData() const { return Text(m_namedAvatarData); }
    // News lists 1 (reply 88) and 2 (reply 204).
    const rss::NewsList& getNews(int list) const { return list == 2 ? m_secondNews : m_news; }

private:
    using Value = std::optional<std::string>;
    struct AvatarRecord {
        Value id;
        Value changeTime;
        Value url;
    };
    static const char* Text(const Value& value) { return value ? value->c_str() : nullptr; }
    int Refuse(int functionId, int errorId);
    void ReadUserInfo(const std::string& payload);
    void ReadAvatar(const std::string& payload);
    void ReadAvatarData(const std::string& payload);
    void ReadNews(const std::string& payload, rss::NewsList& list);

    Value m_userName;
    Value m_email;
    Value m_country;
    Value m_firstName;
    Value m_lastName;
    bool m_female = false;
    Value m_birthday;
    std::int32_t m_totalTrophy = 0;
    double m_reputation = 0;
    AvatarRecord m_own;
    AvatarRecord m_named;
    Value m_avatarData;
    Value m_namedAvatarData;
    rss::NewsList m_news;
    rss::NewsList m_secondNews;
};

}  // namespace sociallib
