#include "datarecords/tamsa/Record.h"

#include <cstring>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/stream/IStream.h"

namespace tamsa {

namespace {

uint32_t Remaining(kesto::stream::IStream& s) {
    const uint32_t size = s.Size(), pos = s.Tell();
    return pos < size ? size - pos : 0;
}

bool ReadExact(kesto::stream::IStream& s, void* dest, uint32_t count) {
    return count == 0 || s.Read(dest, count) == count;
}

void WriteU32(kesto::stream::IStream& s, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    s.Write(b, 4);
}

}  // namespace

Record::Record(Type type) : m_type(type) {
    if (type == TYPE_RECORDDB) m_nested = std::make_shared<RecordDB>();
}

void Record::Set(kesto::stream::IStream& source) {
    if (m_null) return;
    if (!m_blob) m_blob = std::make_shared<Blob>();
    m_blob->resize(source.Size());
    const uint32_t got = m_blob->empty() ? 0 : source.Read(m_blob->data(), static_cast<uint32_t>(m_blob->size()));
    m_blob->resize(got);
    m_type = TYPE_BLOB;
}

int32_t Record::GetInt(int32_t fallback) const {
    return m_type == TYPE_INT ? static_cast<int32_t>(m_value) : fallback;
}

float Record::GetFloat(float fallback) const {
    if (m_type != TYPE_FLOAT) return fallback;
    float f;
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

bool Record::Read(kesto::stream::IStream& source) { return ReadAt(source, 0); }

bool Record::ReadAt(kesto::stream::IStream& source, int depth) {
    unsigned char header[5] = {};
    if (!ReadExact(source, header, 5)) return false;
    const uint32_t type = header[0];
    const uint32_t size = header[1] | header[2] << 8 | header[3] << 16 | static_cast<uint32_t>(header[4]) << 24;
    m_type = static_cast<Type>(type);
    switch (type) {
        case TYPE_INT:
        case TYPE_FLOAT: {
            unsigned char v[4] = {};
            if (!ReadExact(source, v, 4)) return false;
            m_value = v[0] | v[1] << 8 | v[2] << 16 | static_cast<uint32_t>(v[3]) << 24;
            return true;
        }
        case TYPE_STRING: {
            unsigned char len[2] = {};
            if (!ReadExact(source, len, 2)) return false;
            const uint32_t n = len[0] | len[1] << 8;
            if (n > Remaining(source)) return false;
            m_text.assign(n, '\0');
            return ReadExact(source, m_text.data(), n);
        }
        case TYPE_BLOB:
            if (size == 0) return true;
            if (size > Remaining(source)) return false;
            if (!m_blob) m_blob = std::make_shared<Blob>();
            m_blob->resize(size);
            return ReadExact(source, m_blob->data(), size);
        case TYPE_RECORDDB:
            // The size field under-counts a nested database; its own count gives its extent.
            if (!m_nested) m_nested = std::make_shared<RecordDB>();
            return m_nested->LoadAt(source, depth + 1);
        default:
            // TYPE_NONE and types this reader does not know: skip the payload whole.
            if (size > Remaining(source)) return false;
            source.SeekCur(static_cast<int32_t>(size));
            return true;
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
            const unsigned char len[2] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8)};
            target.Write(len, 2);
            if (n != 0) target.Write(m_text.data(), n);
            break;
        }
        case TYPE_BLOB:
            if (m_blob && !m_blob->empty()) target.Write(m_blob->data(), static_cast<uint32_t>(m_blob->size()));
            break;
        case TYPE_RECORDDB:
            if (m_nested) return m_nested->Write(target);
            WriteU32(target, 0);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace tamsa
