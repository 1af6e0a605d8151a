#pragma once
// Handles of the audio engine's objects (sound data and emitters): an id, a
// time stamp and a shared reference that keeps the object alive while any
// copy of the handle exists. Two handles are equal when their id and time
// stamp words are; an invalid handle has every word at -1 and no object.

#include <cstdint>
#include <memory>

namespace aurik {

class Handle {
public:
    static constexpr std::uint32_t kInvalidWord = 0xFFFFFFFFu;

    Handle() = default;

    // The id as two 32-bit words: [0] the high word, [1] the low word.
    const std::uint32_t* GetId() const { return m_id; }
    // The object the handle refers to, or null for an invalid handle.
    void* GetObjectPointer() const { return m_object.get(); }
    void SetTimeStamp(std::uint32_t high, std::uint32_t low) {
        m_stamp[0] = high;
        m_stamp[1] = low;
    }
    const std::uint32_t* GetTimeStamp() const { return m_stamp; }
    bool IsValid() const { return m_object != nullptr; }

    bool operator==(const Handle& other) const {
        return m_id[0] == other.m_id[0] && m_id[1] == other.m_id[1] && m_stamp[0] == other.m_stamp[0] &&
               m_stamp[1] == other.m_stamp[1];
    }
    bool operator!=(const Handle& other) const { return !(*this == other); }

protected:
    Handle(std::shared_ptr<void> object, std::uint64_t id, std::uint64_t stamp)
        : m_id{static_cast<std::uint32_t>(id >> 32), static_cast<std::uint32_t>(id)},
          m_stamp{static_cast<std::uint32_t>(stamp >> 32), static_cast<std::uint32_t>(stamp)},
          m_object(std::move(object)) {}

    const std::shared_ptr<void>& Object() const { return m_object; }

private:
    std::uint32_t m_id[2] = {kInvalidWord, kInvalidWord};
    std::uint32_t m_stamp[2] = {kInvalidWord, kInvalidWord};
    std::shared_ptr<void> m_object;
};

class DataSource;
class Emitter;

// Loaded sound data (Engine::LoadDataSource).
class DataHandle : public Handle {
public:
    DataHandle() = default;
    DataHandle(std::shared_ptr<DataSource> data, std::uint64_t id, std::uint64_t stamp)
        : Handle(std::static_pointer_cast<void>(data), id, stamp) {}
    DataSource* Get() const { return static_cast<DataSource*>(GetObjectPointer()); }
    std::shared_ptr<DataSource> Share() const { return std::static_pointer_cast<DataSource>(Object()); }
};

// One voice playing a data source (Engine::CreateEmitter).
class EmitterHandle : public Handle {
public:
    EmitterHandle() = default;
    EmitterHandle(std::shared_ptr<Emitter> emitter, std::uint64_t id, std::uint64_t stamp)
        : Handle(std::static_pointer_cast<void>(emitter), id, stamp) {}
    Emitter* Get() const { return static_cast<Emitter*>(GetObjectPointer()); }
    std::shared_ptr<Emitter> Share() const { return std::static_pointer_cast<Emitter>(Object()); }
};

}  // namespace aurik
