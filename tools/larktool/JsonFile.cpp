/*
 * Reads, checks and writes JSON for larktool on top of jsoncpp and plain POSIX file calls.
 * ReadJsonFile loads a whole file into a string and hands it to ParseJson; callers then test the
 * parsed values with CheckMembers, ReadBool and IntIn. Parse and check failures come back as false
 * plus a message in the caller's error string. Output goes the other way: JsonTextWriter turns a
 * value into text, and both WriteJson forms are built on it.
 */
#include "tools/larktool/JsonFile.h"

#include <fcntl.h>
#include <json/reader.h>
#include <json/writer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <sstream>

#include "tools/larktool/VerbUtil.h"

namespace larktool {

bool Fail(std::string& error, const std::string& path, const std::string& message) {
    error = path + ": " + message;
    return false;
}

bool CheckMembers(const Json::Value& obj, const std::string& path, std::initializer_list<const char*> allowed,
                  std::string& error) {
    if (!obj.isObject()) return Fail(error, path, "expected an object");
    for (const std::string& member : obj.getMemberNames()) {
        bool known = false;
        for (const char* name : allowed) known = known || member == name;
        if (!known) return Fail(error, path, "unknown member \"" + member + "\"");
    }
    return true;
}

std::string Member(const std::string& path, const char* key) {
    return path.empty() ? std::string(key) : path + "." + key;
}

bool ReadBool(const Json::Value& obj, const char* key, bool& out, const std::string& path,
              std::string& error) {
    // A missing member and an explicit null both read as null here, so either one keeps the
    // caller's default.
    const Json::Value& v = obj[key];
    if (v.isNull()) return true;
    if (!v.isBool()) return Fail(error, Member(path, key), "expected true or false");
    out = v.asBool();
    return true;
}

bool IntIn(const Json::Value& v, std::int64_t low, std::int64_t high) {
    return v.isInt64() && v.asInt64() >= low && v.asInt64() <= high;
}

bool ReadFileBytes(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        // Sized once from the file; a file that grows meanwhile is read to its end.
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t at = 0;
        for (;;) {
            // A full buffer must grow before the next read, because a read of length zero returns
            // 0 and would look like the end of the file. A 10-byte file fills its 10 bytes, grows
            // to 4106, gets 0 from the second read and is cut back to 10.
            if (at == out.size()) out.resize(out.size() + 4096);
            const ssize_t n = ::read(fd, out.data() + at, out.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            at += static_cast<std::size_t>(n);
        }
        out.resize(at);
    }
    ::close(fd);
    return ok;
}

bool WriteFileBytes(const std::string& path, const void* bytes, std::size_t length) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const char* at = static_cast<const char*>(bytes);
    bool ok = true;
    // write may take fewer bytes than asked, so the loop moves on by what was taken. A length of
    // zero skips it and leaves an empty file.
    while (ok && length > 0) {
        const ssize_t n = ::write(fd, at, length);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            at += n;
            length -= static_cast<std::size_t>(n);
        }
    }
    // close stands first so that the descriptor is released even after a failed write. Its own
    // result counts because some file systems report a write error only then.
    return ::close(fd) == 0 && ok;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    return WriteFileBytes(path, bytes.data(), bytes.size());
}

bool ParseJson(const std::string& text, Json::Value& out, std::string& error) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = kMaxJsonNesting;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The library throws when the nesting passes the limit; nothing else here throws.
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &out, &error)) return true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    error = "not valid JSON: " + OneLine(error);
    return false;
}

bool ReadJsonFile(const std::string& path, Json::Value& out, std::string& error) {
    std::string text;
    if (!ReadFileBytes(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    return ParseJson(text, out, error);
}

namespace {

std::unique_ptr<Json::StreamWriter> MakeTextWriter() {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
}

}  // namespace

struct JsonTextWriter::State {
    std::unique_ptr<Json::StreamWriter> writer = MakeTextWriter();
    std::ostringstream stream;
};

JsonTextWriter::JsonTextWriter() : m_state(std::make_unique<State>()) {}
// Defined here, where State is complete; with the header's forward declaration alone, unique_ptr
// could not delete it.
JsonTextWriter::~JsonTextWriter() = default;

void JsonTextWriter::Append(const Json::Value& value, std::string& text) {
    // The stream is kept between calls, so the previous value's text must be cleared or it would
    // be appended again.
    m_state->stream.str(std::string());
    m_state->writer->write(value, &m_state->stream);
    text += m_state->stream.str();
    text += '\n';
}

std::string WriteJson(const Json::Value& value) {
    std::string text;
    JsonTextWriter().Append(value, text);
    return text;
}

bool WriteJson(const Json::Value& value, std::FILE* out) {
    const std::string text = WriteJson(value);
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

}  // namespace larktool
