#pragma once
// Where file streams find their files: the framework core's base folders,
// lower-case switch and mount table, the path resolver, and the process-wide
// redirect, CRC and search-folder tables.

#include <cstdint>
#include <map>
#include <string>

namespace ovf {

// Open flags of the file streams.
enum FileFlags : int {
    kFileRead = 0x1,
    kFileWrite = 0x2,
    kFileAtEnd = 0x4,
    kFileTruncate = 0x8,
    kFileCreate = 0x10,
    kFileBareNameFirst = 0x80,
    kFileLocationMask = 0x1c00,
    kFileAlteredHeader = 0x40000,
    kFileCrcCheck = 0x80000,
};

class FileSystem {
public:
    static constexpr int kBaseFolderCount = 5;
    static constexpr int kMaxMounts = 16;
    // Longest resolved name (the resolver's buffer is 2048 bytes).
    static constexpr std::size_t kMaxResolvedLength = 2047;

    struct Mount {
        std::string name;
        std::string folder;
        int extraFlags;
    };

    // Writes the current working folder into a buffer; the default asks the C library.
    class WorkingFolder {
    public:
        virtual ~WorkingFolder() = default;
        virtual bool Get(char* buffer, std::size_t size) = 0;
    };

    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    void SetLowerCase(bool lowerCase) { m_lowerCase = lowerCase; }
    bool SetBaseFolder(int index, const std::string& folder);
    const std::string& GetBaseFolder(int index) const;
    // False when the table already holds 16 entries.
    bool AddMount(const std::string& name, const std::string& folder, int extraFlags);
    // Null restores the C library's answer.
    void SetWorkingFolder(WorkingFolder* workingFolder);

    // Resolves `path` under the folder its location field selects. Writes the
    // name to open and the flags extended by redirects and mounts. Refuses
    // (false) a name with a ".." component, an absolute name outside the
    // framework's folders, and a result longer than 2047 characters.
    bool ResolvePath(const char* path, int flags, std::string* resolved, int* effectiveFlags);

    // Base folder index of a location field; -1 for the current working folder.
    static int BaseFolderIndex(int flags);
    // Joins segments with exactly one '/' between them, skipping empty ones;
    // a trailing '/' is dropped.
    static std::string Join(const std::string& a, const std::string& b, const std::string& c = std::string());

private:
    bool IsInsideFrameworkFolders(const std::string& path, const std::string& selectedBase) const;

    bool m_lowerCase;
    std::string m_baseFolders[kBaseFolderCount];
    Mount m_mounts[kMaxMounts];
    int m_mountCount;
    WorkingFolder* m_workingFolder;
};

// Process-wide tables the file streams read; fill them before files are opened.
struct FileTables {
    struct CrcEntry {
        std::uint32_t crc;
        bool flag;  // kept with the entry, not read by the streams
    };
    static constexpr int kSearchFolders = 8;
    static constexpr int kSearchFolderLength = 63;

    std::map<std::string, std::string> redirects;
    std::map<std::string, CrcEntry> crcs;
    char searchFolders[kSearchFolders][kSearchFolderLength + 1] = {};
    // When set, every open first tries the bare file name (as flag 0x80 does).
    bool bareNames = false;

    // Empty tables, search folder 0 ".", bare names off.
    void SetDefaults();
    bool SetSearchFolder(int index, const char* folder);

    static FileTables& Get();
    // Puts the process-wide tables back to their defaults.
    static void ResetForTests();
};

}  // namespace ovf
