#pragma once
// One typed value of a record database: an int, a float, a string, a byte
// block or a whole nested database. Copies share the byte block and the
// nested database.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesto {
namespace stream {
class IStream;
}
}  // namespace kesto

namespace tamsa {

class RecordDB;

class Record {
public:
    enum Type : int32_t {
        TYPE_NONE = 0,
        TYPE_INT = 1,
        TYPE_FLOAT = 2,
        TYPE_STRING = 3,
        TYPE_BLOB = 4,
        TYPE_RECORDDB = 5,
    };
    using Blob = std::vector<unsigned char>;
    static constexpr std::size_t kMaxTextBytes = 0xFFFF;

    // A TYPE_RECORDDB record starts with an empty nested database.
    explicit Record(Type type = TYPE_NONE);

    // Fills the blob with the whole content of `source` and makes this a blob
    // record. Does nothing on a database's fallback record.
    void Set(kesto::stream::IStream& source);

    // Reads the type, size and payload of one entry. False when the stream is
    // damaged (ends early, sizes beyond the stream, nesting too deep).
    bool Read(kesto::stream::IStream& source);
    // False when the record cannot be stored: a text of 64 KiB or more, or a
    // nested database that cannot be written.
    bool Write(kesto::stream::IStream& target) const;
    // The size field this record writes (for a nested database: 4 plus the
    // nested payload sizes, keys and entry headers left out).
    uint32_t GetPayloadSize() const;

    Type GetType() const { return m_type; }
    bool IsNull() const { return m_null; }
    int32_t GetInt(int32_t fallback = 0) const;
    float GetFloat(float fallback = 0.0f) const;
    void SetInt(int32_t value);
    void SetFloat(float value);
    const std::string& GetText() const { return m_text; }
    // False, changing nothing, for a text of kMaxTextBytes or more: the file
    // stores its length in 16 bits.
    bool SetText(const std::string& text);
    // The blob, made empty first when there is none.
    Blob& GetBlob();
    // The blob, or an empty one when there is none.
    const Blob& GetBlob() const;
    const std::shared_ptr<Blob>& GetBlobPtr() const { return m_blob; }
    // Makes this a blob record holding `bytes`.
    void SetBlob(const void* bytes, std::size_t length);
    std::shared_ptr<RecordDB> GetRecordDB() const { return m_nested; }

private:
    friend class RecordDB;
    bool ReadAt(kesto::stream::IStream& source, int depth);

    bool m_null = false;
    Type m_type = TYPE_NONE;
    uint32_t m_value = 0;
    std::shared_ptr<Blob> m_blob;
    std::shared_ptr<RecordDB> m_nested;
    std::string m_text;
};

}  // namespace tamsa
