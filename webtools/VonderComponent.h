#pragma once
// The older online client's components and their observer. A component
// reports each request's end through one of the observer's six operations,
// always on the thread that runs the component's update, inside it.

#include <cstddef>

class OVVonderObserver {
public:
    virtual ~OVVonderObserver() = default;
    // The six operations, in slot order.
    virtual void OnNetworkError() = 0;
    virtual void OnRequestTimeout() = 0;
    // `resultCode` is the answer's HTTP status; `data` holds `length` bytes
    // (the whole body), valid during the call only.
    virtual void OnDataReceived(int resultCode, const char* data, int length) = 0;
    virtual void OnRequestFailure(int code, int detail) = 0;
    virtual void OnRedirect(int status) = 0;
    virtual void OnDownloadError(int count) = 0;
};

class OVVonderComponent {
public:
    virtual ~OVVonderComponent() = default;
    // The observer that receives the component's results (none: null). The
    // caller keeps it alive while the component may report.
    virtual void SetObserver(OVVonderObserver* observer) { m_observer = observer; }
    OVVonderObserver* GetObserver() const { return m_observer; }
    // One update; the observer's calls arrive during it.
    virtual void Update() = 0;

protected:
    OVVonderObserver* m_observer = nullptr;
};
