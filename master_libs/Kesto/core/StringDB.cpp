#include "master_libs/Kesto/core/StringDB.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kesto {
namespace core {

namespace {
constexpr int kSweepAfterReleases = 1000;
constexpr std::size_t kInitialBuckets = 11;
}  // namespace

std::size_t CStrHashFunction::operator()(const char* text) const {
    std::uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        h = h * 37u + static_cast<std::uint32_t>(std::toupper(*p));
    }
    return h;
}

bool CStrEqualFunction::operator()(const char* a, const char* b) const {
    if (a == nullptr || b == nullptr) return false;
    for (;; ++a, ++b) {
        const unsigned char ca = static_cast<unsigned char>(*a);
        const unsigned char cb = static_cast<unsigned char>(*b);
        if (ca != cb && std::tolower(ca) != std::tolower(cb)) return false;
        if (ca == 0) return true;
    }
}

StringDB& StringDB::GetInstance() {
    // Deliberately never destroyed: strings held by static objects are released
    // after main returns, in an order no destructor here could predict.
    static StringDB* instance = new StringDB();
    return *instance;
}

StringDB::Map& StringDB::GetMap() {
    if (m_map == nullptr) {
        m_map = new Map(kInitialBuckets);
        char* empty = strdup("");
        StringDBClass& cls = (*m_map)[empty];
        cls.count = 1;  // never released: the empty text lives until exit
        cls.spellings.push_back(empty);
    }
    return *m_map;
}

void StringDB::GetString(const char* text, const char*& key, const char*& spelling, int*& count) {
    if (text == nullptr) {
        spelling = nullptr;
        count = nullptr;
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    Map& map = GetMap();
    auto it = map.find(text);
    if (it != map.end()) {
        StringDBClass& cls = it->second;
        ++cls.count;
        key = it->first;
        count = &cls.count;
        for (const char* s : cls.spellings) {
            if (std::strcmp(s, text) == 0) {
                spelling = s;
                return;
            }
        }
        char* copy = strdup(text);
        cls.spellings.push_back(copy);
        spelling = copy;
        return;
    }
    char* copy = strdup(text);
    StringDBClass& cls = map[copy];
    cls.count = 1;
    cls.spellings.push_back(copy);
    key = copy;
    spelling = copy;
    count = &cls.count;
}

void StringDB::AddRef(int* count) {
    if (count == nullptr) return;
    std::lock_guard<std::mutex> guard(m_lock);
    ++*count;
}

void StringDB::Release(int* count) {
    if (count == nullptr) return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (--*count != 0) return;
    if (++m_releaseCounter > kSweepAfterReleases) {
        m_releaseCounter = 0;
        CleanupLocked(false);
    }
}

void StringDB::Cleanup(bool all) {
    std::lock_guard<std::mutex> guard(m_lock);
    CleanupLocked(all);
}

void StringDB::CleanupLocked(bool all) {
    if (m_map == nullptr) return;
    for (auto it = m_map->begin(); it != m_map->end();) {
        if (all || it->second.count < 1) {
            // The key is the first spelling, so it is freed with them, after erasing.
            std::vector<const char*> spellings = std::move(it->second.spellings);
            it = m_map->erase(it);
            for (const char* s : spellings) std::free(const_cast<char*>(s));
        } else {
            ++it;
        }
    }
}

int StringDB::GetReleaseCounter() const { return m_releaseCounter; }

std::size_t StringDB::GetClassCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return GetMap().size();
}

}  // namespace core
}  // namespace kesto
