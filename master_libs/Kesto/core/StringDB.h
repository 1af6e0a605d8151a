#pragma once
// The process-wide table of interned texts behind kesto::String. It is created
// on first use and never destroyed, so strings in static objects stay valid
// through program exit. One lock guards the table and every class count, so
// strings can be made, copied and released on any thread.

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kesto {
namespace core {

// Case-insensitive hash: h = h * 37 + toupper(byte).
struct CStrHashFunction {
    std::size_t operator()(const char* text) const;
};

// Case-insensitive equality; a null text equals nothing.
struct CStrEqualFunction {
    bool operator()(const char* a, const char* b) const;
};

struct StringDBClass {
    int count = 0;                       // first member: a string's count pointer leads back to its class
    bool dropped = false;                // listed among the classes released to zero since the last sweep
    std::vector<const char*> spellings;  // first one is the class key
};

class StringDB {
public:
    using Map = std::unordered_map<const char*, StringDBClass, CStrHashFunction, CStrEqualFunction>;

    static StringDB& GetInstance();

    // The table, created with the permanent entry of the empty text on first call.
    // Callers must hold GetLock().
    Map& GetMap();

    // Interns `text` (adds one reference to its class). A null text sets spelling
    // and count to null and leaves key untouched.
    void GetString(const char* text, const char*& key, const char*& spelling, int*& count);

    // Adds one reference to a class already held by a string.
    void AddRef(int* count);
    // Removes one reference; every 1001st class that drops to zero triggers a sweep.
    // A sweep visits only the classes released to zero since the previous one.
    void Release(int* count);

    // Frees classes whose count is below 1, or every class when `all` is set.
    // Without `all` it costs time in proportion to the classes released since the
    // previous sweep, not to the size of the table.
    void Cleanup(bool all);

    int GetReleaseCounter() const;
    std::size_t GetClassCount();
    std::mutex& GetLock() { return m_lock; }

private:
    StringDB() = default;
    void CleanupLocked(bool all);

    std::mutex m_lock;
    int m_releaseCounter = 0;
    Map* m_map = nullptr;
    std::vector<StringDBClass*> m_dropped;  // each class at most once
};

}  // namespace core
}  // namespace kesto
