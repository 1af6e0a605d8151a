/*
 * Holds one typed value and moves it to and from a stream as a type byte, a 32-bit size and a
 * payload. Int and float share the 32 bits of m_value, so the type decides how they read back.
 * Nested databases recurse: ReadAt hands depth + 1 to RecordDB::LoadAt, which calls ReadAt again
 * for its entries, and Write alternates with RecordDB::Write in the same way.
 */
#include "datarecords/tamsa/Record.h"

#include <cstring>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LittleEndian.h"

namespace tamsa {

namespace {

void WriteU32(kesto::stream::IStream& s, uint32_t v) {
    uint8_t b[4];
    kesto::stream::StoreU32(b, v);
    s.Write(b, 4);
}

}  // namespace

Record::Record(Type type) : m_type(type) {
    if (type == TYPE_RECORDDB) m_nested = std::make_shared<RecordDB>();
}

void Record::Set(kesto::stream::IStream& source) {
    if (m_null) return;
    // An existing block is refilled in place, so copies of this record that share it see the new
    // bytes. SetBlob allocates a new block instead and leaves such copies as they were.
    if (!m_blob) m_blob = std::make_shared<Blob>();
    m_blob->resize(source.Size());
    const uint32_t got =
        m_blob->empty() ? 0 : source.Read(m_blob->data(), static_cast<uint32_t>(m_blob->size()));
    // A read that delivers fewer bytes than the stream's size shrinks the blob to what arrived.
    m_blob->resize(got);
    m_type = TYPE_BLOB;
}

int32_t Record::GetInt(int32_t fallback) const {
    return m_type == TYPE_INT ? static_cast<int32_t>(m_value) : fallback;
}

float Record::GetFloat(float fallback) const {
    if (m_type != TYPE_FLOAT) return fallback;
    float f;
    // Copies the bit pattern, not the number: 1.0f is kept as 0x3F800000, and a numeric cast would
    // give another value.
    std::memcpy(&f, &m_value, sizeof f);
    return f;
}

void Record::SetInt(int32_t value) {
    m_type = TYPE_INT;
    m_value = static_cast<uint32_t>(value);
}

void Record::SetFloat(float value) {
    m_type = TYPE_FLOAT;
    std::memcpy(&m_value, &value, sizeof m_value);
}

bool Record::SetText(const std::string& text) {
    if (text.size() > kMaxTextBytes) return false;
    m_type = TYPE_STRING;
    m_text = text;
    return true;
}

Record::Blob& Record::GetBlob() {
    if (!m_blob) m_blob = std::make_shared<Blob>();
    return *m_blob;
}

const Record::Blob& Record::GetBlob() const {
    static const Blob kEmpty;
    return m_blob ? *m_blob : kEmpty;
}

void Record::SetBlob(const void* bytes, std::size_t length) {
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    m_blob = std::make_shared<Blob>(b, b + length);
    m_type = TYPE_BLOB;
}

bool Record::Read(kesto::stream::IStream& source) {
    return ReadAt(source, 0);
}

bool Record::ReadAt(kesto::stream::IStream& source, int depth) {
    kesto::stream::ByteReader in(source);
    uint8_t type = 0;
    uint32_t size = 0;
    if (!in.U8(type) || !in.U32(size)) return false;
    m_type = static_cast<Type>(type);
    switch (type) {
        case TYPE_INT:
        case TYPE_FLOAT:
            // The size field is read but not used for numbers and texts: a number is 4 bytes and a
            // text carries its own 16-bit length.
            return in.U32(m_value);
        case TYPE_STRING:
            return in.Text16(m_text);
        case TYPE_BLOB:
            if (size == 0) return true;
            // Checked before the resize, so that a damaged size field does not cause a huge
            // allocation.
            if (!in.CanHold(size, 1)) return false;
            if (!m_blob) m_blob = std::make_shared<Blob>();
            m_blob->resize(size);
            return in.Bytes(m_blob->data(), size);
        case TYPE_RECORDDB:
            // The size field under-counts a nested database; its own count gives its extent.
            if (!m_nested) m_nested = std::make_shared<RecordDB>();
            return m_nested->LoadAt(source, depth + 1);
        default:
            // TYPE_NONE and types this reader does not know: skip the payload whole.
            return in.Skip(size);
    }
}

uint32_t Record::GetPayloadSize() const {
    switch (m_type) {
        case TYPE_INT:
        case TYPE_FLOAT:
            return 4;
        case TYPE_STRING:
            return static_cast<uint32_t>(static_cast<uint16_t>(m_text.size())) + 2;
        case TYPE_BLOB:
            return m_blob ? static_cast<uint32_t>(m_blob->size()) : 0;
        case TYPE_RECORDDB: {
            // Starts with the 4 bytes of the entry count. A nested database with an int and the
            // text "abc" gives 4 + 4 + (3 + 2) = 13.
            uint32_t total = 4;
            if (m_nested) {
                for (const auto& entry : m_nested->GetRecords()) total += entry.second.GetPayloadSize();
            }
            return total;
        }
        default:
            return 0;
    }
}

bool Record::Write(kesto::stream::IStream& target) const {
    // Checked before any byte goes out, so a refused record leaves no part behind.
    if (m_type == TYPE_STRING && m_text.size() > kMaxTextBytes) return false;
    const unsigned char type = static_cast<unsigned char>(m_type);
    target.Write(&type, 1);
    WriteU32(target, GetPayloadSize());
    switch (m_type) {
        case TYPE_INT:
        case TYPE_FLOAT:
            WriteU32(target, m_value);
            break;
        case TYPE_STRING: {
            const uint16_t n = static_cast<uint16_t>(m_text.size());
            uint8_t len[2];
            kesto::stream::StoreU16(len, n);
            target.Write(len, 2);
            if (n != 0) target.Write(m_text.data(), n);
            break;
        }
        case TYPE_BLOB:
            if (m_blob && !m_blob->empty())
                target.Write(m_blob->data(), static_cast<uint32_t>(m_blob->size()));
            break;
        case TYPE_RECORDDB:
            if (m_nested) return m_nested->Write(target);
            // A nested record without a database is written as a count of 0, which reads back as
            // an empty database.
            WriteU32(target, 0);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace tamsa
