#pragma once
// A list member whose elements are nested entities. The list owns its
// elements and frees each exactly once; it only ever holds entities of its
// element class (the readers refuse any other), so the typed access is safe.

#include <cstddef>
#include <memory>
#include <vector>

#include "datarecords/entities/Entity.h"

class CEntityListBase {
public:
    CEntityListBase() = default;
    CEntityListBase(const CEntityListBase&) = delete;
    CEntityListBase& operator=(const CEntityListBase&) = delete;
    CEntityListBase(CEntityListBase&&) = default;
    CEntityListBase& operator=(CEntityListBase&&) = default;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void Clear() { m_items.clear(); }
    // Frees the elements from position `size` on.
    void Shrink(size_t size) {
        if (size < m_items.size()) m_items.resize(size);
    }
    CEntity* EntityAt(size_t i) const { return m_items[i].get(); }

protected:
    // Appends an element the caller has checked against the element class.
    void AppendChecked(std::unique_ptr<CEntity> entity) {
        if (entity) m_items.push_back(std::move(entity));
    }
    friend class CEntityListAccess;

    std::vector<std::unique_ptr<CEntity>> m_items;
};

template <class T>
class CEntityList : public CEntityListBase {
public:
    T* operator[](size_t i) const { return static_cast<T*>(m_items[i].get()); }
    // Appends an element; a null pointer is ignored.
    void Append(std::unique_ptr<T> entity) { AppendChecked(std::move(entity)); }
};

// The record layer's way into any entity list: it appends only after the
// field's element check has accepted the entity.
class CEntityListAccess {
public:
    static void Append(CEntityListBase& list, std::unique_ptr<CEntity> entity) {
        list.AppendChecked(std::move(entity));
    }
};
