/*
 * Carries the community screens' requests to the online user object and its replies back to the
 * screens. A screen call stores its arguments under m_lock, raises a flag and wakes the worker;
 * Pass then copies the arguments out, clears the flags and sends through User(). Replies arrive as
 * observer calls out of the user object's Update: a trophy list binds "trophy.sav" to the
 * signed-in user and awards what is flagged there. The user object lives in the build's Variant,
 * so state objects of one build share it. "trophy.sav" has a lock of its own, m_trophyLock, apart
 * from the one for the asks.
 */
#include "lib/ovlive2/OVLiveManager/OVLiveState.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "lib/ovlive2/client/Utility.h"
#include "webtools/Codecs.h"

namespace ovlive {
namespace {

constexpr char kTrophyFile[] = "trophy.sav";
constexpr char kProfileFile[] = "profile.sav";
// Upload and download use this same key, whatever file name the screen gave.
constexpr char kSaveKey[] = "saveFile";
constexpr size_t kMaxPathLength = 1023;
// The longest sleep between two passes while the user object is enabled; a new ask ends it sooner.
constexpr auto kInFlightStep = std::chrono::milliseconds(10);

// Two kinds of number share this list: the first three are function numbers that OnRequestSuccess
// switches on, the last two are codes that OnRequestFailure receives.
enum : int {
    kReplaceUser = 1,
    kLogin = 15,
    kLogout = 17,
    kNoStoredData = 64,
    kTimedOut = 41,
};

// The first 1,024 bytes of "trophy.sav" over a zeroed record; false when it
// could not be opened.
bool ReadTrophyFile(const std::string& path, TrophyRecord& record) {
    // Cleared before the open, so a caller that goes on after false holds zeros, and HeaderMatches
    // then fails on them.
    record = TrophyRecord();
    const int handle = FileOpen(path.c_str(), "rb");
    if (handle == 0) return false;
    uint8_t bytes[kTrophyFileSize] = {};
    // A file shorter than the record is accepted: only the bytes read are copied and the rest
    // stays zero.
    const size_t read = FileRead(bytes, 1, sizeof bytes, handle);
    FileClose(handle);
    record = ReadTrophyRecord(bytes, read);
    return true;
}

}  // namespace

// The screen starts as the object's own null screen and SetScreen maps nullptr back to it, so
// m_screen can be called without a null check.
LiveState::LiveState(Variant& variant) : m_variant(variant), m_screen(&m_nullScreen) {
    if (m_variant.singleton.load() != nullptr)
        Log("assert %s failed(%d) %s ", "0 == Singleton", 31, m_variant.sourceName);
    m_variant.singleton.store(this);
    m_photo.assign(kPhotoBytesAtStart, 0);
    if (m_variant.logCreation) Log("creating ipad lib instance\n");
    m_variant.initPaths();
    InitSockets();
    // The first state object of a build makes the user object; a later one finds it in the Variant
    // and only takes over as its observer.
    if (m_variant.live == 0 || m_variant.user.load() == nullptr) {
        m_variant.owned = m_variant.makeUser();
        m_variant.user.store(m_variant.owned.get());
        Log("user create\n");
    }
    TakeUser(User());
    ++m_variant.live;
    // m_busy starts true and keeps Run from making a pass; it is cleared once the user object is
    // in place.
    m_busy.store(false);
}

LiveState::~LiveState() {
    // The worker goes first, since it uses both the user object and this object's members.
    StopWorker();
    // The last state object of the build also destroys the user object. The pointer is cleared
    // before its owner is reset, so User() never refers to a deleted object.
    if (--m_variant.live == 0) {
        m_variant.user.store(nullptr);
        m_variant.owned.reset();
        m_variant.retired.reset();
    } else {
        // The shared user object must not report to a state object that is gone.
        User().SetObserver(nullptr);
        User().SetStoredDataTarget(nullptr);
    }
    // compare_exchange_strong overwrites its first argument when it fails, so it needs a local
    // copy. The singleton is cleared only if it still names this object; a newer one stays
    // registered.
    LiveState* self = this;
    m_variant.singleton.compare_exchange_strong(self, nullptr);
}

// Ties a user object to this state object. It runs for the first one and again for each
// replacement, which would otherwise report to nobody and miss the request counter.
void LiveState::TakeUser(VonderUser& user) {
    user.SetObserver(this);
    user.SetRequestsInFlight(m_inFlight.load());
    // A stored-data reply is written to the save file and announced when written.
    user.SetStoredDataTarget([this](const std::string& data) {
        std::string name;
        {
            // Only the name is copied under the lock; the file is written after it is released, so
            // a screen making a request does not wait for the disk.
            std::lock_guard<std::mutex> hold(m_lock);
            name = m_fileName;
        }
        // SaveFile refuses an empty reply and returns 0, so nothing is announced then.
        if (SaveFile(name.c_str(), data.data(), static_cast<int>(data.size())) == 1) Alert("Download done");
    });
}

void LiveState::SetRequestsInFlight(ovwebtools::RequestsInFlight* inFlight) {
    // Kept here as well as passed on, because TakeUser must hand it to a user object made later.
    m_inFlight.store(inFlight);
    User().SetRequestsInFlight(inFlight);
}

void LiveState::HoldAsk() {
    // One ticket covers all asks waiting for the same pass: a trophy request followed by an upload
    // before the worker wakes adds no second one.
    if (!m_asked.Held()) m_asked = ovwebtools::InFlightTicket(m_inFlight.load());
}

void LiveState::SetScreen(LiveScreen* screen) {
    m_screen.store(screen != nullptr ? screen : &m_nullScreen);
}

void LiveState::Alert(const std::string& text) {
    m_screen.load()->StartAlert(text);
}

void LiveState::OnNetworkError() {
    // Function 0 stands for an unknown request; OnRequestFailure takes it as the end of an avatar
    // upload if one is running.
    OnRequestFailure(0, -2);
}

void LiveState::OnRequestTimeout(int function) {
    // A timeout is handled as a failure. For a stored-data download the code 41 differs from
    // kNoStoredData, so the alert is "Download failed".
    OnRequestFailure(function, kTimedOut);
}

void LiveState::OnRequestSuccess(int function, const char* data, int length) {
    Log("[OVLiveState] OnRequestSuccess, fun_id = %d\n", function);
    switch (function) {
        case kReplaceUser: {
            // The user object in whose reply this arrives stays alive until
            // the next replacement: its Update is still running.
            m_variant.retired = std::move(m_variant.owned);
            // The move above has already freed the user object retired by an earlier replacement,
            // so at most one old object is kept besides the current one.
            m_variant.owned = m_variant.makeUser();
            // The pointer must change before TakeUser, because User() reads it.
            m_variant.user.store(m_variant.owned.get());
            TakeUser(User());
            break;
        }
        case kLogin:
            Log("[OVLiveStateLogin] Login OK!!!\n");
            break;
        case kLogout:
            Log("[OVLiveStateLogin] Logout OK!!!\n");
            break;
        case VonderUser::kSetUserStoreData:
            Alert("UploadDone done");
            Log("[FUNCTION_SET_USER_STORE_DATA]  OK!\n");
            break;
        case VonderUser::kUploadUserPhoto:
            Log("[OVLiveStateUser] upload avatar OK!!!\n");
            m_screen.load()->ReloadPage();
            PhotoUploadEnded();
            break;
        case VonderUser::kAwardTrophy:
            Log("[FUNCTION_AWARD_TROPHY] OK!\n");
            break;
        case VonderUser::kGetGameTrophyList: {
            // A negative length counts as 0 and gives an empty list.
            const TrophyList list = ParseTrophyList(data, length > 0 ? static_cast<size_t>(length) : 0);
            Log("[OVLiveStateLogin] Get current game all trophy list OK!\n");
            Log("[OVLiveStateLogin] trophy count %d!\n", list.count);
            // Binding comes before the upload: LoadTrophyData returns flags only when the file
            // carries the user's id, and a file started by SaveTrophyData carries kNoTrophyOwner
            // until it is bound.
            BindTrophyAccount(User().GetUserId());
            UploadTrophyData(list);
            break;
        }
        default:
            break;
    }
}

// A network error does not say whose request it ended: one during the avatar upload ends it.
void LiveState::PhotoUploadEnded() {
    // Pass sets the flag when it sends the photo, so the screen hears of the end once per upload,
    // and a failure with no upload running is ignored.
    if (!m_photoInFlight) return;
    m_photoInFlight = false;
    m_screen.load()->PhotoUploadEnded();
}

void LiveState::OnRequestFailure(int function, int code) {
    if (function == VonderUser::kUploadUserPhoto || function == 0) PhotoUploadEnded();
    if (function == VonderUser::kSetUserStoreData) {
        Alert("Upload failed failed");
    } else if (function == VonderUser::kGetUserStoreData) {
        // Code 64 means there is nothing stored to fetch; any other code is reported as a failed
        // download.
        Alert(code == kNoStoredData ? "No file to download" : "Download failed");
    }
}

void LiveState::CancelRequest() {
    User().Cancel();
}

void LiveState::Run() {
    while (!m_stopRequested.load()) {
        m_passes.fetch_add(1);
        if (!m_busy.load()) Pass();
        // The flags are raised under this same lock, so an ask cannot slip in between the check of
        // the condition and the sleep and be missed.
        std::unique_lock<std::mutex> hold(m_lock);
        const auto asked = [this] {
            return m_stopRequested.load() || m_photoRequested.load() || m_trophiesRequested.load() ||
                   m_uploadRequested.load() || m_downloadRequested.load();
        };
        // An enabled user object needs Update called again to move on, hence the timed wait.
        // Otherwise the worker sleeps until a flag goes up, and does not sleep at all if one was
        // raised during the pass.
        if (User().IsEnabled()) {
            m_wake.wait_for(hold, kInFlightStep, asked);
        } else {
            m_wake.wait(hold, asked);
        }
    }
}

void LiveState::Pass() {
    // Update may deliver a reply that replaces the user object, so the code below asks User()
    // afresh for each call and keeps no reference across it.
    User().Update();
    // The asks this pass sends, taken together with their ticket: it goes
    // back at the pass's end, once each send holds its exchange's own.
    ovwebtools::InFlightTicket asked;
    bool photoAsked = false, trophiesAsked = false, uploadAsked = false, downloadAsked = false;
    std::vector<uint8_t> photo;
    std::string name;
    std::optional<std::string> userId;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The ticket, the flags and their arguments are taken under one lock, so an ask made after
        // this waits whole for the next pass. Several asks of one kind before a pass are sent
        // once, with the latest arguments.
        asked = std::move(m_asked);
        photoAsked = m_photoRequested.exchange(false);
        trophiesAsked = m_trophiesRequested.exchange(false);
        uploadAsked = m_uploadRequested.exchange(false);
        downloadAsked = m_downloadRequested.exchange(false);
        if (photoAsked) photo = m_photo;
        name = m_fileName;
        // The optional keeps "no id set" apart from an empty id; the download below passes null
        // for the first.
        if (m_haveUserId) userId = m_userId;
    }
    if (photoAsked) {
        // Set before the send, so that any failure reported from here on ends the upload for the
        // screen.
        m_photoInFlight = true;
        UploadPhoto(photo.data(), photo.size());
    }
    if (trophiesAsked) {
        Log("upload trophy\n");
        User().sendGetGameTrophyList(-1);
    }
    if (uploadAsked) {
        std::vector<uint8_t> bytes;
        if (LoadFile(name.c_str(), bytes) == 1) {
            // The file goes as text: up to its first zero byte.
            const std::string text(reinterpret_cast<const char*>(bytes.data()),
                                   strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            User().sendSetUserStoreData(kSaveKey, text.c_str());
        } else {
            Alert("No file to upload");
        }
    }
    if (downloadAsked) {
        // The name is checked before asking, since SaveFile would refuse the reply under a name
        // that does not fit.
        if (!FileNameFits(name)) {
            Alert("No file to upload");
        } else {
            User().sendGetUserStoreData(kSaveKey, userId ? userId->c_str() : nullptr);
        }
    }
}

void LiveState::Wake() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_wake.notify_all();
}

void LiveState::StartWorker() {
    // A std::thread that is still joinable must not be assigned to, as that ends the program. The
    // old worker is joined before the stop flag is cleared, or it could miss the stop and run on.
    StopWorker();
    m_stopRequested.store(false);
    m_photoInFlight = false;  // an upload a stop cut short has ended
    m_worker = std::thread([this] { Run(); });
}

void LiveState::StopWorker() {
    {
        // Raising the flag under the lock keeps the worker from falling asleep just after checking
        // it. The join comes after the lock is released, because the worker needs m_lock to leave
        // its wait. Never call this from the worker thread, which cannot join itself.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopRequested.store(true);
        m_wake.notify_all();
    }
    if (m_worker.joinable()) m_worker.join();
}

void LiveState::uploadSaveFile(const char* name) {
    std::lock_guard<std::mutex> hold(m_lock);
    HoldAsk();
    // A null name becomes an empty one, which the worker's pass refuses with an alert. A longer
    // name is cut to 1,023 bytes, which FileNameFits refuses too, since folder and name together
    // must stay below 1,023.
    m_fileName.assign(name != nullptr ? name : "", name != nullptr ? strnlen(name, kFileNameSize - 1) : 0);
    m_uploadRequested.store(true);
    m_wake.notify_all();
}

void LiveState::downloadSaveFile(const char* name) {
    std::lock_guard<std::mutex> hold(m_lock);
    HoldAsk();
    m_fileName.assign(name != nullptr ? name : "", name != nullptr ? strnlen(name, kFileNameSize - 1) : 0);
    m_downloadRequested.store(true);
    m_wake.notify_all();
}

void LiveState::RequestTrophies() {
    std::lock_guard<std::mutex> hold(m_lock);
    HoldAsk();
    m_trophiesRequested.store(true);
    m_wake.notify_all();
}

void LiveState::RequestPhotoUpload(std::vector<uint8_t> png) {
    std::lock_guard<std::mutex> hold(m_lock);
    HoldAsk();
    // The bytes are stored before the flag goes up; a photo still waiting for a pass is replaced.
    m_photo = std::move(png);
    m_photoRequested.store(true);
    m_wake.notify_all();
}

int LiveState::UploadPhoto(const uint8_t* bytes, size_t length) {
    const std::string text = std::string("\"").append(
        ovwebtools::Base64EncodeText(std::string(reinterpret_cast<const char*>(bytes), bytes ? length : 0)));
    return User().sendUploadUserPhoto(text.c_str());
}

std::string LiveState::DocumentFile(const std::string& name) const {
    char path[kPathSize];
    // The buffer holds kPathSize bytes, so LoadFile and SaveFile test FileNameFits before they
    // build a path from a given name.
    MakeDocumentPath(path, name.c_str());
    return path;
}

bool LiveState::FileNameFits(const std::string& name) const {
    // A save file is a plain name inside the documents folder, never a path.
    return IsPlainFileName(name) &&
           std::strlen(DocumentPath()) + name.size() < std::min(kPathSize, kMaxPathLength);
}

// Marks one trophy as unlocked in "trophy.sav" and returns 1, or 0 for an index out of range or a
// failed write. The index is a position in the trophy list, not a trophy id. Reading, changing and
// writing happen under one lock, as BindTrophyAccount may rewrite the file from the worker.
int LiveState::SaveTrophyData(int index) {
    Log("[NotifyTrophy]\n");
    if (index < 0 || index >= static_cast<int>(kTrophyFlagCount)) return 0;
    std::lock_guard<std::mutex> hold(m_trophyLock);
    const std::string path = DocumentFile(kTrophyFile);
    TrophyRecord record;
    if (!ReadTrophyFile(path, record)) Log("[NotifyTrophy] No trophy profile, Create a new profile!\n");
    // A missing file arrives here as zeros, so new and damaged files take the same path: all flags
    // cleared and no owner.
    if (!record.HeaderMatches()) {
        Log("[NotifyTrophy] Header check failed! Clear ALL RECORD!\n");
        record.Reset(kNoTrophyOwner);
    }
    // The flags follow the 15-byte header and the 4-byte owner, so index 3 is byte 15 + 4 + 3 =
    // 22.
    record.bytes[kTrophyHeaderSize + 4 + static_cast<size_t>(index)] = 1;
    if (!WriteFileWhole(path, record.bytes.data(), record.bytes.size())) {
        Log("SaveTrophyData(), Error creating file %s \n", kTrophyFile);
        return 0;
    }
    Log("[NotifyTrophy] end!\n");
    return 1;
}

int LiveState::BindTrophyAccount(int32_t owner) {
    std::lock_guard<std::mutex> hold(m_trophyLock);
    const std::string path = DocumentFile(kTrophyFile);
    TrophyRecord record;
    ReadTrophyFile(path, record);
    if (!record.HeaderMatches()) record.bytes.fill(0);
    // Stamp changes the header and owner alone, so flags already in a valid file survive: a trophy
    // unlocked before sign-in is still set when UploadTrophyData reads it.
    record.Stamp(owner);
    if (!WriteFileWhole(path, record.bytes.data(), record.bytes.size())) {
        Log("BindTrophyAccount(), Error creating file %s \n", kTrophyFile);
        return 0;
    }
    return 1;
}

std::optional<std::vector<uint8_t>> LiveState::LoadTrophyData(int32_t owner) {
    // m_trophyLock is not recursive: this must be called without it, as UploadTrophyData does
    // after BindTrophyAccount has returned and let go of it.
    std::lock_guard<std::mutex> hold(m_trophyLock);
    TrophyRecord record;
    if (!ReadTrophyFile(DocumentFile(kTrophyFile), record)) return std::nullopt;
    // Empty as well when the header is wrong or the file belongs to another owner; the caller gets
    // a copy it can use after the lock is gone.
    return TrophyFlagsFor(record, owner);
}

void LiveState::UploadTrophyData(const TrophyList& list) {
    Log("UploadTrophyData!\n");
    const std::optional<std::vector<uint8_t>> flags = LoadTrophyData(User().GetUserId());
    if (!flags) return;
    Log("UploadTrophyData! trophyCount %d\n", list.count);
    std::vector<int> ids;
    // List and flags are matched by position, up to the shorter of the two. With ids 10, 11, 12
    // and flags 1, 0, 1 the ids sent are 10 and 12.
    for (size_t j = 0; j < list.entries.size() && j < flags->size(); ++j)
        if (((*flags)[j] & 1) != 0) ids.push_back(list.entries[j].id);
    Log("UploadTrophyData! count  %d\n", static_cast<int>(ids.size()));
    // With nothing unlocked no award request is made.
    if (ids.empty()) return;
    Log("sendAwardTrophy! \n");
    User().sendAwardTrophy(ids.data(), static_cast<int>(ids.size()));
}

int LiveState::LoadFile(const char* name, std::vector<uint8_t>& bytes) {
    const std::string given = name != nullptr ? name : "";
    // Names are lowered here and in SaveFile alike, so "Save.DAT" written by one is found by the
    // other. The size limit below keeps 1,024 bytes of the exchange free for the rest of the
    // request.
    const std::string lower = LowerAscii(given);
    // The whole file travels as one request line.
    if (!FileNameFits(lower) || !ReadFileWhole(DocumentFile(lower), bytes, kMaxExchangeBytes - 1024, "r+b")) {
        Log("LoadFile(), Error creating file %s \n", given.c_str());
        // A failed read may leave part of the file in the buffer; the caller gets nothing instead.
        bytes.clear();
        return 0;
    }
    return 1;
}

int LiveState::SaveFile(const char* name, const char* data, int length) {
    // Refused before the file is touched, so an empty reply leaves the existing save as it was.
    if (data == nullptr || length <= 0) {
        Log("[OVLiveState]SaveFile(), Error data!\n");
        return 0;
    }
    const std::string given = name != nullptr ? name : "";
    const std::string lower = LowerAscii(given);
    if (!FileNameFits(lower) || !WriteFileWhole(DocumentFile(lower), data, static_cast<size_t>(length))) {
        Log("[OVLiveState]SaveFile(), Error creating file %s \n", given.c_str());
        return 0;
    }
    return 1;
}

int LiveState::SaveProfile(int remember, const char* name, const char* /*password*/) {
    const auto bytes = ProfileBytes(remember, name);
    if (!WriteFileWhole(DocumentFile(kProfileFile), bytes.data(), bytes.size())) {
        Log("SaveProfile(), Error   file %s \n", kProfileFile);
        return 0;
    }
    return 1;
}

int LiveState::LoadProfile(char* name, int nameSize, char* password, int passwordSize) {
    std::vector<uint8_t> bytes;
    // Larger files than SaveProfile writes are accepted, up to 16 times the size; ReadProfileBytes
    // looks only at the fields at the start.
    if (!ReadFileWhole(DocumentFile(kProfileFile), bytes, kProfileFileSize * 16)) {
        Log("LoadProfile(), File %s not found \n", kProfileFile);
        return 0;
    }
    Profile profile;
    if (!ReadProfileBytes(bytes.data(), bytes.size(), profile)) return 0;
    if (name != nullptr && nameSize > 0) {
        // std::string::copy adds no closing zero. Clearing the buffer and copying at most nameSize
        // - 1 characters leaves one: a buffer of 8 takes 7 characters.
        std::memset(name, 0, static_cast<size_t>(nameSize));
        profile.name.copy(name, std::min(profile.name.size(), static_cast<size_t>(nameSize - 1)));
    }
    // No password is stored: the buffer comes back empty.
    if (password != nullptr && passwordSize > 0) std::memset(password, 0, static_cast<size_t>(passwordSize));
    return 1;
}

void LiveState::SetUid(const char* text) {
    std::string copy = text != nullptr ? text : "";
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_userUid = copy;
    }
    // Called after m_lock is released, on the copy, so the user object is never entered with the
    // lock held.
    User().SetUserUid(copy);
}

void LiveState::SetId(const char* text) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Null and empty are kept apart: after SetId(nullptr) a download is asked for with no id,
        // after SetId("") with an empty one.
        m_haveUserId = text != nullptr;
        m_userId = text != nullptr ? text : "";
    }
    User().SetUserId(text);
}

namespace {

// The values follow the field order of Variant, so a field added there must be added at the same
// place here and in g_tablet. The last five start empty and outlast any single state object.
LiveState::Variant g_phone{"OVLiveManager/OVLiveState",
                           &InitPaths,
                           [] { return std::unique_ptr<VonderUser>(new OVVonderUser); },
                           false,
                           {},
                           {},
                           {},
                           {},
                           0};
LiveState::Variant g_tablet{"OVLiveManager/OVLiveStateIPad",
                            &InitPathsIPad,
                            [] { return std::unique_ptr<VonderUser>(new OVVonderUserIPad); },
                            true,
                            {},
                            {},
                            {},
                            {},
                            0};

// The cast holds because each Variant is passed to the constructor of just one final class. With
// no state object alive this logs and returns null, so callers must be ready for that.
template <typename State>
State* InstanceOf(LiveState::Variant& variant) {
    LiveState* state = variant.singleton.load();
    if (state == nullptr) Log("assert %s failed(%d) %s ", "0 != Singleton", 172, variant.sourceName);
    return static_cast<State*>(state);
}

}  // namespace

OVLiveStateOVLIVE::OVLiveStateOVLIVE() : LiveState(g_phone) {}
OVLiveStateOVLIVE* OVLiveStateOVLIVE::Instance() {
    return InstanceOf<OVLiveStateOVLIVE>(g_phone);
}

OVLiveStateOVLIVEIPAD::OVLiveStateOVLIVEIPAD() : LiveState(g_tablet) {}
OVLiveStateOVLIVEIPAD* OVLiveStateOVLIVEIPAD::Instance() {
    return InstanceOf<OVLiveStateOVLIVEIPAD>(g_tablet);
}

}  // namespace ovlive
