/*
 * Runs the online session from the game's frame: Update delivers posted results, starts the client
 * when it is due, advances the operation queues and handles completed requests. The main, storage,
 * configuration and synchroniser queues each advance their head only, so operations within one
 * queue run in order while the queues progress side by side. Client callbacks reach the manager
 * through StartLink and leave their results in m_posted or m_completed under a lock, for a later
 * Update to pick up. Town records are marked pending when they change, put by the periodic jobs,
 * and settled by OnPutSucceeded or OnPutFailed.
 */
#include "game/online/session/SyndraManager.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/online/session/ConfigRefresh.h"
#include "game/online/session/SyndraOperations.h"
#include "game/online/social/SyndraCredentials.h"
#include "lib/zephra/source/PlinketBaseMessage.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Plinket.h"
#include "master_libs/Kesto/core/Random.h"
#include "webtools/Codecs.h"

namespace game::sns {

namespace {

constexpr int kSendMessageOperation = 3503;
constexpr int kPlayerTransport = 2;
constexpr int kCustomerCareTransport = 3;

// Changes ASCII letters only and ignores the locale, so the bytes of a UTF-8 character pass
// through unchanged.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Advances the head of `queue` once; answers it when it ended (removed).
std::shared_ptr<ISNSOperation> AdvanceHead(std::deque<std::shared_ptr<ISNSOperation>>& queue) {
    if (queue.empty()) return nullptr;
    // The copied pointer keeps the operation alive past the pop, so the caller can still read its
    // kind and final state.
    std::shared_ptr<ISNSOperation> head = queue.front();
    head->Update();
    if (!head->IsDone()) return nullptr;
    queue.pop_front();
    return head;
}

}  // namespace

// The client's start callback may come on a request thread after the
// manager is gone: it reaches the manager only through this link.
struct CSyndraManager::StartLink {
    // Guards the manager pointer: a callback holds it for as long as it uses the manager, which
    // makes the destructor wait.
    std::mutex lock;
    CSyndraManager* manager = nullptr;
};

CSyndraManager::CSyndraManager(zephra::Zephra* client, SyndraHost host)
    : m_client(client),
      m_host(std::move(host)),
      m_clock(m_host.now),
      m_startLink(std::make_shared<StartLink>()),
      m_portraits(m_host.portraits) {
    // Set before anything can be queued, since a callback that finds null here drops its answer.
    m_startLink->manager = this;
    // A host without its own reader gets one over the client's cache. It reports success only when
    // at least one configuration is cached and reading it returned 0.
    if (!m_host.features.currentConfig && m_client != nullptr) {
        m_host.features.currentConfig = [client = m_client](std::string& text) {
            zephra::Zephra_Kelvane& facade = client->GetZephraKelvane();
            return facade.GetCachedConfigCount() >= 1 && facade.GetCurrentConfig(text) == 0;
        };
    }
    if (!m_host.features.log) m_host.features.log = m_host.log;
    // Comes after the defaults above because it works on this manager and its host, and queues the
    // first synchroniser through it.
    InitRemoteConfig(*this);
    m_friendHandlers.info = [this](zephra::ZephraRequest& request) { OnFriendInfoReceived(request); };
    m_friendHandlers.town = [this](zephra::ZephraRequest& request) { OnFriendTownReceived(request); };
    MakeProfiles();
}

void CSyndraManager::MakeProfiles() {
    if (m_client == nullptr) return;
    ProfileHost profile = m_host.profile;
    if (!profile.now) profile.now = m_clock;
    if (!profile.log) profile.log = m_host.log;
    // Profile work without a poster of its own goes through m_posted, so it runs at the start of a
    // later full frame. The bool that PostResult passes has no meaning here and is ignored.
    if (!profile.post)
        profile.post = [this](std::function<void()> work) {
            PostResult([work = std::move(work)](bool) { work(); }, true);
        };
    m_profiles = std::make_unique<UserProfileManager>(m_client, std::move(profile));
    // A push from the profiles downloads the configuration again.
    m_profiles->AddPushListener([this] { RefreshConfig(); });
}

CSyndraManager::~CSyndraManager() {
    {
        // Waits for a callback that is using the manager right now; those that come later find
        // null. Work already posted holds the raw manager pointer, but it is run by RunPosted
        // alone and disappears with m_posted.
        std::lock_guard<std::mutex> guard(m_startLink->lock);
        m_startLink->manager = nullptr;
    }
    // Queued operations, callbacks and results go without being called.
    m_mainQueue.clear();
    m_storageQueue.clear();
    m_configQueue.clear();
    m_synchronizers.clear();
}

bool CSyndraManager::IsClientInitialized() const {
    return m_client != nullptr && m_client->IsInitialized();
}

void CSyndraManager::Log(const std::string& line) const {
    if (m_host.log) m_host.log(line);
}

// Counts the failures in a row, which the success message later turns into a number of tries.
void CSyndraManager::LogStartFailure(int result) {
    ++m_failedStarts;
    const std::string reason = m_host.describeStartFailure ? m_host.describeStartFailure(result)
                                                           : "result " + std::to_string(result);
    Log("the online client did not start: " + reason +
        "; it tries again in 30 game seconds while the network is reachable");
}

// A partial frame advances operations and completed requests only. Results posted during the call,
// such as a gift's answer, are delivered by the next full frame, because RunPosted comes first.
void CSyndraManager::Update(bool fullFrame) {
    if (fullFrame) {
        RunPosted();
        TryStartClient();
        if (m_profiles != nullptr) m_profiles->Update();
    }
    UpdateOperations();
    HandleCompletedRequests();
}

void CSyndraManager::RunPosted() {
    std::deque<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> guard(m_postLock);
        // Swapping the queue out lets the work run without the lock. A callback may therefore call
        // PostResult itself, and what it posts waits for the next run.
        posted.swap(m_posted);
    }
    for (std::function<void()>& work : posted) work();
}

void CSyndraManager::TryStartClient() {
    if (m_client == nullptr || m_client->IsInitializedOrInitializing()) return;
    const std::uint32_t now = Now();
    // The time of the last attempt is recorded only once Initialize has been called, so an
    // unreachable network does not cost a waiting period: the start is tried on the first full
    // frame that finds it reachable.
    if (m_lastInitAttempt + kInitRetryInterval >= now) return;
    if (!m_host.reachable || !m_host.reachable()) return;
    // The client carries plain data only, so a heap copy of the shared pointer travels with the
    // call. OnClientInitialized frees it; if the call was not queued, it is freed below.
    auto* link = new std::shared_ptr<StartLink>(m_startLink);
    const std::string clientId = m_host.clientId ? m_host.clientId() : std::string();
    const int queued = m_client->Initialize(clientId, 1, &CSyndraManager::OnClientInitialized, link);
    m_lastInitAttempt = now;
    if (queued != 0) {
        delete link;
        // A start that is already under way is not a failure, so it is neither counted nor logged.
        if (queued != zephra::Zephra::kInitializing) LogStartFailure(queued);
    }
}

// May run on a request thread, so it does nothing but post. The state is changed by the posted
// work, in RunPosted.
void CSyndraManager::OnClientInitialized(int, const std::string&, int error, void* data) {
    std::unique_ptr<std::shared_ptr<StartLink>> link(static_cast<std::shared_ptr<StartLink>*>(data));
    std::lock_guard<std::mutex> guard((*link)->lock);
    CSyndraManager* manager = (*link)->manager;
    if (manager == nullptr) return;
    manager->PostResult(
        [manager, error](bool) {
            if (error != 0) {
                manager->LogStartFailure(error);
                return;
            }
            // The successful try counts as well: after two failures the line says 3 tries.
            if (manager->m_failedStarts > 0)
                manager->Log("the online client started after " +
                             std::to_string(manager->m_failedStarts + 1) + " tries");
            manager->m_failedStarts = 0;
            manager->RegisterDevice();
            // The configuration is fetched once the client can reach the service.
            if (manager->m_configQueue.empty()) manager->RefreshConfig();
            if (manager->m_host.clientStarted) manager->m_host.clientStarted();
        },
        error == 0);
}

void CSyndraManager::RegisterDevice() {
    const zephra::DeviceTexts texts = m_client->GetDeviceTexts();
    zephra::ZephraRequest request;
    // No completion handler is given: nothing here waits for the registration or looks at its
    // result.
    request.SetRunAsynchronous(nullptr, nullptr);
    request["model"] = texts[zephra::kDeviceModel];
    request["carrier"] = texts[zephra::kDeviceCarrier];
    request["country"] = Lower(texts[zephra::kDeviceCountry]);
    request["language"] = Lower(m_host.languageCode ? m_host.languageCode() : texts[zephra::kDeviceLanguage]);
    request["accountType"] = m_credentialType;
    m_client->GetZephraCorvale().RegisterDevice(&request);
}

// The login, storage, configuration and periodic work needs a started client. Synchronisers
// advance without one.
void CSyndraManager::UpdateOperations() {
    if (IsClientInitialized()) {
        if (std::shared_ptr<ISNSOperation> ended = AdvanceHead(m_mainQueue)) {
            // An ended login, whether it succeeded or failed, releases the waiting login
            // callbacks; other kinds of operation need no follow-up here.
            if (ended->GetKind() == kLoginKind) FinishLogin(ended->GetState() == ISNSOperation::kSucceeded);
        }
        AdvanceHead(m_storageQueue);
        UpdateConfiguration();
        RunPeriodicJobs();
    }
    UpdateSynchronizers();
}

void CSyndraManager::UpdateConfiguration() {
    // A failed refresh goes again, after a pause: at once it would ask the
    // service on every frame while it fails.
    if (m_refreshRetry && Since(Now(), m_refreshFailedAt, kRefreshRetryInterval)) {
        // Cleared before queueing, so one failure leads to one new refresh; if that fails too, the
        // flag is set again below.
        m_refreshRetry = false;
        RefreshConfig();
    }
    // The service serves one caller at a time: a synchroniser reading its
    // cache goes first.
    if (!m_configQueue.empty() && m_configQueue.front()->GetState() == ISNSOperation::kCreated &&
        !m_synchronizers.empty())
        return;
    // Only a refresh that has not started gives way to the synchronisers. One that is under way
    // keeps advancing even if a synchroniser is queued meanwhile.
    const std::shared_ptr<ISNSOperation> ended = AdvanceHead(m_configQueue);
    if (ended == nullptr || ended->GetState() == ISNSOperation::kSucceeded) return;
    // Any end other than success schedules a retry, with the pause counted from now.
    m_refreshRetry = true;
    m_refreshFailedAt = Now();
}

// Moves the head by one step per call: a new one starts, a running one updates, and one in any
// other state is removed. The next synchroniser therefore starts on a later call.
void CSyndraManager::UpdateSynchronizers() {
    if (m_synchronizers.empty()) return;
    CRMGameFeatureSynchronizer& head = *m_synchronizers.front();
    // Nor does a synchroniser start while a refresh runs.
    const bool refreshing =
        !m_configQueue.empty() && m_configQueue.front()->GetState() != ISNSOperation::kCreated;
    // A refresh that is queued but still in kCreated does not count as running. When both sides
    // are waiting the synchroniser goes first, so they cannot block each other.
    switch (head.GetState()) {
        case CRMGameFeatureSynchronizer::kNew:
            if (refreshing) break;
            head.Start();
            break;
        case CRMGameFeatureSynchronizer::kRunning:
            head.Update();
            break;
        default:
            m_synchronizers.pop_front();
            break;
    }
}

// Each call adds a refresh, even when others are queued; the returned operation lets the caller
// follow its state.
std::shared_ptr<ISNSOperation> CSyndraManager::RefreshConfig() {
    auto refresh = std::make_shared<CSYNOperation_RefreshConfig>(*this);
    m_configQueue.push_back(refresh);
    return refresh;
}

// Without the host's online parameters the synchroniser is dropped, not kept for later.
void CSyndraManager::QueueFeatureSynchronizer(std::shared_ptr<CRMGameFeatureSynchronizer> synchronizer) {
    if (synchronizer == nullptr || !m_host.onlineParams || !m_host.onlineParams()) return;
    m_synchronizers.push_back(std::move(synchronizer));
}

void CSyndraManager::RunPeriodicJobs() {
    const std::uint32_t now = Now();
    // After a failure the record's own retry wait replaces the normal interval, until a success
    // sets it back to 0.
    const auto wait = [](const Pending& flag) { return flag.retryWait > 0 ? flag.retryWait : kPutInterval; };
    // Nothing goes to the cloud before the town's name is known; a snapshot
    // taken before it asks for it each frame until it comes.
    if (m_townName.empty() && !m_townData.empty() && m_host.townName) {
        // The level is set before the name, so the first summary put once the name is known
        // carries both.
        if (m_host.playerLevel) SetLevel(m_host.playerLevel());
        SetTownName(m_host.townName());
    }
    const bool named = !m_townName.empty();
    // Queueing a put does not clear pending; OnPutSucceeded does. A record with no success by the
    // end of its interval is therefore put again.
    if (named && m_townInfo.pending && Since(now, m_lastTownInfoPut, wait(m_townInfo))) PutTownInfo();
    if (named && m_townDataFlag.pending && Since(now, m_lastTownDataPut, wait(m_townDataFlag))) PutTownData();
    if (Since(now, m_lastMessageFetch, kMessageInterval)) GetMessages();
    if (Since(now, m_lastNewsFetch, kNewsInterval) && m_host.hasExternalQuests && m_host.hasExternalQuests())
        GetGameNews();
    if (Since(now, m_lastUnregister, kUnregisterInterval) && m_host.hasPlayer && m_host.hasPlayer() &&
        m_host.isCoppaLimited && m_host.isCoppaLimited()) {
        // The time is taken when the operation is queued, so an unregistration that fails is
        // repeated only after the full interval.
        QueueUnregisterPush(kDeviceCredentialType);
        m_lastUnregister = now;
    }
}

void CSyndraManager::PutTownInfo() {
    Json::Value info(Json::objectValue);
    // The name is encoded for transport, so whatever characters the player typed cannot disturb
    // the record.
    info["kn"] = ovwebtools::Base64EncodeText(m_townName);
    info["lvl"] = Json::Value(static_cast<Json::UInt>(m_level));
    Json::StreamWriterBuilder builder;
    // An empty indentation keeps the record on one line; the writer adds no line end, so one is
    // appended below.
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, info) + "\n";
    QueuePutData(m_credentialType, text, kTownInfoKey);
    m_lastTownInfoPut = Now();
}

void CSyndraManager::PutTownData() {
    QueuePutData(m_credentialType, m_townData, kTownDataKey);
    m_lastTownDataPut = Now();
}

// An early return leaves m_lastMessageFetch alone, so the fetch is due again on the next update
// and starts as soon as a handler and a player exist.
void CSyndraManager::GetMessages() {
    // What a fetch answered is deleted once handled: none without handlers.
    if (!m_handlers.playerMessage && !m_handlers.customerCareMessage) return;
    // Nor before the player who keeps what they bring.
    if (m_host.hasPlayer && !m_host.hasPlayer()) return;
    // The device account's customer-care messages need a fetch of their own only while another
    // account is in use. That makes three fetches then, and two when the device account is the
    // current one.
    if (m_credentialType != kDeviceCredentialType)
        QueueGetMessages(kDeviceCredentialType, kCustomerCareTransport);
    QueueGetMessages(m_credentialType, kCustomerCareTransport);
    QueueGetMessages(m_credentialType, kPlayerTransport);
    m_lastMessageFetch = Now();
}

void CSyndraManager::GetGameNews() {
    if (!m_handlers.news) return;
    // The news is asked for under the device account, whichever account is signed in.
    QueueGetGameNews(kDeviceCredentialType);
    m_lastNewsFetch = Now();
}

void CSyndraManager::OnLaunch() {
    // Forgets the last attempt, so a launch does not have to sit out the rest of the retry
    // interval.
    if (!IsClientInitialized()) m_lastInitAttempt = 0;
}

// The early refusals are posted, so done is not called from inside Login. The posted result is not
// in the operation queues and survives the ClearSession that follows it.
void CSyndraManager::Login(int network, Done done) {
    if (m_host.hasPlayer && m_host.hasPlayer() && m_host.isCoppaLimited && m_host.isCoppaLimited()) {
        if (done) PostResult(std::move(done), false);
        ClearSession();
        return;
    }
    const std::string user = m_host.userId ? m_host.userId(network) : std::string();
    const std::string token = m_host.accessToken ? m_host.accessToken(network) : std::string();
    if (!user.empty() && !token.empty()) {
        m_mainQueue.push_back(
            std::make_shared<CSNSOperation_Login>(*this, network, std::move(done), user, token));
        return;
    }
    if (done) PostResult(std::move(done), false);
}

void CSyndraManager::OnNetworkLoggedOut(unsigned network) {
    // Lets through 4, 5, 6 and 10. The parameter is unsigned, so a negative value arrives as a
    // very large one and is ignored.
    if (network < 4 || network > 10 || (network >= 7 && network <= 9)) return;
    ClearSession();
    // The client is logged out only if the current credentials belong to this network. This has to
    // be checked before the type falls back to the device account on the next line.
    if (static_cast<int>(network) == NetworkOfCredentialType(m_credentialType) && m_client != nullptr)
        m_client->Logout(m_credentialType);
    m_credentialType = kDeviceCredentialType;
    FinishLogin(false);
}

// Queued operations are destroyed without running any further. The pending marks stay, and the
// zeroed times make the put intervals count from 0 instead of from the last put.
void CSyndraManager::ClearSession() {
    m_friendCache.clear();
    m_storageQueue.clear();
    m_mainQueue.clear();
    m_lastTownInfoPut = 0;
    m_lastTownDataPut = 0;
}

void CSyndraManager::NotifyLoginStarted() {
    if (m_loginStarted) m_loginStarted(true);
}

void CSyndraManager::SetCredentialType(int credentialType) {
    const bool changed = credentialType != m_credentialType;
    m_credentialType = credentialType;
    // Setting the same type again must not mark the records, or each repeated login would send
    // them once more.
    if (!changed) return;
    // The records go again under the account friends look up.
    if (!m_townData.empty()) {
        m_townInfo.Mark();
        m_townDataFlag.Mark();
        m_lastTownInfoPut = 0;
        m_lastTownDataPut = 0;
    }
}

bool CSyndraManager::IsLoggedInWith(int network) const {
    return network == NetworkOfCredentialType(m_credentialType);
}

void CSyndraManager::FinishLogin(bool success) {
    // The stored callback is emptied as it is posted, so it is called once per login and may
    // install a new one when it runs.
    if (m_loginCallback) PostResult(std::exchange(m_loginCallback, nullptr), success);
    if (m_signInHandler) PostResult(std::exchange(m_signInHandler, nullptr), success);
}

void CSyndraManager::SetLevel(int level) {
    // An unchanged level does not mark the summary, so callers may report it as often as they like
    // without causing a put.
    if (level == m_level) return;
    m_level = level;
    m_townInfo.Mark();
}

void CSyndraManager::SetTownName(const std::string& name) {
    if (name == m_townName) return;
    m_townName = name;
    m_townInfo.Mark();
}

// Sends nothing itself: it stores the encoded town and marks it, and RunPeriodicJobs puts it when
// it is due. Returns false without a fill function or when the town cannot be written, and the
// previous snapshot then stays in place.
bool CSyndraManager::UpdateTownSnapshot(const std::function<void(COSPSaveGameEntity& save)>& fill) {
    if (!fill) return false;
    if (m_host.playerLevel) SetLevel(m_host.playerLevel());
    if (m_host.townName) SetTownName(m_host.townName());
    COSPSaveGameEntity save;
    fill(save);
    CRecordBufferOutput out;
    if (!CEntityRWRegistry::GetInstance().Write(out, save, 0)) {
        Log("the town could not be written for the cloud");
        return false;
    }
    const std::vector<std::uint8_t>& bytes = out.Bytes();
    m_townData.clear();
    ovwebtools::Base64Encode(bytes.data(), bytes.size(), m_townData, 0);
    m_townDataFlag.Mark();
    return true;
}

// Clears the failure history of the two town records; other keys are ignored.
void CSyndraManager::OnPutSucceeded(const std::string& key, std::uint64_t generation) {
    Pending* flag = key == kTownInfoKey ? &m_townInfo : key == kTownDataKey ? &m_townDataFlag : nullptr;
    if (flag == nullptr) return;
    if (flag->failures > 0)
        Log("the cloud record \"" + key + "\" was stored after " + std::to_string(flag->failures + 1) +
            " tries");
    flag->failures = 0;
    flag->retryWait = 0;
    // A put carries the generation it was queued with. If one from generation 3 succeeds while the
    // record already stands at 4, newer data is still waiting, so pending stays set and the record
    // goes again.
    if (flag->generation == generation) flag->pending = false;
}

// Leaves pending set, so RunPeriodicJobs repeats the put after the retry wait. Only the first
// failure in a row is logged.
void CSyndraManager::OnPutFailed(const std::string& key, const std::string& reason) {
    Pending* flag = key == kTownInfoKey ? &m_townInfo : key == kTownDataKey ? &m_townDataFlag : nullptr;
    if (flag == nullptr) return;
    if (flag->failures++ == 0)
        Log("the cloud record \"" + key + "\" was not stored (" + reason +
            "): it goes again, each wait longer");
    // The wait starts at kPutRetryFirst and doubles with each further failure (once, twice, four
    // times that value) until kPutRetryMost caps it.
    flag->retryWait = flag->retryWait == 0 ? kPutRetryFirst : std::min(flag->retryWait * 2, kPutRetryMost);
    // The wait counts from the failure.
    (key == kTownInfoKey ? m_lastTownInfoPut : m_lastTownDataPut) = Now();
}

// Gives 0 when the last put did not fail, and for keys that are not town records.
std::uint32_t CSyndraManager::PutRetryWait(const std::string& key) const {
    return key == kTownInfoKey ? m_townInfo.retryWait : key == kTownDataKey ? m_townDataFlag.retryWait : 0;
}

std::shared_ptr<ISNSOperation> CSyndraManager::QueuePutData(int credentialType, const std::string& data,
                                                            const std::string& key) {
    // Read when the put is queued, not when it is answered, so a change made in between can be
    // told apart. Other keys carry 0, which OnPutSucceeded never looks at.
    const std::uint64_t generation = key == kTownInfoKey   ? m_townInfo.generation
                                     : key == kTownDataKey ? m_townDataFlag.generation
                                                           : 0;
    auto put =
        std::make_shared<CSNSOperation_PutDataToBramholt>(*this, credentialType, data, key, generation);
    m_storageQueue.push_back(put);
    return put;
}

std::shared_ptr<ISNSOperation> CSyndraManager::QueueGetData(int credentialType, const std::string& owner,
                                                            const std::string& key) {
    auto get = std::make_shared<CSNSOperation_GetDataFromBramholt>(*this, credentialType, owner, key);
    // Reads go to the main queue and puts to the storage queue, so a slow put does not hold up a
    // read.
    m_mainQueue.push_back(get);
    return get;
}

std::shared_ptr<ISNSOperation> CSyndraManager::QueueGetMessages(int credentialType, int transport) {
    auto fetch = std::make_shared<CSYNOperation_GetMessages>(*this, credentialType, transport);
    m_mainQueue.push_back(fetch);
    return fetch;
}

std::shared_ptr<ISNSOperation> CSyndraManager::QueueDeleteMessages(int credentialType, int transport,
                                                                   const std::string& ids) {
    auto remove = std::make_shared<CSYNOperation_DeleteMessages>(*this, credentialType, transport, ids);
    m_mainQueue.push_back(remove);
    return remove;
}

std::shared_ptr<ISNSOperation> CSyndraManager::QueueGetGameNews(int credentialType) {
    auto news = std::make_shared<CSYNOperation_GetGameNews>(*this, credentialType, m_host.gameId);
    m_mainQueue.push_back(news);
    return news;
}

std::shared_ptr<ISNSOperation> CSyndraManager::QueueRegisterPush(int credentialType) {
    // Without a token source in the host, the operation is queued with an empty token.
    auto push = std::make_shared<CSNSOperation_RegisterAPNS>(
        *this, credentialType, m_host.pushToken ? m_host.pushToken() : std::string());
    m_storageQueue.push_back(push);
    return push;
}

std::shared_ptr<ISNSOperation> CSyndraManager::QueueUnregisterPush(int credentialType) {
    auto push = std::make_shared<CSYNOperation_UnregisterAPNS>(
        *this, credentialType, m_host.pushToken ? m_host.pushToken() : std::string());
    m_storageQueue.push_back(push);
    return push;
}

// Reports through PostResult in every case, so onAnswer runs in a later full frame and never
// inside this call. A gift refused before or at sending is answered here; one that was sent is
// answered by HandleSentMessage.
void CSyndraManager::SendGift(const std::string& senderName, const std::string& recipient, int templateId,
                              int amount, Done done) {
    // The lowercase key has to equal the one HandleSentMessage rebuilds from the request's
    // username and credential type, which are both taken from this key further down.
    const std::string key = Lower(recipient);
    m_giftCallbacks[key] = Callbacks{[this, done] { PostResult(done, true); },
                                     [this, done](const std::string&) { PostResult(done, false); }};
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    const std::shared_ptr<CTemplateEntity> item =
        templates != nullptr ? templates->GetItemById(templateId) : nullptr;
    if (item == nullptr || !IsClientInitialized()) {
        Log(item == nullptr ? "a gift of an unknown item was not sent" : "a gift was not sent: offline");
        PostResult(std::move(done), false);
        return;
    }
    std::string user;
    // A failed lookup may leave anything in the text, so it is emptied and the sender then
    // consists of the credential type with no id.
    if (m_client->GetCredentialDetails(m_credentialType, 0, user) != 0) user.clear();
    Json::Value gift(Json::objectValue);
    gift["name"] = item->GetName();
    gift["value"] = std::to_string(amount);
    Json::Value body(Json::objectValue);
    body["gifts"].append(gift);
    zephra::PlinketBaseMessage message;
    message.senderCredential = BuildCredential(m_credentialType, user);
    message.senderName = senderName;
    message.parameters["type"] = "gift";
    // The host's present level is preferred; m_level is the last one reported to the manager.
    message.parameters["BMLV"] = std::to_string(m_host.playerLevel ? m_host.playerLevel() : m_level);
    message.body = Json::StyledWriter().write(body);
    zephra::ZephraRequest request;
    request.SetMessage(message);
    // The answer may come after the manager went: it reaches it through the link.
    request.SetRunAsynchronous(
        [link = m_startLink](zephra::ZephraRequest completed) {
            // Holding the lock while the request is stored keeps the manager from being destroyed
            // in the middle of it.
            std::lock_guard<std::mutex> guard(link->lock);
            if (link->manager != nullptr) link->manager->AddCompletedRequest(completed);
        },
        this);
    request["accountType"] = m_credentialType;
    request["transport"] = kPlayerTransport;
    request["username"] = StripCredentialType(key);
    request["credential_type"] = static_cast<int>(game::sns::GetCredentialType(key));
    request["replace_label"] = "";
    request["delay"] = 0;
    request["payload"] = Json::Value();
    // The send's own id, 128 random bits: a retry of it is kept once.
    std::string id;
    for (int word = 0; word < 4; ++word) {
        // Eight hex digits and the terminating zero. Leading zeros are kept, so 0x1F gives
        // 0000001f and four words always make 32 digits.
        char hex[9];
        std::snprintf(
            hex, sizeof hex, "%08x",
            static_cast<unsigned>(m_host.randomWord ? m_host.randomWord() : kesto::core::RandomWord()));
        id += hex;
    }
    request["message_id"] = id;
    const int queued = m_client->GetZephraPlinket().SendMessageToUser(&request);
    // A refused send is answered here and now, with the result code in the log.
    if (queued != 0) {
        Log("a gift was not sent: the online client refused it (" + std::to_string(queued) + ")");
        PostResult(std::move(done), false);
    }
}

// May be called from any thread. The value is bound to the callback now, and an empty callback is
// dropped so RunPosted never has to check.
void CSyndraManager::PostResult(Done callback, bool value) {
    if (!callback) return;
    std::lock_guard<std::mutex> guard(m_postLock);
    m_posted.push_back([callback = std::move(callback), value] { callback(value); });
}

void CSyndraManager::OnRequestCompleted(zephra::ZephraRequest request, void* manager) {
    if (manager != nullptr) static_cast<CSyndraManager*>(manager)->AddCompletedRequest(request);
}

// Stores a copy under a lock of its own, because completions may arrive on a client thread;
// HandleCompletedRequests works through them in the update.
void CSyndraManager::AddCompletedRequest(const zephra::ZephraRequest& request) {
    std::lock_guard<std::mutex> guard(m_requestLock);
    m_completed.push_back(request);
}

void CSyndraManager::HandleCompletedRequests() {
    std::deque<zephra::ZephraRequest> completed;
    {
        std::lock_guard<std::mutex> guard(m_requestLock);
        // As with posted work, the lock is not held while the requests are handled, so new
        // completions can be added meanwhile.
        completed.swap(m_completed);
    }
    for (zephra::ZephraRequest& request : completed) HandleSentMessage(request);
}

void CSyndraManager::HandleSentMessage(zephra::ZephraRequest& request) {
    // Other operations and messages on other transports are not gifts, and are ignored.
    if (request.GetOperationCode() != kSendMessageOperation) return;
    if (request["transport"].asInt() != kPlayerTransport) return;
    const std::string key =
        BuildCredential(request["credential_type"].asInt(), request["username"].asString());
    // An unknown key creates an entry without callbacks, in which case nothing is called.
    Callbacks& entry = m_giftCallbacks[key];
    if (request.GetResponseCode() == 0) {
        if (entry.onSuccess) entry.onSuccess();
    } else if (entry.onError) {
        entry.onError(std::string());
    }
}

FriendTownLimits CSyndraManager::FriendLimits() const {
    FriendTownLimits limits;
    limits.nameFilter = m_host.nameFilter;
    // Without a level count from the host the limit is 1, the strictest value used here.
    limits.maxLevel = m_host.levelCount ? m_host.levelCount() : 1;
    return limits;
}

// Compares the ids without their credential types. If there is no client or the lookup fails, the
// own id is empty, so a credential that has an id is not taken for the player's own.
bool CSyndraManager::IsOwnUser(const std::string& credential) const {
    std::string own;
    if (m_client == nullptr || m_client->GetCredentialDetails(m_credentialType, 0, own) != 0) own.clear();
    return StripCredentialType(credential) == own;
}

void CSyndraManager::RequestStoredData(int credentialType, const std::string& credential,
                                       const std::string& key) {
    QueueGetData(credentialType, credential, key);
}

// Fetches a friend's stored town into target. Returns false for a missing target or the player's
// own town, after calling onError; true means that the fetch is queued, and OnFriendTownReceived
// reports the outcome.
bool CSyndraManager::LoadFriendTown(std::shared_ptr<COSPSaveGameEntity> target, const std::string& id,
                                    bool isDeviceId, std::function<void()> onLoaded,
                                    std::function<void(const std::string&)> onError) {
    if (target == nullptr || IsOwnUser(id)) {
        if (onError) onError(std::string());
        return false;
    }
    // A device id comes bare and gets its type here, whereas any other id is expected to carry its
    // type already. The result is the key under which the answer looks up its callbacks and
    // target.
    const std::string credential = isDeviceId ? BuildCredential(kDeviceCredentialType, id) : id;
    const int readType = isDeviceId ? kDeviceCredentialType : m_credentialType;
    // Stored before the request is queued. A second fetch of the same town replaces both entries,
    // so the answer goes to the newest caller.
    m_friendTownCallbacks[credential] = {std::move(onLoaded), std::move(onError)};
    m_friendTargets[credential] = std::move(target);
    Log("fetching the town of " + credential);
    RequestStoredData(readType, credential, kTownDataKey);
    return true;
}

// Afterwards an answer still on its way finds no target, and OnFriendTownReceived drops it.
void CSyndraManager::DropFriendTown(const std::string& credential) {
    m_friendTownCallbacks.erase(credential);
    m_friendTargets.erase(credential);
}

void CSyndraManager::OnFriendTownReceived(zephra::ZephraRequest& request) {
    const std::string credential = request["credential"].asString();
    const unsigned type = sns::GetCredentialType(credential);
    const auto target = m_friendTargets.find(credential);
    if (target == m_friendTargets.end() || target->second == nullptr) {
        Log("a friend town arrived that no one waits for; dropped");
        return;
    }
    // Tracked before the town is read, so a town that is refused below is reported too. Other
    // credential types are not tracked.
    if ((type == 0 || type == 6 || type == 12) && m_host.track) {
        const int network = type == 0 ? 52009 : type == 6 ? 52008 : 52011;
        // The friend-visit origin flag is never set: always 55633.
        m_host.track(13051, {TrackingValue(55633), TrackingValue(network),
                             TrackingValue(m_host.trackingLevel ? m_host.trackingLevel() : 0)});
    }
    std::string text;
    request.GetResponseText(text);
    // Holds the target through the callbacks, which may drop or replace its entry in the map.
    const std::shared_ptr<COSPSaveGameEntity> save = target->second;
    // A callback may start a new fetch of the same town: they are copied first.
    const auto found = m_friendTownCallbacks.find(credential);
    const Callbacks callbacks = found != m_friendTownCallbacks.end() ? found->second : Callbacks();
    std::string why;
    if (!ReadTownData(text, FriendLimits(), *save, &why)) {
        Log("a friend town was refused: " + why);
        if (callbacks.onError) callbacks.onError(std::string());
        return;
    }
    // The owner's credential is noted only if the save really holds a map state; a null or
    // different entity gives null here and is skipped.
    if (auto* town = dynamic_cast<CMapStateEntity*>(save->m_entity1.get())) {
        town->SetString1(credential);
        const auto cached = m_friendCache.find(credential);
        // For a friend who is not a device account, the name and level in the cache replace those
        // that came with the town. Without a cache entry the save keeps its own.
        if (type != kDeviceCredentialType && cached != m_friendCache.end() && cached->second != nullptr) {
            save->SetString1(cached->second->GetDisplayName());
            save->SetInt1(cached->second->GetLevel());
        }
    }
    Log("the town of " + credential + " arrived: " + std::to_string(save->m_mapElements.size()) +
        " elements");
    if (callbacks.onSuccess) callbacks.onSuccess();
}

// Turns a friend's town summary into a cache entry. An answer without text, an unreadable summary
// or the player's own record leaves the cache as it was.
void CSyndraManager::OnFriendInfoReceived(zephra::ZephraRequest& request) {
    if (request.GetResponseState() != zephra::ZephraRequest::kResponseText) return;
    const std::string credential = request["credential"].asString();
    std::string text;
    request.GetResponseText(text);
    FriendInfo info;
    if (!ReadTownInfo(text, FriendLimits(), info)) {
        Log("a friend's town summary did not read; ignored");
        return;
    }
    if (IsOwnUser(credential)) return;
    // A fresh entity replaces the cached one instead of changing it, so a holder of the earlier
    // pointer keeps consistent old values.
    auto entry = std::make_shared<CFriendCacheDataEntity>();
    entry->SetFriendId(credential);
    entry->SetDisplayName(info.name);
    entry->SetLevel(info.level);
    m_friendCache[credential] = std::move(entry);
    Log("friend cache: " + credential + " \"" + info.name + "\" level " + std::to_string(info.level));
    if (m_host.friendCached) m_host.friendCached(m_portraits);
}

std::shared_ptr<CFriendCacheDataEntity> CSyndraManager::GetRandomFriend() {
    // The caller gets a blank entry instead of null, which also avoids a division by zero in the
    // modulo below.
    if (m_friendCache.empty()) return std::make_shared<CFriendCacheDataEntity>();
    const std::uint32_t word = m_host.randomWord ? m_host.randomWord() : kesto::core::RandomWord();
    // Drops the top bit and the two lowest bits before reducing to the cache size. For example
    // 0x8000002B becomes 43, then 10, and with 4 friends picks index 2, the third in the map's
    // order.
    const std::size_t index = ((word & 0x7FFFFFFFu) >> 2) % m_friendCache.size();
    return std::next(m_friendCache.begin(), static_cast<std::ptrdiff_t>(index))->second;
}

}  // namespace game::sns
