/*
 * Runs a pack from its listing to its mounted library. Construction reads the list, loads and
 * verifies each pack's saved state, completes what has fully arrived and does the first mount.
 * Later, the worker adds packs and reports bytes, and a check verifies files, finishes downloads
 * and mounts the results. The private helpers expect m_mutex to be held already; it is recursive
 * because some of them call public methods that lock it again. Table and text loads take only pack
 * names from under the lock.
 */
#include "game/onlinecore/PackManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "game/onlinecore/InstallManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/LibStreamFactory.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {
namespace DLC {

namespace {

const char* const kListFile = "packs.dat";
const char* const kLanguagePattern = "lang_2";
const char* const kSoundPattern = "extra_sound_2";
constexpr int kPackStatusConstant = 116500;

uint64_t SystemMillis() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

// Source for NowMillis, and so for the timing events and the interruption timer; NowSeconds does
// not use it.
uint64_t (*g_clock)() = &SystemMillis;

bool ReadBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// The size of the file at `path`; false when there is none.
bool FileSize(const std::string& path, uint64_t& size) {
    struct stat st {};
    // A directory or other special file counts as absent, and `size` then keeps its old value.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

// The newest valid pack whose name holds `pattern`; the first met wins a tie.
const Pack* Newest(const std::vector<std::unique_ptr<Pack>>& packs, const char* pattern) {
    const Pack* best = nullptr;
    for (const std::unique_ptr<Pack>& pack : packs) {
        if (!pack->IsValid() || pack->name.find(pattern) == std::string::npos) continue;
        // The list runs in descending id, so among equal versions the pack with the higher id
        // wins.
        if (best == nullptr || pack->version > best->version) best = pack.get();
    }
    return best;
}

// The library that `path` holds, when its whole index checks out.
std::shared_ptr<kesto::stream::LibStreamFactory> OpenLibrary(const std::string& path) {
    auto library = std::make_shared<kesto::stream::LibStreamFactory>(path, kesto::ci_string("*"), true);
    if (!library->IsIndexed()) return nullptr;
    return library;
}

}  // namespace

PackManager::PackManager(IPackHost* host) : PackManager(kesto::System::GetCacheFolder(""), host) {}

PackManager::PackManager(const std::string& folder, IPackHost* host)
    : m_folder(folder), m_installer(std::make_unique<PackInstaller>(folder)) {
    // Has to precede ReadList: loading a pack may mount it and call OnPackMounted, which would
    // otherwise reach the null host. The host can therefore be called before this constructor
    // returns.
    SetHost(host);
    if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ReadList();
    CheckPacksLocked();
    // Does nothing when CheckPacksLocked has just finished a download, since that already ran the
    // first mount pass.
    MountPacksLocked(false, false);
}

PackManager::~PackManager() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    WriteList();
    for (const std::unique_ptr<Pack>& pack : m_packs) SaveState(*pack);
}

PackInstaller& PackManager::Installer() const {
    return *m_installer;
}

void PackManager::ReadList() {
    if (m_folder.empty()) return;  // no cache folder: no packs
    std::vector<uint8_t> bytes;
    if (!ReadBytes(m_folder + kListFile, bytes)) {
        WriteList();  // created empty
        return;
    }
    for (const std::string& name : ReadPackNames(bytes)) {
        // Tested before LoadPack, which can mount a library or delete files as a side effect.
        if (Find(name) != nullptr) continue;  // listed twice: the first stands
        std::unique_ptr<Pack> pack = LoadPack(name);
        // A pack that fails to load is left out of m_packs, so its name also disappears from the
        // list file at the next WriteList.
        if (!pack) continue;
        m_packs.push_back(std::move(pack));
        SortList();
    }
}

void PackManager::WriteList() {
    if (m_folder.empty()) return;
    std::vector<std::string> names;
    for (const std::unique_ptr<Pack>& pack : m_packs) names.push_back(pack->name);
    const std::vector<uint8_t> bytes = WritePackNames(names);
    if (!kesto::stream::WriteFileAtomically(m_folder + kListFile, bytes.data(), bytes.size()))
        std::fprintf(stderr, "packs: the pack list cannot be written\n");
}

std::unique_ptr<Pack> PackManager::LoadPack(const std::string& name) {
    const std::string statePath = Installer().GetStatePath(name);
    std::vector<uint8_t> bytes;
    if (!ReadBytes(statePath, bytes)) return nullptr;
    PackState state;
    if (!ReadPackState(bytes.data(), bytes.size(), state)) return nullptr;  // left in place
    auto pack = std::make_unique<Pack>(this);
    pack->name = name;
    // Assigns only the descriptor part, leaving the name and the progress fields alone; those are
    // restored below, once the files and the version have passed.
    static_cast<PackInfo&>(*pack) = state.info;
    if (!Installer().HasFiles(*pack)) return nullptr;
    // Unlike the earlier failures, which leave the files on disk, a refused version has its files
    // removed.
    if (!PassesVersionGate(*pack)) {
        DeleteFiles(*pack);
        return nullptr;
    }
    pack->downloaded = state.downloaded;
    pack->installed = state.installed;
    pack->receivedBytes = state.receivedBytes;
    // Saved again only when the file does not already hold exactly this
    // state: the start runs on the main thread, which avoids a sync per pack.
    const std::vector<uint8_t> saved = WritePackState(pack->GetState());
    // The size test guards std::equal from running past a shorter buffer. It also causes a file
    // with trailing bytes, which ReadPackState accepts, to be rewritten at its exact length.
    if (bytes.size() != saved.size() || !std::equal(saved.begin(), saved.end(), bytes.begin()))
        SaveState(*pack);
    // Must run before the mount: it can reset the pack or clear `installed`, and it skips a pack
    // that is already mounted.
    VerifyFiles(*pack);
    if (pack->IsValid()) Mount(*pack, false);
    return pack;
}

void PackManager::SortList() {
    // Stable, so packs with equal ids keep their relative order: ids 7, 12, 7 become 12, 7, 7 with
    // the first 7 still ahead of the second.
    std::stable_sort(
        m_packs.begin(), m_packs.end(),
        [](const std::unique_ptr<Pack>& a, const std::unique_ptr<Pack>& b) { return DescendingId(*a, *b); });
}

// The caller must hold m_mutex. The pointer stays good across sorting and growth of the list,
// because the vector moves the unique_ptrs and not the packs.
Pack* PackManager::Find(const std::string& name) const {
    for (const std::unique_ptr<Pack>& pack : m_packs) {
        if (pack->name == name) return pack.get();
    }
    return nullptr;
}

std::vector<Pack> PackManager::GetPacks() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<Pack> packs;
    for (const std::unique_ptr<Pack>& pack : m_packs) packs.push_back(*pack);
    return packs;
}

bool PackManager::FindPack(const std::string& name, Pack& out) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Pack* pack = Find(name);
    if (pack == nullptr) return false;
    out = *pack;
    return true;
}

bool PackManager::PassesVersionGate(const Pack& pack) {
    // Matches whole names only: "pets" passes from version 12 and "fox" from version 15, while a
    // name such as "pets_2" is not affected.
    return !((pack.name == "pets" && pack.version <= 11) || (pack.name == "fox" && pack.version <= 14));
}

void PackManager::DeleteFiles(const Pack& pack) {
    // Names the library of this pack's current version only; the library of another version is not
    // removed.
    const PackPaths paths = GetPackPaths(m_folder, pack.name, pack.version);
    for (const std::string* path : {&paths.state, &paths.packed, &paths.library})
        kesto::stream::RemoveFile(*path);
}

void PackManager::SaveState(const Pack& pack) {
    if (m_folder.empty()) return;
    const std::vector<uint8_t> bytes = WritePackState(pack.GetState());
    if (!kesto::stream::WriteFileAtomically(Installer().GetStatePath(pack.name), bytes.data(), bytes.size()))
        std::fprintf(stderr, "packs: a pack's state cannot be written\n");
}

void PackManager::VerifyFiles(Pack& pack) {
    // A mounted pack has its library in use, so its files and state are left alone.
    if (pack.mounted) return;
    uint64_t size = 0;
    // The file may hold more than was recorded, but not less, and one byte more than the pack,
    // which FinishDownload cuts off or ignores. With 600 of 1000 bytes recorded, sizes 600 to 1001
    // pass and 599 or 1002 reset the pack. The cast keeps the + 1 from wrapping at the largest
    // u32. A packed pack needs its download file even once installed, and a pack with nothing
    // fetched yet also takes this branch.
    if (!FileSize(Installer().GetDownloadPath(pack), size) || size < pack.receivedBytes ||
        size > static_cast<uint64_t>(pack.size) + 1) {
        pack.Reset();
        SaveState(pack);
        return;
    }
    if (pack.packed != 0 && pack.installed != 0) {
        const std::string library = Installer().GetLibraryPath(pack);
        if (!FileSize(library, size) || size <= 1) {
            // Clearing `installed` while the download is intact makes the next check unpack again
            // instead of fetching again.
            pack.installed = 0;
            kesto::stream::RemoveFile(library);
        }
    }
}

// Expects all bytes to have been received, which CheckPacksLocked tests first. It checks the
// checksum, trims or unpacks, and opens the library once as a proof before marking the pack
// installed. A pack that is already installed skips straight to being marked downloaded.
bool PackManager::FinishDownload(Pack& pack) {
    if (pack.installed == 0) {
        const std::string download = Installer().GetDownloadPath(pack);
        const std::string library = Installer().GetLibraryPath(pack);
        uint32_t head = 0, tail = 0;
        // Hashes exactly `size` bytes, so a surplus byte at the end of the file does not spoil the
        // match.
        bool ok = pack.HasChecksum() && ComputeFileChecksum(download, pack.size, head, tail) &&
                  head == pack.checksumHead && tail == pack.checksumTail;
        // An unpacked pack has its checksum taken on the download path and is cut on the library
        // path, so this step relies on both naming the same file.
        if (ok && pack.packed == 0) {
            // The last ranged chunk may bring a byte beyond the pack.
            ok = ::truncate(library.c_str(), static_cast<off_t>(pack.size)) == 0;
        } else if (ok) {
            ok = Installer().Unpack(pack, nullptr);
        }
        // The opened library is dropped at once; Mount opens it again.
        ok = ok && OpenLibrary(library) != nullptr;
        const uint32_t seconds = Host().GetGameTime() - pack.queuedAt;
        if (!ok) {
            SendPackStatus(kPackErrorUnpack, pack.name, 100, kPackStatusFailed, seconds);
            pack.Reset();
            SaveState(pack);
            // Together with the interruption timer this records the failure for the worker, which
            // can read both without taking the lock.
            m_lastFailedAttempt = NowSeconds();
            StartInterruptionTimer();
            return false;
        }
        pack.installed = 1;
        SendPackStatus(0, pack.name, 100, kPackStatusInstalled, seconds);
    }
    pack.downloaded = 1;
    // The pack is complete but cannot be used in the running game: it is either past its end date
    // or has to wait for the content reload. Both cases still save the state and return true.
    if (!pack.IsLoadable()) {
        if (IsDateReached(Pack::Today(), pack.endDate)) {
            pack.expired = true;
        } else {
            Host().AddPackWaitingForReload();
            m_pendingRestart = true;
        }
    }
    SaveState(pack);
    return true;
}

void PackManager::CheckPacks() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CheckPacksLocked();
}

void PackManager::CheckPacksLocked() {
    bool changed = false;
    for (const std::unique_ptr<Pack>& pack : m_packs) {
        VerifyFiles(*pack);
        // Still downloading: there is nothing to finish, and the end date does not matter yet.
        if (pack->receivedBytes < pack->size) continue;
        if (pack->downloaded == 0 || pack->installed == 0) {
            FinishDownload(*pack);
            // Set even when FinishDownload failed, so the mount pass below runs in either case.
            changed = true;
        }
        // Reached when the device's date moves back or the pack's end date moves on after it was
        // marked expired.
        if (pack->expired && !IsDateReached(Pack::Today(), pack->endDate)) {
            pack->expired = false;
            Host().AddPackWaitingForReload();
            m_pendingRestart = true;
        }
    }
    // Returns without looking at the timing, so the completion event goes out on a later check
    // that finds nothing to finish.
    if (changed) {
        MountPacksLocked(true, false);
        return;
    }
    // AreAllPacksComplete locks m_mutex again on this thread, which the recursive mutex permits.
    // Zeroing the start afterwards limits the event to one per download run.
    if (AreAllPacksComplete() && m_downloadRunStart != 0) {
        SendPackTiming(kPackTimingAllComplete, m_downloadRunStart);
        m_downloadRunStart = 0;
    }
}

int PackManager::MountPacks(bool force, bool all) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    MountPacksLocked(force, all);
    // The result is 1 whatever was mounted.
    return 1;
}

void PackManager::MountPacksLocked(bool force, bool all) {
    if (!force && m_initialMountDone) return;
    for (const std::unique_ptr<Pack>& pack : m_packs) {
        if (!pack->IsValid()) continue;
        // The first pass takes every valid pack and mounts it without a reload. Later passes need
        // `force`, take only loadable packs unless `all` is set, and ask the host to follow at
        // once.
        if (all || !m_initialMountDone || pack->IsLoadable()) Mount(*pack, m_initialMountDone);
    }
    // Set after the loop, so the whole first pass sees it as false.
    m_initialMountDone = true;
}

bool PackManager::Mount(Pack& pack, bool reload) {
    if (pack.mounted) return true;
    // Repeated here because a pack added by AddOrUpdatePack has not been through LoadPack's test.
    if (!PassesVersionGate(pack)) {
        DeleteFiles(pack);
        return false;
    }
    std::shared_ptr<kesto::stream::LibStreamFactory> library = OpenLibrary(Installer().GetLibraryPath(pack));
    if (!library) {
        // Unpacked again by the next check.
        pack.installed = 0;
        SaveState(pack);
        return false;
    }
    // Set before the host is called, so a host that calls back into the manager does not mount the
    // pack a second time.
    pack.mounted = true;
    // Before an earlier mount of the same name: that one keeps serving the
    // streams it opened, the new bytes serve every later open.
    kesto::stream::StreamManager::GetInstance().AddFactoryFirst(kesto::String(pack.name), std::move(library));
    if (pack.kind == Pack::kStartup) m_startupPackMounted = true;
    // Runs with m_mutex held, on whichever thread did the mount. A host that waits here for
    // another thread needing the manager would block both.
    Host().OnPackMounted(pack, reload);
    return true;
}

std::vector<Pack> PackManager::GetIncompletePacks() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // This query does real work: it may unpack, mount or reset packs before the list is gathered.
    CheckPacksLocked();
    std::vector<Pack> incomplete;
    for (const std::unique_ptr<Pack>& pack : m_packs) {
        if (pack->downloaded == 0 || pack->installed == 0) incomplete.push_back(*pack);
    }
    return incomplete;
}

bool PackManager::AreAllPacksComplete() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A pack past its end date is never fetched: it holds no run back.
    const PackDate today = Pack::Today();
    // Looks at received bytes only, so a pack can count as complete before it is installed. An
    // empty list is complete.
    return std::all_of(m_packs.begin(), m_packs.end(), [&today](const std::unique_ptr<Pack>& pack) {
        return pack->receivedBytes >= pack->size || IsDateReached(today, pack->endDate);
    });
}

bool PackManager::IsPackMounted(uint32_t id) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return std::any_of(m_packs.begin(), m_packs.end(),
                       [id](const std::unique_ptr<Pack>& pack) { return pack->mounted && pack->id == id; });
}

bool PackManager::AddOrUpdatePack(const std::string& name, const PackInfo& info) {
    if (!IsValidPackName(name)) {
        std::fprintf(stderr, "packs: a listed pack name that names no cache file is ignored\n");
        return false;
    }
    // "lang" is refused from content level 2 on; a pack without its checksum
    // words cannot be checked.
    if (info.withdrawn != 0 || info.requiredLevel > kContentLevel || name == "lang" || !info.HasChecksum())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (Pack* known = Find(name)) {
        // The same or an older version changes nothing in the known pack; the answer only says
        // whether bytes are missing. With 300 of 1000 received it is true, with 1000 it is false.
        if (known->version >= info.version) return known->receivedBytes < known->size;
        // The name is already listed, so "packs.dat" needs no rewrite for a newer version.
        known->SetInfo(name, info, true);
        return true;
    }
    auto pack = std::make_unique<Pack>(this);
    pack->SetInfo(name, info, false);
    m_packs.push_back(std::move(pack));
    SortList();
    WriteList();
    return true;
}

bool PackManager::SetReceivedBytes(const std::string& name, uint32_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Pack* pack = Find(name);
    if (pack == nullptr) return false;
    pack->SetReceivedBytes(bytes);
    return true;
}

void PackManager::SetQueuedAt(const std::string& name, uint32_t gameTime) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // FinishDownload subtracts this from the game time to report how long the pack took. An
    // unknown name is ignored.
    if (Pack* pack = Find(name)) pack->queuedAt = gameTime;
}

const char* PackManager::GetTextFileName(int language) {
    static const char* const kFiles[] = {"texts_en", "texts_fr", "texts_sp", "texts_it", "texts_de",
                                         "texts_br", "texts_jp", "texts_kr", "texts_sc", "texts_ru"};
    // The bound must follow the length of kFiles, whose order is the language numbering.
    return language >= 0 && language < 10 ? kFiles[language] : kFiles[0];
}

void PackManager::LoadTexts(int language) {
    if (m_texts == nullptr) return;
    std::vector<std::string> groups;
    {
        // Held only while the names are copied, so the worker is not blocked during the file reads
        // below.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const std::unique_ptr<Pack>& pack : m_packs) {
            if (pack->IsValid()) groups.push_back(pack->name);
        }
    }
    const kesto::String file(GetTextFileName(language));
    m_texts->Clear();
    for (const std::string& group : groups) m_texts->LoadTextFileFromFolder(kesto::String(group), file);
    m_texts->LoadTextFile(file);
    m_texts->SetLanguage(language);
}

std::vector<std::string> PackManager::GetTableSources() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Pack* language = Newest(m_packs, kLanguagePattern);
    const Pack* sound = Newest(m_packs, kSoundPattern);
    std::vector<std::string> sources;
    for (const std::unique_ptr<Pack>& pack : m_packs) {
        if (!pack->IsValid()) continue;
        const Pack* source = pack.get();
        if (pack->IsLoadable()) {
            // The search runs the opposite way from Newest: here the pack's name must be part of
            // the pattern, there the pattern must be part of the name. With "lang_2" at version 3
            // and "lang_21" at version 5, both valid and loadable, "lang_2" is replaced and
            // "lang_21" stays itself, so the result names "lang_21" twice.
            if (language != nullptr && std::string(kLanguagePattern).find(pack->name) != std::string::npos) {
                source = language;
            } else if (sound != nullptr && std::string(kSoundPattern).find(pack->name) != std::string::npos) {
                source = sound;
            }
        }
        sources.push_back(source->name);
    }
    return sources;
}

void PackManager::StartInterruptionTimer() {
    // Stored before the flag, so another thread that sees the timer running does not read a start
    // that is not yet set.
    m_interruptionStart = NowMillis();
    m_interruptionRunning = true;
}

void PackManager::SendPackStatus(int error, const std::string& name, int progress, int status,
                                 uint32_t seconds) {
    // The order of the values is the event's layout, so a new value must not be slipped in
    // between.
    Host().Tracking().SendEventValues(kPackStatusEvent, {error, name, progress, status, kPackStatusConstant,
                                                         seconds, Host().GetTrackingLevel()});
}

void PackManager::SendPackTiming(int value, uint64_t start) {
    Host().Tracking().SendEventValues(kPackTimingEvent,
                                      {value, SecondsSince(start), Host().GetTrackingLevel()});
}

uint32_t PackManager::SecondsSince(uint64_t start) const {
    const uint64_t now = NowMillis();
    // Wall-clock time can be set back; a start in the future then counts as zero.
    uint64_t length = now >= start ? now - start : 0;
    uint64_t paused = 0, resumed = 0;
    Host().GetBackgroundTimes(paused, resumed);
    // Subtracts the background stay only when it lies wholly between start and now, which also
    // keeps the result from going below zero. With start 10000, paused 20000, resumed 50000 and
    // now 70000, 60000 less 30000 gives 30 seconds.
    if (paused >= start && resumed <= now && resumed >= paused) length -= resumed - paused;
    return static_cast<uint32_t>(length / 1000);
}

// Counts on a different clock from NowMillis, so the two must not be compared or subtracted.
uint32_t PackManager::NowSeconds() {
    return static_cast<uint32_t>(kesto::SystemImpl::CurrentTimeMillis() / 1000);
}

uint64_t PackManager::NowMillis() {
    return g_clock();
}

void PackManager::SetClockForTests(uint64_t (*clock)()) {
    g_clock = clock != nullptr ? clock : &SystemMillis;
}

}  // namespace DLC
}  // namespace game
