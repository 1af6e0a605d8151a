#pragma once
// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes: the one scratch folder of every test and
// benchmark, so runs in parallel never share a file.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace kesto_test {

class TempDir {
public:
    // Path() is empty when the folder could not be made.
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lark-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        if (made != nullptr) m_path = made;
    }
    ~TempDir() {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing '/'.
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes `bytes` to `name` under the folder, making subfolders as needed.
    // Returns the file's path, or an empty string when it was not written whole.
    std::string Put(const std::string& name, const std::string& bytes) const {
        return Put(name, bytes.data(), bytes.size());
    }
    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) const {
        return Put(name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // Removes `name` under the folder; false when it was not there.
    bool Remove(const std::string& name) const {
        std::error_code ignored;
        return std::filesystem::remove(*this / name, ignored);
    }

    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string Put(const std::string& name, const char* data, std::size_t size) const {
        const std::string full = *this / name;
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ignored);
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
        out.close();
        return out ? full : std::string();
    }

    std::string m_path;
};

}  // namespace kesto_test
