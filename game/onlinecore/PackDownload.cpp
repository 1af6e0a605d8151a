/*
 * Runs the content download as a chain of ranged requests in which each answer starts the next.
 * The four-byte header gives the list length, the list feeds the worker's queue, and a pack's
 * chunks then follow one another until its received count reaches its size. m_requestType says how
 * to read the pending answer, and m_rangeFirst and m_rangeLast what it must cover; m_busy tells
 * the worker whether a transfer is running. Pack progress lives in PackManager, so a download
 * resumes from the stored count.
 */
#include "game/onlinecore/PackDownload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/InstallManager.h"
#include "game/onlinecore/PackManager.h"
#include "webtools/ServiceUrl.h"
#include "webtools/VonderFileDownload.h"

namespace game {
namespace DLC {

namespace {

constexpr int kErrorUnreachable = 49962;
constexpr int kErrorTransfer = 49964;
constexpr int kErrorAnswer = 49965;

uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Digits only, into `value`; false for none or an overflow past 32 bits.
bool ParseNumber(const std::string& text, std::size_t& at, uint64_t& value) {
    // On success `at` stands on the first character that is no digit, where the caller looks for
    // its separator. Testing after each digit keeps the 64-bit value from overflowing: 4294967295
    // passes, 4294967296 does not.
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + static_cast<uint64_t>(text[at] - '0');
        if (value > UINT32_MAX) return false;
        ++at;
    }
    return at > start;
}

// pwrite may store fewer bytes than asked, so the rest is tried again from the new position. An
// interrupted call is repeated; a result of zero counts as failure, since looping on it might not
// end.
bool WriteAll(int fd, const uint8_t* data, std::size_t length, off_t at) {
    while (length > 0) {
        const ssize_t put = ::pwrite(fd, data, length, at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        length -= static_cast<std::size_t>(put);
        at += put;
    }
    return true;
}

}  // namespace

std::string ResolveContentUrl(const std::string& server, const std::string& dlcUrl) {
    if (dlcUrl.empty() || dlcUrl[0] != '/') return dlcUrl;
    if (server.empty()) return std::string();
    // Trailing slashes go because the path brings its own leading one.
    std::string base = server;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + dlcUrl;
}

bool ReadUnpackedSize(const std::string& path, uint64_t& size) {
    // 5 bytes of properties, then the size, little-endian 64 bits.
    uint8_t header[13];
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = ::pread(fd, header, sizeof(header), 0);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof(header))) return false;
    size = 0;
    // Runs from the most significant byte down: header[5] = 0x00 and header[6] = 0x10 with zeros
    // above give 0x1000, which is 4096.
    for (int i = 12; i >= 5; --i) size = (size << 8) | header[i];
    return true;
}

std::vector<ListedPack> ReadPackList(const uint8_t* data, std::size_t received, int64_t listSize) {
    std::vector<ListedPack> packs;
    if (data == nullptr || listSize < 0 || listSize > kMaxPackListSize) return packs;
    // The shorter of the declared and the received length bounds the walk, so a cut answer is not
    // read past its end.
    const std::size_t end = std::min(received, static_cast<std::size_t>(listSize));
    std::size_t at = 0;
    while (at < end) {
        const std::size_t nameLength = data[at++];
        // Written as a subtraction from `end`, which cannot wrap because `at` is not past it. The
        // 4 covers the format and size words read next.
        if (end - at < nameLength + 4) break;
        std::string name(reinterpret_cast<const char*>(data + at), nameLength);
        at += nameLength;
        const uint16_t format = ReadU16(data + at);
        const uint16_t size = ReadU16(data + at + 2);
        at += 4;
        if (end - at < size) break;
        // A record of another kind is still stepped over by its own size, so the entries after it
        // are read.
        if (format == kPackRecordFormat && size == kPackInfoSize)
            packs.push_back(ListedPack{std::move(name), ReadPackInfo(data + at)});
        at += size;
    }
    return packs;
}

std::vector<uint8_t> WritePackList(const std::vector<ListedPack>& packs) {
    std::vector<uint8_t> out;
    for (const ListedPack& pack : packs) {
        // The length field is one byte, so a longer name is cut to 255 bytes to keep the entry
        // readable.
        const std::size_t length = std::min<std::size_t>(pack.name.size(), 255);
        out.push_back(static_cast<uint8_t>(length));
        out.insert(out.end(), pack.name.begin(), pack.name.begin() + static_cast<std::ptrdiff_t>(length));
        PutU16(out, kPackRecordFormat);
        PutU16(out, kPackInfoSize);
        uint8_t info[kPackInfoSize];
        WritePackInfo(pack.info, info);
        out.insert(out.end(), info, info + kPackInfoSize);
    }
    return out;
}

bool IsAskedRange(int status, const std::string& contentRange, uint32_t first, uint32_t last,
                  std::size_t length) {
    if (status != 206 || contentRange.compare(0, 6, "bytes ") != 0) return false;
    std::size_t at = 6;
    uint64_t from = 0, to = 0, total = 0;
    if (!ParseNumber(contentRange, at, from) || at >= contentRange.size() || contentRange[at++] != '-' ||
        !ParseNumber(contentRange, at, to) || at >= contentRange.size() || contentRange[at++] != '/')
        return false;
    if (!(contentRange.substr(at) == "*" ||
          (ParseNumber(contentRange, at, total) && at == contentRange.size())))
        return false;
    // The answer may stop short of the asked end. For 4..107, "bytes 4-107/5000" with 104 bytes
    // passes, and so does "bytes 4-50/5000" with 47; a different start or a byte count that
    // disagrees with the header fails. An empty body fails too, as a range holds at least one
    // byte.
    return from == first && to >= from && to <= last && length == to - from + 1;
}

DownloadManager::DownloadManager(DLCThreadManager& owner, std::string contentUrl)
    : m_owner(owner), m_contentUrl(std::move(contentUrl)) {}

DownloadManager::~DownloadManager() {
    if (!OVVonderFileDownloadMgr::HasInstance()) return;
    OVVonderFileDownloadMgr* manager = OVVonderFileDownloadMgr::GetInstance();
    // The shared manager must not keep a pointer to this object once it is gone; an observer set
    // by someone else is left in place.
    if (manager->GetObserver() == this) manager->SetObserver(nullptr);
}

void DownloadManager::Post(int kind) {
    m_owner.Post(PackWorkerMessage{kind, 0});
}

void DownloadManager::RequestListHeader() {
    // -1 marks the list size as unknown until a new header has been read.
    m_listSize = -1;
    m_requestType = kListHeader;
    Request(0, 3);
}

void DownloadManager::RequestPackChunk(const std::string& name) {
    m_requestType = kPackBytes;
    m_packName = name;
    PackManager* packs = PackManager::GetInstance();
    Pack pack;
    // A pack that is unknown or already complete ends the chain here, leaving the manager idle.
    if (packs == nullptr || !packs->FindPack(name, pack) || pack.receivedBytes >= pack.size) {
        m_busy = false;
        return;
    }
    const uint32_t remaining = std::min(pack.size - pack.receivedBytes, kPackChunkBytes);
    // Added in 64 bits so that the sum cannot wrap before the limit test. A pack at offset 1000
    // with 2097152 of 5000000 bytes received asks for 2098152..4195304.
    const uint64_t first = static_cast<uint64_t>(pack.offset) + pack.receivedBytes;
    const uint64_t last = first + remaining;
    if (last > INT_MAX) {
        // Past what a range of the file download can name.
        m_busy = false;
        Post(kMessageFailure);
        return;
    }
    Request(static_cast<uint32_t>(first), static_cast<uint32_t>(last));
}

void DownloadManager::Request(uint32_t first, uint32_t last) {
    // Kept for the whole request: a redirect asks for the same range again, and the answer is
    // checked against it. The hop count starts afresh with each request.
    m_rangeFirst = first;
    m_rangeLast = last;
    m_redirects = 0;
    // A refused address is never fetched; the worker asks again later.
    if (m_contentUrl.empty() || !ovwebtools::IsAllowedServiceUrl(m_contentUrl)) {
        m_busy = false;
        return;
    }
    RequestFrom(m_contentUrl);
}

void DownloadManager::RequestFrom(const std::string& url) {
    OVVonderFileDownloadMgr* manager = OVVonderFileDownloadMgr::GetInstance();
    // Set before the start, and again for each redirect hop, so that the callbacks of this
    // transfer arrive here.
    manager->SetObserver(this);
    m_busy = manager->StartDownload(url.c_str(), static_cast<int>(m_rangeFirst),
                                    static_cast<int>(m_rangeLast)) != 0;
}

void DownloadManager::Update() {
    OVVonderFileDownloadMgr* manager = OVVonderFileDownloadMgr::GetInstance();
    // The download manager is shared, so it is driven from here only while this object is its
    // observer.
    if (manager->GetObserver() == this) manager->Update();
}

void DownloadManager::OnNetworkError() {
    m_busy = false;
    Post(kMessageNetworkError);
}

void DownloadManager::OnRequestTimeout() {
    m_busy = false;
    Post(kMessageTimeout);
}

void DownloadManager::OnRequestFailure(int, int) {
    m_busy = false;
    Post(kMessageFailure);
}

void DownloadManager::OnRedirect(int) {
    std::string location;
    // Counted before the comparison, so three hops are followed and the fourth is refused. The
    // target must pass the same address check as the original one.
    if (++m_redirects > kMaxRedirects ||
        !OVVonderFileDownloadMgr::GetInstance()->GetHeaderKey("Location", location) ||
        !ovwebtools::IsAllowedServiceUrl(location)) {
        m_busy = false;
        // With the type cleared, OnDataReceived drops an answer that still arrives for this
        // request.
        m_requestType = kNone;
        Post(kMessageFailure);
        return;
    }
    RequestFrom(location);
}

void DownloadManager::OnDownloadError(int count) {
    m_busy = false;
    Post(kMessageDownloadError);
    if (m_packName.empty()) return;
    PackManager* packs = PackManager::GetInstance();
    if (packs == nullptr) return;
    Pack pack;
    const bool known = packs->FindPack(m_packName, pack);
    uint32_t progress = 0;
    // Multiplied in 64 bits before dividing: 1500000 of 2000000 bytes gives 75. The cap keeps a
    // count beyond the pack's size at 100, and an unknown or empty pack reports 0.
    if (known && pack.size != 0 && count > 0)
        progress = std::min<uint64_t>(static_cast<uint64_t>(count) * 100 / pack.size, 100);
    const uint32_t seconds = known ? packs->Host().GetGameTime() - pack.queuedAt : 0;
    // An unreachable network takes precedence. Otherwise a type still set means the answer was
    // outstanding, and a cleared one that it had been taken or its redirect refused.
    const int error = !m_owner.IsNetworkReachable() ? kErrorUnreachable
                      : m_requestType != kNone      ? kErrorTransfer
                                                    : kErrorAnswer;
    packs->SendPackStatus(error, m_packName, static_cast<int>(progress), kPackStatusFailed, seconds);
    m_owner.StartInterruptionTimer();
}

void DownloadManager::OnDataReceived(int resultCode, const char* data, int length) {
    m_busy = false;
    // Cleared before the handlers run, because they may start the next request and set a new type;
    // clearing it afterwards would make that request's answer be ignored.
    const int type = std::exchange(m_requestType, kNone);
    if (type == kNone) return;
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    std::string contentRange;
    OVVonderFileDownloadMgr::GetInstance()->GetHeaderKey("Content-Range", contentRange);
    if (!IsAskedRange(resultCode, contentRange, m_rangeFirst, m_rangeLast, size)) {
        Post(kMessageFailure);
        return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    if (type == kListHeader) {
        HandleListHeader(bytes, size);
    } else if (type == kPackList) {
        HandlePackList(bytes, size);
    } else if (type == kPackBytes) {
        HandlePackBytes(bytes, size);
    }
}

void DownloadManager::HandleListHeader(const uint8_t* data, std::size_t length) {
    if (length < 4) return;
    m_listSize = static_cast<int32_t>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                      (static_cast<uint32_t>(data[3]) << 24));
    if (m_listSize == -1) return;
    // A list too large is ignored (and not fetched); an empty one is handled
    // at once: a range "4-3" would name the rest of the file.
    if (m_listSize < 0 || m_listSize > kMaxPackListSize) return;
    if (m_listSize == 0) {
        HandlePackList(nullptr, 0);
        return;
    }
    m_requestType = kPackList;
    // The list begins after the four length bytes and the range is inclusive, so a length of 104
    // asks for 4..107.
    Request(4, static_cast<uint32_t>(m_listSize) + 3);
}

void DownloadManager::HandlePackList(const uint8_t* data, std::size_t length) {
    if (m_listSize > kMaxPackListSize) return;
    PackManager* packs = PackManager::GetInstance();
    if (packs == nullptr) return;
    for (const ListedPack& listed : ReadPackList(data, length, m_listSize)) {
        // The order matters: a pack that needs a higher level is not recorded, while one past its
        // end date still reaches AddOrUpdatePack but is not queued.
        if (listed.info.requiredLevel <= kContentLevel && packs->AddOrUpdatePack(listed.name, listed.info) &&
            !IsDateReached(Pack::Today(), listed.info.endDate)) {
            Pack pack;
            if (packs->FindPack(listed.name, pack) && m_owner.Enqueue(pack)) {
                // OnDownloadError subtracts this time to report how long the pack has been in
                // progress.
                packs->SetQueuedAt(listed.name, packs->Host().GetGameTime());
                // Set just while it is zero, so later packs of the same run do not move the start.
                if (packs->GetDownloadRunStart() == 0) packs->SetDownloadRunStart(PackManager::NowMillis());
                packs->SendPackStatus(0, listed.name, 0, kPackStatusQueued, 0);
            }
        }
        packs->CheckPacks();
    }
    m_owner.PostQueueLength();
}

void DownloadManager::HandlePackBytes(const uint8_t* data, std::size_t length) {
    PackManager* packs = PackManager::GetInstance();
    Pack pack;
    if (packs == nullptr || !packs->FindPack(m_packName, pack)) return;
    const std::string path = packs->Installer().GetDownloadPath(pack);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;  // listed again by the next check
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    uint64_t fileSize = ok ? static_cast<uint64_t>(st.st_size) : 0;
    // More than the pack and its surplus byte: not this pack's bytes.
    if (ok && fileSize > static_cast<uint64_t>(pack.size) + 1) {
        ok = ::ftruncate(fd, 0) == 0;
        fileSize = 0;
    }
    // The state counts bytes the file does not hold, as after the truncation above. The new chunk
    // is dropped and the count returns to 0, so the request below starts the pack again.
    if (ok && fileSize < pack.receivedBytes) {
        ::close(fd);
        packs->SetReceivedBytes(m_packName, 0);
    } else if (ok) {
        // Never beyond the pack: the inclusive range's surplus byte is dropped.
        const std::size_t keep = std::min<std::size_t>(length, pack.size - pack.receivedBytes);
        // The bytes are on the disk before the state counts them.
        ok = WriteAll(fd, data, keep, static_cast<off_t>(pack.receivedBytes)) && ::fdatasync(fd) == 0;
        // close stands first so that it runs even when the write failed, and its own failure
        // counts as well.
        ok = ::close(fd) == 0 && ok;
        // The stored count is unchanged here, so a later request covers the same bytes and
        // overwrites what was partly written.
        if (!ok) return;
        packs->SetReceivedBytes(m_packName, pack.receivedBytes + static_cast<uint32_t>(keep));
    } else {
        ::close(fd);
        return;
    }
    // The local pack still holds the old count, because the updates above went to the manager; it
    // is looked up again before choosing between the next chunk and the completion check.
    if (!packs->FindPack(m_packName, pack)) return;
    if (pack.receivedBytes < pack.size) {
        RequestPackChunk(m_packName);
    } else {
        packs->CheckPacks();
    }
}

}  // namespace DLC
}  // namespace game
