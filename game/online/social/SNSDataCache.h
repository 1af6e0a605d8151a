#pragma once
// SNSDataCache: what one social network answered the game, kept in memory for
// the run (nothing of it is written to disk): the player's name (kind 0) and
// user id (kind 3) as texts, the friends who play (kind 1) and the friends to
// invite (kind 2) as lists of user ids, the friends' names and their user
// data by user id. The request-result handlers fill it; the manager and the
// windows read it. TSNSData is the data kind that keys the texts and lists
// (and the placeholders of the shares). Main thread only.

#include <map>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/SNSRecords.h"

namespace game::sns {

class TSNSData {
public:
    static constexpr int kName = 0;
    static constexpr int kFriendsPlaying = 1;
    static constexpr int kFriendsToInvite = 2;
    static constexpr int kUserId = 3;

    constexpr TSNSData(int kind = 0) : m_kind(kind) {}
    constexpr int Kind() const { return m_kind; }
    friend constexpr bool operator<(TSNSData a, TSNSData b) { return a.m_kind < b.m_kind; }
    friend constexpr bool operator==(TSNSData a, TSNSData b) { return a.m_kind == b.m_kind; }

private:
    int m_kind;
};

class SNSDataCache {
public:
    using UserDataMap = std::map<std::string, sociallib::SNSUserData>;
    using UserNameMap = std::map<std::string, std::string>;

    virtual ~SNSDataCache() = default;

    // Replaces the text of the kind.
    void SetString(TSNSData kind, const std::string& text);
    // Replaces the whole list of the kind with a copy.
    void SetList(TSNSData kind, const std::vector<std::string>& list);
    // True, the text copied into `out`, when the kind is held; else false and
    // `out` untouched.
    bool GetString(TSNSData kind, std::string& out) const;
    bool HasString(TSNSData kind) const;
    // The list of the kind; an absent kind is added with an empty list.
    std::vector<std::string>& GetList(TSNSData kind);
    // Forgets the text of the kind, every friend's name and every friend's
    // user data; the lists stay.
    void Clear(TSNSData kind);

    // The user's data; an absent id is added with empty data.
    sociallib::SNSUserData& GetUserData(const std::string& userId);
    // Stores a copy: the fields, whether bytes were given, and the bytes.
    void SetUserData(const std::string& userId, const sociallib::SNSUserData& data);
    bool HasUserData(const std::string& userId) const;
    const UserDataMap& GetAllUserData() const { return m_userData; }
    // Replaces the whole map of names with a copy.
    void SetUserNames(const UserNameMap& names);
    const UserNameMap& GetUserNames() const { return m_userNames; }
    bool HasUserNames() const { return !m_userNames.empty(); }

private:
    std::map<TSNSData, std::string> m_strings;
    std::map<TSNSData, std::vector<std::string>> m_lists;
    UserNameMap m_userNames;
    UserDataMap m_userData;
};

}  // namespace game::sns
