#pragma once
// The list type of every kind of scene object: objects in the order they were
// added, found by name or id. Short lists are searched from the end; longer
// ones build a name or id index on the first lookup. Either way the last
// object of a name or id wins. The indexes are caches (lookups are const) and
// can be dropped at any time to save memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/core/String.h"

namespace tamsa {

template <class T>
class TSearchable {
public:
    // A list that owns its items deletes them when it is destroyed.
    explicit TSearchable(bool ownsItems = false) : m_owns(ownsItems) {}
    ~TSearchable() {
        if (m_owns) DeleteAll();
    }
    TSearchable(const TSearchable&) = delete;
    TSearchable& operator=(const TSearchable&) = delete;

    void Reserve(std::size_t count) { m_items.reserve(count); }

    void Add(T* item) {
        if (item == nullptr) return;
        m_items.push_back(item);
        if (m_names && item->GetName().length() != 0) (*m_names)[item->GetName()] = item;
        if (m_ids && item->GetId() != 0) (*m_ids)[item->GetId()] = item;
    }

    T* FindByName(const kesto::String& name) const {
        if (name.length() == 0 || m_items.empty()) return nullptr;
        if (m_items.size() <= kLinearLimit) {
            for (std::size_t i = m_items.size(); i-- > 0;) {
                if (m_items[i]->GetName() == name) return m_items[i];
            }
            return nullptr;
        }
        if (!m_names) BuildNameMap();
        if (!m_names) return nullptr;
        auto found = m_names->find(name);
        return found != m_names->end() ? found->second : nullptr;
    }

    T* FindById(std::uint32_t id) const {
        if (id == 0 || m_items.empty()) return nullptr;
        if (m_items.size() <= kLinearLimit) {
            for (std::size_t i = m_items.size(); i-- > 0;) {
                if (m_items[i]->GetId() == id) return m_items[i];
            }
            return nullptr;
        }
        if (!m_ids) BuildIdMap();
        if (!m_ids) return nullptr;
        auto found = m_ids->find(id);
        return found != m_ids->end() ? found->second : nullptr;
    }

    void BuildNameMap() const {
        for (T* item : m_items) {
            if (item->GetName().length() == 0) continue;
            if (!m_names) m_names = std::make_unique<std::unordered_map<kesto::String, T*>>();
            (*m_names)[item->GetName()] = item;
        }
    }

    void BuildIdMap() const {
        for (T* item : m_items) {
            if (item->GetId() == 0) continue;
            if (!m_ids) m_ids = std::make_unique<std::unordered_map<std::uint32_t, T*>>();
            (*m_ids)[item->GetId()] = item;
        }
    }

    void DropMaps() const {
        m_names.reset();
        m_ids.reset();
    }
    bool HasNameMap() const { return m_names != nullptr; }
    bool HasIdMap() const { return m_ids != nullptr; }

    // Deletes every item and empties the list.
    void DeleteAll() { Truncate(0); }

    // Deletes the items from `count` on (undoing a load that failed halfway).
    void Truncate(std::size_t count) {
        if (count >= m_items.size()) return;
        for (std::size_t i = count; i < m_items.size(); ++i) delete m_items[i];
        m_items.resize(count);
        if (count == 0) m_items.shrink_to_fit();
        DropMaps();
    }

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    T* operator[](std::size_t index) const { return m_items[index]; }
    typename std::vector<T*>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T*>::const_iterator end() const { return m_items.end(); }

private:
    static constexpr std::size_t kLinearLimit = 3;

    std::vector<T*> m_items;
    mutable std::unique_ptr<std::unordered_map<kesto::String, T*>> m_names;
    mutable std::unique_ptr<std::unordered_map<std::uint32_t, T*>> m_ids;
    bool m_owns = false;
};

}  // namespace tamsa
