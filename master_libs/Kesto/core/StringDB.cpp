#include "master_libs/Kesto/core/StringDB.h"

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace kesto {
namespace core {

namespace {
constexpr int kSweepAfterReleases = 1000;
constexpr std::size_t kInitialBuckets = 11;

static_assert(std::is_standard_layout_v<StringDBClass> && offsetof(StringDBClass, count) == 0,
              "Release finds the class from its count");

StringDBClass* ClassOf(int* count) {
    return reinterpret_cast<StringDBClass*>(count);
}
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
    StringDBClass* cls = ClassOf(count);
    if (!cls->dropped) {
        cls->dropped = true;
        m_dropped.push_back(cls);
    }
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
    if (all) {
        m_dropped.clear();
        for (auto it = m_map->begin(); it != m_map->end();) {
            // The key is the first spelling, so it is freed with them, after erasing.
            std::vector<const char*> spellings = std::move(it->second.spellings);
            it = m_map->erase(it);
            for (const char* s : spellings) std::free(const_cast<char*>(s));
        }
        return;
    }
    // Only a class released to zero can have a count below 1, and every such
    // class is listed: the rest of the table is never visited.
    std::vector<StringDBClass*> dropped;
    dropped.swap(m_dropped);
    for (StringDBClass* cls : dropped) {
        cls->dropped = false;
        if (cls->count >= 1) continue;  // taken again since
        std::vector<const char*> spellings = std::move(cls->spellings);
        m_map->erase(spellings.front());
        for (const char* s : spellings) std::free(const_cast<char*>(s));
    }
    // Keep the list's memory for the next batch, but not a huge one-off.
    dropped.clear();
    if (dropped.capacity() <= 4 * static_cast<std::size_t>(kSweepAfterReleases)) m_dropped.swap(dropped);
}

int StringDB::GetReleaseCounter() const {
    return m_releaseCounter;
}

std::size_t StringDB::GetClassCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return GetMap().size();
}

}  // namespace core
}  // namespace kesto
