#pragma once
// Bounded little-endian reads from a byte range or from a stream: the one
// reader every file format of the engine decodes with. A read never goes past
// the end of its range; the first read that would fails, and the failure
// sticks (every later read fails too), so a format may read a whole block and
// test Failed() once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace kesto {
namespace stream {

class IStream;

class ByteReader {
public:
    // Reads the `size` bytes at `data`; the caller keeps them alive.
    ByteReader(const void* data, std::size_t size);
    // Reads from the stream's position up to its size; the position moves
    // with each read, so other readers of the stream see where this one ended.
    explicit ByteReader(IStream& stream);

    // Each read fills `out` and returns true, or returns false (and marks the
    // reader failed) when fewer bytes remain; `out` is then left unchanged.
    bool U8(uint8_t& out);
    bool I8(int8_t& out);
    bool U16(uint16_t& out);
    bool I16(int16_t& out);
    bool U32(uint32_t& out);
    bool I32(int32_t& out);
    bool U64(uint64_t& out);
    bool I64(int64_t& out);
    bool F32(float& out);
    bool F64(double& out);
    // The same reads handing back the value; 0 after a failure.
    uint8_t U8();
    uint16_t U16();
    int16_t I16();
    uint32_t U32();

    // `count` raw bytes.
    bool Bytes(void* out, std::size_t count);
    // `count` floats.
    bool F32s(float* out, std::size_t count);
    // A u16 length, then that many bytes.
    bool Text16(std::string& out);
    // One value or `count` values of a plain type stored as they lie in memory
    // (the engine's files are little-endian like every target it runs on).
    template <class T>
    bool Value(T& out) {
        static_assert(std::is_trivially_copyable_v<T>);
        return Bytes(&out, sizeof out);
    }
    template <class T>
    bool Values(T* out, std::size_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        return CanHold(count, sizeof(T)) && Bytes(out, count * sizeof(T));
    }
    // `count` items stored as they lie in memory (little-endian, no padding);
    // the room is checked before anything is allocated.
    template <class T>
    bool Array(std::vector<T>& out, std::size_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!CanHold(count, sizeof(T))) return false;
        out.resize(count);
        return Bytes(out.data(), count * sizeof(T));
    }
    // Moves past `count` bytes.
    bool Skip(std::size_t count);

    // True when `count` items of `itemBytes` each still fit; fails the reader
    // (without moving) when they do not.
    bool CanHold(uint64_t count, uint64_t itemBytes);
    std::size_t Remaining() const;
    // Bytes read so far (a range reader's offset in its range).
    std::size_t Position() const { return m_position; }
    // Marks the read as failed; always false, for `return reader.Fail();`.
    bool Fail();
    bool Failed() const { return m_failed; }

private:
    const uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    IStream* m_stream = nullptr;
    std::size_t m_position = 0;
    bool m_failed = false;
};

}  // namespace stream
}  // namespace kesto
