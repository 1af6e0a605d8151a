#pragma once
// The answer records adapters hand the game through a request: one user's
// fields and picture bytes, an achievement post, a leaderboard row and a
// leaderboard. Plain values, copied in and out of the requests.

#include <cstdint>
#include <map>
#include <string>

#include "lib/ovsociallib/src/DynamicMemoryStream.h"

namespace sociallib {

class SNSUserData {
public:
    using Fields = std::map<std::string, std::string>;

    SNSUserData() = default;
    explicit SNSUserData(const Fields& fields);
    // Built with binary data: hasData() is true.
    SNSUserData(const Fields& fields, const CDynamicMemoryStream& data);

    // The stored value, or an empty text for a missing key (nothing added).
    const std::string& getValue(const std::string& key) const;
    // The "name" field up to its first blank ("" when it starts with one).
    std::string getFirstName() const;
    // Replaces the bytes; hasData() stays as it was.
    void setData(const CDynamicMemoryStream& data);

    const Fields& fields() const { return m_fields; }
    bool hasData() const { return m_hasData; }
    const CDynamicMemoryStream& data() const { return m_data; }

    static const std::string kName;
    static const std::string kId;
    static const std::string kPicture;

private:
    Fields m_fields;
    bool m_hasData = false;
    CDynamicMemoryStream m_data;
};

// Only some networks fill some members; the rest stay empty or zero.
struct SNSAchievementData {
    std::string m_text1;
    std::string m_text2;
    std::string m_text3;
    std::uint32_t m_number = 0;
    std::int16_t m_shortValue = 0;
    // Title, post id, user id, user name, publish time, application id,
    // application name, achievement id, achievement URL, achievement type.
    std::string m_texts[10];
    int m_likes = 0;
    int m_comments = 0;
};

struct SNSLeaderboardRowData {
    std::string m_userId;
    std::string m_userName;
    std::int64_t m_score = 0;
    std::uint32_t m_rank = 0;
    std::string m_text5;
    std::string m_appId;
    std::string m_appName;
    std::string m_text8;
};

struct SNSLeaderboard {
    std::string m_category;
    std::string m_title;
    std::string m_groupIdentifier;
};

}  // namespace sociallib
