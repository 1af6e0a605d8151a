/*
 * Holds one network's answers in maps keyed by data kind or user id; setters replace what was
 * there, and some getters add a missing entry.
 */
#include "game/online/social/SNSDataCache.h"

namespace game::sns {

void SNSDataCache::SetString(TSNSData kind, const std::string& text) {
    m_strings[kind] = text;
}

void SNSDataCache::SetList(TSNSData kind, const std::vector<std::string>& list) {
    m_lists[kind] = list;
}

bool SNSDataCache::GetString(TSNSData kind, std::string& out) const {
    const auto found = m_strings.find(kind);
    if (found == m_strings.end()) return false;
    out = found->second;
    return true;
}

bool SNSDataCache::HasString(TSNSData kind) const {
    return m_strings.count(kind) != 0;
}

// The reference is to the stored list, so a caller's changes stay in the cache.
std::vector<std::string>& SNSDataCache::GetList(TSNSData kind) {
    return m_lists[kind];
}

// Names and user data go whatever `kind` is; the kind selects just the text to erase.
void SNSDataCache::Clear(TSNSData kind) {
    m_strings.erase(kind);
    m_userNames.clear();
    m_userData.clear();
}

sociallib::SNSUserData& SNSDataCache::GetUserData(const std::string& userId) {
    return m_userData[userId];
}

// Replaces the user's whole record; nothing of an earlier one is merged in.
void SNSDataCache::SetUserData(const std::string& userId, const sociallib::SNSUserData& data) {
    m_userData.insert_or_assign(userId, data);
}

bool SNSDataCache::HasUserData(const std::string& userId) const {
    return m_userData.count(userId) != 0;
}

void SNSDataCache::SetUserNames(const UserNameMap& names) {
    m_userNames = names;
}

}  // namespace game::sns
