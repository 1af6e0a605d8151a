#pragma once
// game::DLC::DownloadManager: fetches the content server's pack list and the
// bytes of every queued pack from one remote content file, in ranged GETs
// through the shared file download (OVVonderFileDownloadMgr), one at a time.
// It lives in the pack worker and runs on the worker's thread only.
//
// The remote content file, little-endian: u32 L, the pack list (L bytes),
// then each pack's bytes at its descriptor's offset. The list: per entry u8
// n, n bytes of name, u16 record format, u16 record size s, s bytes of
// record; format 2 with size 44 is a pack descriptor (PackFiles.h), any
// other record is skipped.
//
// Every answer is checked before it is used: a 206 whose Content-Range
// starts at the asked first byte and holds no more than was asked; anything
// else is neither written nor parsed (message 5, the pack keeps its
// progress). A redirect is followed only to https (http to this machine), at
// most kMaxRedirects hops per request.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/onlinecore/PackFiles.h"
#include "webtools/VonderComponent.h"

namespace game {
namespace DLC {

class DLCThreadManager;

struct ListedPack {
    std::string name;
    PackInfo info;
};

// A list above this many bytes is ignored.
constexpr int32_t kMaxPackListSize = 0x7fff;
// The most pack bytes one request asks for (the inclusive range adds one).
constexpr uint32_t kPackChunkBytes = 2097152;
constexpr uint16_t kPackRecordFormat = 2;

// The descriptors of a pack list: read from the first `listSize` of the
// `received` bytes; a truncated entry ends the list (the entries before it
// count), a negative or too large `listSize` reads nothing.
std::vector<ListedPack> ReadPackList(const uint8_t* data, std::size_t received, int64_t listSize);
// A pack list of `packs` (each a format 2 record of 44 bytes).
std::vector<uint8_t> WritePackList(const std::vector<ListedPack>& packs);

// Whether an answer of `length` bytes, `status` and `contentRange` (the
// header's value) is the range first..last asked for: 206, a Content-Range
// "bytes A-B/T" with A = first, B <= last, and exactly B - A + 1 bytes.
bool IsAskedRange(int status, const std::string& contentRange, uint32_t first, uint32_t last,
                  std::size_t length);

// The remote content file's address: a "dlcUrl" that is a path ("/...")
// names a file of `server` (none without a server); any other is kept.
std::string ResolveContentUrl(const std::string& server, const std::string& dlcUrl);

// The size a packed download unpacks to, from the header at the start of the
// file at `path`; false while the file holds less than the header.
bool ReadUnpackedSize(const std::string& path, uint64_t& size);

class DownloadManager : private OVVonderObserver {
public:
    static constexpr int kMaxRedirects = 3;
    // What each observer operation posts to the worker.
    static constexpr int kMessageListHandled = 1;
    static constexpr int kMessageNetworkError = 2;
    static constexpr int kMessageDownloadError = 3;
    static constexpr int kMessageTimeout = 4;
    static constexpr int kMessageFailure = 5;

    // `contentUrl`: the remote content file (empty: nothing is ever fetched).
    DownloadManager(DLCThreadManager& owner, std::string contentUrl);
    ~DownloadManager() override;
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    void RequestListHeader();
    // Asks for the next chunk of the pack named `name`.
    void RequestPackChunk(const std::string& name);
    // One update of the file download; its callbacks arrive here.
    void Update();
    bool IsBusy() const { return m_busy; }
    int32_t GetListSize() const { return m_listSize; }

private:
    enum RequestType { kNone = 0, kListHeader = 1, kPackList = 2, kPackBytes = 3 };

    void Request(uint32_t first, uint32_t last);
    void RequestFrom(const std::string& url);
    void Post(int kind);
    void HandleListHeader(const uint8_t* data, std::size_t length);
    void HandlePackList(const uint8_t* data, std::size_t length);
    void HandlePackBytes(const uint8_t* data, std::size_t length);

    void OnNetworkError() override;
    void OnRequestTimeout() override;
    void OnDataReceived(int resultCode, const char* data, int length) override;
    void OnRequestFailure(int code, int detail) override;
    void OnRedirect(int status) override;
    void OnDownloadError(int count) override;

    DLCThreadManager& m_owner;
    std::string m_contentUrl;
    bool m_busy = false;
    uint32_t m_rangeFirst = 0;
    uint32_t m_rangeLast = 0;
    int32_t m_listSize = -1;
    int m_requestType = kNone;
    int m_redirects = 0;
    std::string m_packName;
};

}  // namespace DLC
}  // namespace game
