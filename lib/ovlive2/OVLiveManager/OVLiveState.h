#pragma once
// The community state object of the older community screens, one per build
// (OVLiveStateOVLIVE, OVLiveStateOVLIVEIPAD): it owns the build's online user
// object as its observer, keeps "trophy.sav" and "profile.sav" in the
// documents folder, and runs a worker that turns the screens' flags into
// requests: the avatar upload, the trophy list with the award of trophies
// unlocked here, and a save file's upload and download. The worker sleeps on
// a condition variable while nothing is asked and steps every 10 ms while a
// request is in flight; alerts, page reloads and the avatar upload's end go to
// the screen, which hands them to the main thread without waiting.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovlive2/OVLiveManager/SaveFiles.h"
#include "lib/ovlive2/client/VonderUser.h"
#include "webtools/RequestsInFlight.h"

namespace ovlive {

// The screen controller's side: the calls may come from the worker thread.
class LiveScreen {
public:
    virtual void StartAlert(const std::string& text) = 0;
    virtual void ReloadPage() = 0;
    // The avatar upload's reply has arrived (or the upload failed).
    virtual void PhotoUploadEnded() {}

protected:
    ~LiveScreen() = default;
};

// No screen: nothing is shown or reloaded.
class NullLiveScreen final : public LiveScreen {
public:
    void StartAlert(const std::string&) override {}
    void ReloadPage() override {}
};

class LiveState : public OVVonderObserver {
public:
    // What differs between the builds, and each build's process-wide values.
    struct Variant {
        const char* sourceName;
        void (*initPaths)();
        std::unique_ptr<VonderUser> (*makeUser)();
        bool logCreation;
        std::atomic<LiveState*> singleton{nullptr};
        std::atomic<VonderUser*> user{nullptr};
        std::unique_ptr<VonderUser> owned;
        std::unique_ptr<VonderUser> retired;  // replaced by a function-1 reply
        int live = 0;
    };

    static constexpr size_t kFileNameSize = 1024;
    static constexpr size_t kPhotoBytesAtStart = 16000;

    virtual ~LiveState();
    LiveState(const LiveState&) = delete;
    LiveState& operator=(const LiveState&) = delete;

    void OnNetworkError() override;
    void OnRequestTimeout(int function) override;
    void OnRequestSuccess(int function, const char* data, int length) override;
    void OnRequestFailure(int function, int code) override;
    // The worker loop: returns once a stop was asked.
    void Run();
    virtual void CancelRequest();

    int UploadPhoto(const uint8_t* bytes, size_t length);
    int SaveTrophyData(int index);
    int BindTrophyAccount(int32_t owner);
    std::optional<std::vector<uint8_t>> LoadTrophyData(int32_t owner);
    void UploadTrophyData(const TrophyList& list);
    int LoadFile(const char* name, std::vector<uint8_t>& bytes);
    int SaveFile(const char* name, const char* data, int length);
    // The password is never stored: the key store keeps it.
    int SaveProfile(int remember, const char* name, const char* password);
    int LoadProfile(char* name, int nameSize, char* password, int passwordSize);
    void SetUid(const char* text);
    void SetId(const char* text);

    // The screens' requests (main thread): each stores what it announces
    // before raising its flag and wakes the worker.
    void uploadSaveFile(const char* name);
    void downloadSaveFile(const char* name);
    void RequestTrophies();
    void RequestPhotoUpload(std::vector<uint8_t> png);  // the avatar's PNG bytes

    void SetScreen(LiveScreen* screen);  // nullptr: no screen
    // The program's count of outstanding requests, set before the worker
    // starts; null: none. A screen's request holds a ticket from its ask
    // until the worker has sent it, and each exchange its own until the
    // state object has heard its reply.
    void SetRequestsInFlight(ovwebtools::RequestsInFlight* inFlight);
    // Clears the stop flag and runs Run on a thread of its own; StopWorker
    // asks the stop and joins that thread.
    void StartWorker();
    void StopWorker();
    bool WorkerRunning() const { return m_worker.joinable(); }
    // Passes of the worker loop so far (each wake-up makes one).
    uint64_t WorkerPasses() const { return m_passes.load(); }

    VonderUser& User() const { return *m_variant.user.load(); }

protected:
    explicit LiveState(Variant& variant);

private:
    void Pass();
    void PhotoUploadEnded();
    void Wake();
    // Under m_lock: the ask a screen made holds the clock until the worker's pass sent it.
    void HoldAsk();
    void Alert(const std::string& text);
    void TakeUser(VonderUser& user);
    std::string DocumentFile(const std::string& name) const;
    bool FileNameFits(const std::string& name) const;

    Variant& m_variant;
    NullLiveScreen m_nullScreen;
    std::atomic<LiveScreen*> m_screen;

    std::mutex m_lock;  // guards what the flags announce, and the wake-up
    std::condition_variable m_wake;
    std::string m_fileName;
    std::vector<uint8_t> m_photo;
    std::string m_userUid, m_userId;
    bool m_haveUserId = false;
    std::atomic<ovwebtools::RequestsInFlight*> m_inFlight{nullptr};
    ovwebtools::InFlightTicket m_asked;  // guarded by m_lock
    std::mutex m_trophyLock;             // "trophy.sav" is read, changed and written whole

    std::atomic<bool> m_photoRequested{false};
    std::atomic<bool> m_trophiesRequested{false};
    std::atomic<bool> m_uploadRequested{false};
    std::atomic<bool> m_downloadRequested{false};
    std::atomic<bool> m_busy{true};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<uint64_t> m_passes{0};
    bool m_photoInFlight = false;  // worker thread only
    std::thread m_worker;
};

class OVLiveStateOVLIVE final : public LiveState {
public:
    OVLiveStateOVLIVE();
    static OVLiveStateOVLIVE* Instance();
};

class OVLiveStateOVLIVEIPAD final : public LiveState {
public:
    OVLiveStateOVLIVEIPAD();
    static OVLiveStateOVLIVEIPAD* Instance();
};

}  // namespace ovlive
