#pragma once
// game::DLC::InstallManager: the file side of the content packs in the cache
// folder: the paths of a pack's files, whether they are there, and the
// unpacking of a packed download into the pack's library. It keeps nothing
// but the folder (the cache folder, or a test's).

#include <cstdint>
#include <functional>
#include <string>

#include "game/onlinecore/PackFiles.h"
#include "master_libs/Kesto/core/Singleton.h"

namespace game {
namespace DLC {

class Pack;

// The file side of the packs of one folder; the pack manager keeps one for
// its folder.
class PackInstaller {
public:
    explicit PackInstaller(std::string folder);

    const std::string& GetFolder() const { return m_folder; }
    std::string GetStatePath(const std::string& name) const;
    std::string GetPackedPath(const std::string& name) const;
    std::string GetLibraryPath(const Pack& pack) const;
    // The file the download lands in: the packed download of a packed pack,
    // else the library.
    std::string GetDownloadPath(const Pack& pack) const;

    // The state file and the download file are there; a state file without
    // its download is deleted.
    bool HasFiles(const Pack& pack) const;

    // The steps of an unpack a test may stop at.
    enum class UnpackStep { kHalfWay, kWritten, kRenamed };

    // Unpacks the packed download into the library: into a file beside it,
    // synced and renamed over it, so a mapped library is never written. The
    // header's size is refused above the LZMA limit, above 64 times the
    // pack's size, and above the folder's free space and what `hasSpace`
    // (when given) grants. False, with
    // the library untouched, on any failure.
    bool Unpack(const Pack& pack, const std::function<bool(uint64_t)>& hasSpace) const;

    // Called at each step of every unpack (tests: a kill at an exact point).
    static void SetStepHook(void (*hook)(UnpackStep));

private:
    std::string m_folder;  // ends in '/', or is empty: no cache folder
};

// The game's installer of the cache folder.
class InstallManager : public Singleton<InstallManager>, public PackInstaller {
public:
    InstallManager();
};

}  // namespace DLC
}  // namespace game
