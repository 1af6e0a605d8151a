#pragma once
// The older online client's file download: one GET at a time, whole or by a
// byte range, over a transport (the web tools' connection in the program, a
// stand-in in tests). Its update reports how each download ended through the
// observer's slots (VonderComponent.h):
//
//   the download ended with                                  slot
//   no connection, host not found, TLS failure, refused URL  network error
//   no complete answer within the time-out (180000 ms)       request time-out
//   status 301 with a "Location" header                      redirect (301), not followed
//   an empty body, status neither 200 nor 301                request failure (-100, 12)
//   any other complete answer                                data received (status, body)
//   a break after the answer began (cut, body limit)         download error (body bytes received)
//
// OVVonderFileDownloadMgr: the one download the content packs share.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "webtools/VonderComponent.h"

namespace ovwebtools {

class RequestsInFlight;

using VonderHeaders = std::vector<std::pair<std::string, std::string>>;

// How one download ended, as a transport reports it.
struct VonderOutcome {
    std::uint32_t error = 0;          // 0: a complete answer; else the web tools' code (ErrorCodes.h)
    int status = 0;                   // of the answer, or of the broken answer's head (0: none came)
    VonderHeaders headers;            // of a complete answer
    std::string body;                 // of a complete answer
    std::size_t brokenBodyBytes = 0;  // body bytes that came before a break
};

enum class VonderSlot { NetworkError, RequestTimeout, DataReceived, RequestFailure, Redirect, DownloadError };

// The slot the table above gives an outcome.
VonderSlot ChooseVonderSlot(const VonderOutcome& outcome);

// What the file download needs of a transport; called on the update's thread.
class VonderTransport {
public:
    virtual ~VonderTransport() = default;
    // Starts a GET of `url` with `headers`; false when it could not start
    // (then the download ends as a network error).
    virtual bool Start(const std::string& url, const VonderHeaders& headers) = 0;
    // Moves the transfer on; true once it ended, with `outcome` filled.
    virtual bool Poll(VonderOutcome& outcome) = 0;
};

struct VonderDownloadSettings {
    int timeoutMs = 180000;                // no complete answer by then: request time-out
    std::string caFile;                    // the certificate to trust; empty: the process-wide setting
    std::size_t bodyLimit = 0;             // a longer body breaks the download; 0: the connection's own limit
    RequestsInFlight* inFlight = nullptr;  // the program's count of outstanding requests; null: none
};

// The web tools' transport: its own instance, pumped by Poll, and one
// connection kept while scheme, host and port stay the same (its kept-alive
// TCP connection is reused); verification always on; http and https only.
std::unique_ptr<VonderTransport> MakeWebToolsTransport(const VonderDownloadSettings& settings);

}  // namespace ovwebtools

class OVVonderFileDownload : public OVVonderComponent {
public:
    // Over the web tools' transport.
    explicit OVVonderFileDownload(const ovwebtools::VonderDownloadSettings& settings = {});
    explicit OVVonderFileDownload(std::unique_ptr<ovwebtools::VonderTransport> transport);
    ~OVVonderFileDownload() override;

    // A GET of `url`, with "Range: bytes=first-last" when `first` is 0 or
    // more ("bytes=first-" when `last` is below `first`). Ends the current
    // response. 0 for a null URL (nothing starts), else 1; a download that
    // cannot start reports a network error in the next update.
    int DownloadFile(const char* url, int first = -1, int last = -1);
    // Reports the end of the running download to the observer.
    void Update() override;
    bool IsBusy() const { return m_busy; }

    // The value of the current response's header `name` (letter case
    // ignored): 1 and `value`, or 0 when there is no response or no such header.
    int GetHeaderKey(const char* name, std::string& value) const;
    // The current response's HTTP status; 0 when there is none.
    int GetResponseStatus() const;

private:
    std::unique_ptr<ovwebtools::VonderTransport> m_transport;
    bool m_busy = false;
    bool m_startFailed = false;
    bool m_hasResponse = false;  // the ended download's answer (complete, or broken after its head)
    int m_status = 0;
    ovwebtools::VonderHeaders m_headers;
};

class OVVonderFileDownloadMgr : public OVVonderComponent {
public:
    // The single manager, made on first use.
    static OVVonderFileDownloadMgr* GetInstance();
    // Ends the single manager (tests start from a fresh one; its user ends it
    // before the process exits, while TLS is still there).
    static void ResetInstance();
    static bool HasInstance();
    // The settings of the download component a manager made from now on
    // starts with (the program's trust and count of outstanding requests).
    static void SetInstanceSettings(const ovwebtools::VonderDownloadSettings& settings);

    // Gives this manager's observer to its download component and starts the
    // ranged download: 0 without a component or URL, else 1.
    int StartDownload(const char* url, int first, int last);
    // One update of the download component.
    void Update() override;
    // The current download's GetHeaderKey; 0 without a component.
    int GetHeaderKey(const char* name, std::string& value) const;

    // Replaces the download component (null: none). Made with the default
    // settings on first use otherwise.
    void SetDownload(std::shared_ptr<OVVonderFileDownload> download) { m_download = std::move(download); }
    OVVonderFileDownload* GetDownload() const { return m_download.get(); }

private:
    OVVonderFileDownloadMgr();
    std::shared_ptr<OVVonderFileDownload> m_download;
};
