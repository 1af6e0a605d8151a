/*
 * Turns a name given to a file stream into the path to open. ResolvePath works in a fixed order:
 * lower-casing, choice of base folder from the flags, redirect lookup, refusal of parent
 * components, placement under the base or a mount, and last the containment and length checks. The
 * order matters, because a redirect target then goes through the same checks as a caller's name.
 * Base folders and mounts belong to one FileSystem object, while redirects are shared by the whole
 * process through FileTables. No lock guards either, so set them up before names are resolved.
 */
#include "lib/ovf/source/FileSystem.h"

#include <unistd.h>

#include <cctype>
#include <cstring>

namespace ovf {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Only a component that is exactly two dots counts, with both slash kinds as separators: "a/../b"
// and "a\..\b" match, "a..b" does not.
bool HasParentComponent(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (end - start == 2 && path[start] == '.' && path[start + 1] == '.') return true;
        start = end + 1;
    }
    return false;
}

// A lone "/" keeps its only character, so the root does not turn into an empty folder.
std::string WithoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
    return folder;
}

// `path` is `folder` itself or lies below it, compared whole component by component.
bool IsWithin(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    const std::string base = WithoutTrailingSeparators(folder);
    if (!StartsWith(path, base)) return false;
    // After the prefix match, the next character decides: with base "/data", "/data/x" is inside
    // but "/database" is not. A base that still ends in a separator is the root, which needs no
    // further one.
    return path.size() == base.size() || IsSeparator(path[base.size()]) || IsSeparator(base.back());
}

}  // namespace

FileSystem::FileSystem()
    : m_lowerCase(false), m_baseFolders(), m_mounts(), m_mountCount(0), m_workingFolder(nullptr) {}

FileSystem::~FileSystem() = default;

bool FileSystem::SetBaseFolder(int index, const std::string& folder) {
    if (index < 0 || index >= kBaseFolderCount) return false;
    m_baseFolders[index] = folder;
    return true;
}

// An index out of range yields a reference to a static empty string, so the returned reference is
// valid for any index.
const std::string& FileSystem::GetBaseFolder(int index) const {
    static const std::string kNone;
    return index >= 0 && index < kBaseFolderCount ? m_baseFolders[index] : kNone;
}

// Order of adding matters: ResolvePath takes the first entry that matches.
bool FileSystem::AddMount(const std::string& name, const std::string& folder, int extraFlags) {
    if (m_mountCount >= kMaxMounts) return false;
    m_mounts[m_mountCount++] = Mount{name, folder, extraFlags};
    return true;
}

// The pointer is kept but not owned: the destructor does not delete it, so the object must outlive
// its use here.
void FileSystem::SetWorkingFolder(WorkingFolder* workingFolder) {
    m_workingFolder = workingFolder;
}

int FileSystem::BaseFolderIndex(int flags) {
    // Other flag bits are masked off first: 0x0801 selects on 0x0800 and gives index 2.
    switch (flags & kFileLocationMask) {
        case 0x0400:
            return 1;
        case 0x0800:
            return 2;
        case 0x1000:
            return 3;
        case 0x0c00:
            return 4;
        case 0x1800:
            return -1;
        default:
            return 0;  // 0x0000, 0x1400 and 0x1c00
    }
}

std::string FileSystem::Join(const std::string& a, const std::string& b, const std::string& c) {
    std::string result;
    for (const std::string* segment : {&a, &b, &c}) {
        if (segment->empty()) continue;
        if (result.empty()) {
            result = *segment;
            continue;
        }
        // Two slashes at a seam are merged and a missing one is added: "/data/" with "/a" and
        // "/data" with "a" both give "/data/a".
        const bool endsWithSlash = result.back() == '/';
        const bool startsWithSlash = segment->front() == '/';
        if (endsWithSlash && startsWithSlash) {
            result.append(*segment, 1, std::string::npos);
        } else if (!endsWithSlash && !startsWithSlash) {
            result += '/';
            result += *segment;
        } else {
            result += *segment;
        }
    }
    if (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

bool FileSystem::IsInsideFrameworkFolders(const std::string& path, const std::string& selectedBase) const {
    if (IsWithin(path, selectedBase)) return true;
    for (const std::string& base : m_baseFolders) {
        if (IsWithin(path, base)) return true;
    }
    return false;
}

bool FileSystem::ResolvePath(const char* path, int flags, std::string* resolved, int* effectiveFlags) {
    // The outputs are written only on success; after a false return the caller's variables hold
    // what they held before.
    if (path == nullptr) return false;
    std::string name = path;
    if (m_lowerCase) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF. Redirect keys must be lower case to be found while this switch is on.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const int baseIndex = BaseFolderIndex(flags);
    // The working folder is fetched anew on every use.
    std::string currentFolder;
    if (baseIndex < 0) {
        char buffer[2048] = {};
        const bool known = m_workingFolder != nullptr ? m_workingFolder->Get(buffer, sizeof(buffer))
                                                      : getcwd(buffer, sizeof(buffer)) != nullptr;
        // Ends the text even if the installed object filled the whole buffer without a terminator.
        buffer[sizeof(buffer) - 1] = '\0';
        if (known) currentFolder = buffer;
    }
    const std::string& base = baseIndex < 0 ? currentFolder : m_baseFolders[baseIndex];
    int effective = flags;

    const FileTables& tables = FileTables::Get();
    if (!tables.redirects.empty()) {
        // Redirect keys are relative names: with base "/data", both "./maps/a" and "/data/maps/a"
        // are looked up as "maps/a".
        std::size_t skip = 0;
        if (name.size() >= 2 && name[0] == '.' && IsSeparator(name[1])) skip = 2;
        std::string key = name.substr(skip);
        // Only a whole leading base folder is skipped, never part of the name.
        if (!base.empty() && StartsWith(key, base) && key.size() > base.size() &&
            IsSeparator(key[base.size()])) {
            key.erase(0, base.size() + 1);
        }
        const auto hit = tables.redirects.find(key);
        if (hit != tables.redirects.end()) {
            name = hit->second;
            effective |= kFileAlteredHeader | kFileCrcCheck;
        }
    }

    // Checked after the redirect, so a redirect target with a parent component is refused as well.
    if (HasParentComponent(name)) return false;

    std::string result;
    bool unchanged = false;
    if (name.size() >= 2 && name[1] == ':') {
        result = name;
        unchanged = true;
    } else if (StartsWith(name, base)) {
        // This is a plain text prefix: with base "/data", "/database/x" also arrives here, and the
        // component-wise check below then refuses it unless another base folder contains it.
        result = name;
        unchanged = true;
    } else if (!name.empty() && name[0] == '/') {
        const std::size_t second = name.find('/', 1);
        const Mount* mount = nullptr;
        if (second != std::string::npos) {
            const std::string component = name.substr(1, second - 1);
            for (int i = 0; i < m_mountCount && mount == nullptr; ++i) {
                if (StartsWith(m_mounts[i].name, component)) mount = &m_mounts[i];
            }
        }
        if (mount != nullptr) {
            // With base "/data" and a mount "maps" on folder "m", "/maps/a/b" becomes
            // "/data/m/a/b".
            result = Join(base, mount->folder, name.substr(second + 1));
            effective |= mount->extraFlags;
        } else {
            result = name;
            unchanged = true;
        }
    } else {
        // An empty name ends up here when the base is not empty, and resolves to the base folder
        // itself.
        result = Join(base, name);
    }

    // A name used as given may not reach outside the framework's folders.
    if (unchanged && !result.empty() && result[0] == '/' && !IsInsideFrameworkFolders(result, base))
        return false;
    if (result.size() > kMaxResolvedLength) return false;
    *resolved = result;
    *effectiveFlags = effective;
    return true;
}

void FileTables::ResetForTests() {
    Get().SetDefaults();
}

void FileTables::SetDefaults() {
    redirects.clear();
    crcs.clear();
    std::memset(searchFolders, 0, sizeof(searchFolders));
    std::strcpy(searchFolders[0], ".");
    bareNames = false;
}

bool FileTables::SetSearchFolder(int index, const char* folder) {
    // At most 63 characters are accepted, which leaves room for the terminator in the 64-byte slot
    // that strcpy fills below.
    if (index < 0 || index >= kSearchFolders || folder == nullptr ||
        std::strlen(folder) > kSearchFolderLength) {
        return false;
    }
    std::strcpy(searchFolders[index], folder);
    return true;
}

FileTables& FileTables::Get() {
    // Built on first use, so the tables already hold their defaults when other static initialisers
    // reach for them.
    static FileTables tables = [] {
        FileTables made;
        made.SetDefaults();
        return made;
    }();
    return tables;
}

}  // namespace ovf
