#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <any>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "iap/Store.h"
#include "iap/oi/ConfigEnvelope.h"
#include "iap/oi/OfflineStore.h"
#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/CrmManager.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/Kelvane.h"
#include "lib/zephra/source/UserProfile.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace zephra {

namespace {

// A later pass asks for the configuration valid this long after the
// expiry of the one before.
constexpr std::int64_t kChainStepSeconds = 150;

// Splits at ";", every field kept (empty ones too); the text after the last
// ";" is a field only when it is not empty.
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at = text.find(';'); at != std::string::npos; at = text.find(';', start)) {
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    if (start < text.size()) fields.push_back(text.substr(start));
    return fields;
}

// A decimal count below 2^32; false for anything else.
bool ReadExpiryField(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t read = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        read = read * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (read > 0xFFFFFFFFULL) return false;
    value = static_cast<std::uint32_t>(read);
    return true;
}

// The purchase store's answers the reports wait for.
constexpr int kFromDefault = 1;
constexpr int kFromCache = 2;
constexpr int kInitPending = 1;
constexpr int kRefreshPending = 2;
// The marketing-action manager's action events, in the order they are registered.
constexpr int kCrmActionEvents[] = {6, 9, 7, 8, 10, 11};

std::string CompactText(const Json::Value& value) {
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    return Json::writeString(compact, value);
}

std::string Number(std::int64_t code) {
    return std::to_string(code);
}

// The "iap" entry of `language`, else "en"'s, else the member whole.
const Json::Value& LanguageEntry(const Json::Value& iap, const std::string& language) {
    if (iap.isObject() && iap.isMember(language)) return iap[language];
    if (iap.isObject() && iap.isMember("en")) return iap["en"];
    return iap;
}

// The store's answer into a report, handed on, then emptied.
template <class Report>
void CompleteReport(Report& report, const std::function<void(const Report&)>& callback, bool success,
                    const char* failure) {
    report.storeReady = success;
    if (!success) {
        report.error = true;
        report.log += failure;
    }
    if (callback) callback(report);
    report = Report();
}

// The process's purchase store as the facade uses it.
class ProcessStore : public Zephra_Kelvane::PurchaseStore {
public:
    std::uint32_t Refresh(const std::string& configuration, std::function<void(bool)> done) override {
        return iap::Store::GetInstance().Refresh(configuration.c_str(), std::move(done));
    }
    void SetSyndraEnabled(bool enabled) override { iap::Store::GetInstance().SetSyndraEnabled(enabled); }
};

}  // namespace

Zephra_Kelvane::Zephra_Kelvane(Zephra& client) : ZephraFacade(client, kConfigService) {}

Zephra_Kelvane::~Zephra_Kelvane() = default;

std::unique_ptr<BaseServiceManager> Zephra_Kelvane::MakeManager(const std::string& address) {
    return std::make_unique<Kelvane>(address, m_client.GetClientId(), m_client.GetEnvironment());
}

Kelvane* Zephra_Kelvane::GetKelvane() {
    return static_cast<Kelvane*>(GetManager());
}

std::int64_t Zephra_Kelvane::Now() const {
    const auto& clock = m_client.GetEnvironment().clockSeconds;
    return clock ? clock() : static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t Zephra_Kelvane::ParseExpiry(const std::string& text) {
    if (text.empty()) return -1;
    std::tm parts{};
    const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%SZ", &parts);
    if (end == nullptr || *end != '\0') return -1;
    return static_cast<std::int64_t>(timegm(&parts));
}

std::string Zephra_Kelvane::FormatTime(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (gmtime_r(&time, &parts) == nullptr) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

bool Zephra_Kelvane::IsCacheFileName(const std::string& name) {
    static const std::string prefix = "config";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

std::string Zephra_Kelvane::GetDocumentPath(const std::string& name) const {
    const std::string& folder = m_client.GetDocumentsFolder();
    if (folder.empty()) return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int Zephra_Kelvane::WriteDocumentFile(const std::string& name, const std::string& bytes) const {
    const std::string path = GetDocumentPath(name);
    if (path.empty() || !kesto::stream::WriteFileAtomically(path, bytes.data(), bytes.size()))
        return kNotWritten;
    return 0;
}

int Zephra_Kelvane::ReadDocumentFile(const std::string& name, std::string& bytes) const {
    const std::string path = GetDocumentPath(name);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) return name == kTableName ? kNoTable : kNothing;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes.empty() ? kEmptyFile : 0;
}

void Zephra_Kelvane::DeleteDocumentFile(const std::string& name) const {
    const std::string path = GetDocumentPath(name);
    if (!path.empty() && IsCacheFileName(name)) std::remove(path.c_str());
}

int Zephra_Kelvane::EncryptConfig(const std::string& text, std::string& sealed) const {
    return iap::SealEnvelope(text, m_client.GetConfigKey(), sealed) == 0 ? 0 : kNotSealed;
}

int Zephra_Kelvane::DecryptConfig(const void* bytes, std::size_t size, std::string& text) const {
    const int opened = iap::OpenEnvelope(bytes, size, m_client.GetConfigKey(), text);
    return opened == iap::kEnvelopeRefused ? kNotOpened : opened == iap::kEnvelopeTampered ? kTampered : 0;
}

int Zephra_Kelvane::LoadConfigTable() {
    std::string sealed;
    const int read = ReadDocumentFile(kTableName, sealed);
    if (read != 0) return read;
    std::string text;
    if (DecryptConfig(sealed.data(), sealed.size(), text) != 0) return kNotOpened;
    return ReadConfigTable(text, m_configTable);
}

int Zephra_Kelvane::ReadConfigTable(const std::string& text, ConfigTable& table) {
    const std::vector<std::string> fields = SplitFields(text);
    for (std::size_t i = 0; i < fields.size(); i += 3) {
        std::uint32_t expiry = 0;
        // A name the cache does not write is refused: the files it names are
        // read and deleted later.
        if (i + 2 >= fields.size() || !ReadExpiryField(fields[i], expiry) || !IsCacheFileName(fields[i + 1]))
            return kNoAddress;
        table.emplace(expiry, std::vector<std::string>{fields[i + 1], fields[i + 2]});
    }
    return 0;
}

std::string Zephra_Kelvane::WriteConfigTable(const ConfigTable& table) {
    std::string text;
    for (const auto& [expiry, entry] : table)
        text += std::to_string(expiry) + ";" + entry[0] + ";" + entry[1] + ";";
    return text;
}

int Zephra_Kelvane::SaveConfigTable() {
    if (m_configTable.empty()) return kNothing;
    std::string sealed;
    const int sealedCode = EncryptConfig(WriteConfigTable(m_configTable), sealed);
    if (sealedCode != 0) return sealedCode;
    return WriteDocumentFile(kTableName, sealed);
}

int Zephra_Kelvane::EnsureTableLoaded() {
    if (m_tableLoaded) return 0;
    if (LoadConfigTable() != 0) return kNotLoaded;
    m_tableLoaded = true;
    return 0;
}

void Zephra_Kelvane::PurgeExpiredConfigs() {
    const std::int64_t now = Now();
    // By expiry, oldest first: the newest expired entry is the one kept.
    for (auto it = m_configTable.begin(); it != m_configTable.end() && m_configTable.size() > 1;) {
        if (static_cast<std::int64_t>(it->first) >= now) break;
        DeleteDocumentFile(it->second[0]);
        it = m_configTable.erase(it);
    }
    SaveConfigTable();
}

int Zephra_Kelvane::RemoveConfigsFrom(std::size_t position) {
    if (position < m_configTable.size()) {
        auto it = std::next(m_configTable.begin(), static_cast<std::ptrdiff_t>(position));
        while (it != m_configTable.end()) {
            DeleteDocumentFile(it->second[0]);
            it = m_configTable.erase(it);
        }
    }
    const int saved = SaveConfigTable();
    // An emptied table leaves no index behind.
    if (m_configTable.empty()) std::remove(GetDocumentPath(kTableName).c_str());
    return saved;
}

int Zephra_Kelvane::StoreDownloadedConfig(const std::vector<BaseJSONServiceResponse>& items,
                                          const std::string& etag) {
    if (items.empty()) return kNothing;
    const Json::Value& config = items.front().GetJSONMessage();
    if (!config.isObject() || !config.isMember("expiry")) return kNoExpiry;
    const Json::Value& expiryValue = config["expiry"];
    if (!expiryValue.isString() && !expiryValue.isNull()) return kNoExpiry;
    const std::string expiryText = expiryValue.isString() ? expiryValue.asString() : std::string();
    std::int64_t expiry = kForEver;
    if (!expiryText.empty()) {
        expiry = ParseExpiry(expiryText);
        if (expiry < 0 || expiry > 0xFFFFFFFFLL) return kNoExpiry;
    }
    std::string sealed;
    const int sealedCode = EncryptConfig(StyledJsonText(config), sealed);
    if (sealedCode != 0) return sealedCode;
    const auto key = static_cast<std::uint32_t>(expiry);
    const std::string name = "config" + std::to_string(key);
    if (!m_configTable.emplace(key, std::vector<std::string>{name, etag}).second) return 0;
    const int saved = SaveConfigTable();
    if (saved != 0) return saved;
    return WriteDocumentFile(name, sealed);
}

int Zephra_Kelvane::GetCachedConfigCount() {
    if (!m_ready) return kNotReady;
    if (EnsureTableLoaded() != 0) return 0;
    return static_cast<int>(m_configTable.size());
}

int Zephra_Kelvane::GetCurrentConfig(std::string& text) {
    if (m_configTable.empty() || m_configTable.begin()->second.size() < 2) return kNothing;
    std::string sealed;
    const int read = ReadDocumentFile(m_configTable.begin()->second[0], sealed);
    if (read != 0) return read;
    std::string payload;
    const int opened = DecryptConfig(sealed.data(), sealed.size(), payload);
    if (opened != 0) return opened;
    text += payload;
    return 0;
}

int Zephra_Kelvane::GetConfig(int credentialType, const std::string& etag,
                              std::vector<BaseJSONServiceResponse>* items, const std::string& profileName,
                              const std::string& clustersSpace, const std::string& selector,
                              const std::string& now, bool async, OperationCallback callback,
                              void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async) {
        auto* task = new AsyncRequestImpl(kGetConfig, callback, callerData);
        task->parameters["accountType"] = credentialType;
        task->parameters["Etag"] = etag;
        task->parameters["profile_name"] = profileName;
        task->parameters["clusters_space"] = clustersSpace;
        task->parameters["selector"] = selector;
        task->parameters["now"] = now;
        task->outputList = items;
        return QueueTask(task);
    }
    std::string token;
    const int tokened = GetScopeToken(credentialType, kScope, token);
    if (tokened != 0) return tokened;
    char* bytes = nullptr;
    std::int32_t length = 0;
    const int status =
        GetKelvane()->GetConfig(&bytes, &length, etag, token, profileName, clustersSpace, selector, now);
    int result = status;
    if (status == 0 && items != nullptr)
        result = BaseServiceManager::ParseMessages(
            bytes, bytes == nullptr ? 0 : static_cast<std::size_t>(length), *items, kConfigType);
    std::free(bytes);
    return result;
}

void Zephra_Kelvane::SetConsumers(const Consumers& consumers) {
    m_consumers = consumers;
}

oi::OfflineStore& Zephra_Kelvane::OfflineConsumer() {
    return m_consumers.offlineStore != nullptr ? *m_consumers.offlineStore : *oi::OfflineStore::GetInstance();
}

CrmManager& Zephra_Kelvane::CrmConsumer() {
    return m_consumers.crm != nullptr ? *m_consumers.crm : *CrmManager::GetInstance();
}

Zephra_Kelvane::PurchaseStore& Zephra_Kelvane::StoreConsumer() {
    if (m_consumers.store != nullptr) return *m_consumers.store;
    if (m_processStore == nullptr) m_processStore = std::make_unique<ProcessStore>();
    return *m_processStore;
}

void Zephra_Kelvane::EnableStore(bool enabled) {
    StoreConsumer().SetSyndraEnabled(enabled);
}

bool Zephra_Kelvane::ReadConfigSections(const std::string& text, const std::string& language,
                                        ConfigSections& sections) {
    Json::Value config;
    if (!ReadJsonAnswer(text.data(), text.size(), JsonStrictness::kStrict, config) || !config.isObject())
        return false;
    sections.offlineStore = CompactText(config["offline_store"]);
    sections.iap = CompactText(LanguageEntry(config["iap"], language));
    // As a download is stored: a null or empty expiry is the far future,
    // a time before 1970 or past 32 bits none.
    sections.expiry = -1;
    const bool hasExpiry = config.isMember("expiry");
    const Json::Value& expiry = config["expiry"];
    if (hasExpiry && (expiry.isNull() || (expiry.isString() && expiry.asString().empty()))) {
        sections.expiry = kForEver;
    } else if (expiry.isString()) {
        const std::int64_t seconds = ParseExpiry(expiry.asString());
        if (seconds >= 0 && seconds <= 0xFFFFFFFFLL) sections.expiry = seconds;
    }
    return true;
}

void Zephra_Kelvane::SetDefaultConfig(const std::string& text) {
    // The default's "iap" is kept whole: the language picks its entry when it is applied.
    Json::Value config;
    m_defaultConfig = DefaultConfig();
    if (!ReadJsonAnswer(text.data(), text.size(), JsonStrictness::kStrict, config) || !config.isObject())
        return;
    m_defaultConfig.offlineStore = CompactText(config["offline_store"]);
    m_defaultConfig.iap = CompactText(config["iap"]);
}

std::string Zephra_Kelvane::GetDefaultIapConfig() const {
    Json::Value iap;
    const std::string& text = m_defaultConfig.iap;
    if (!ReadJsonAnswer(text.data(), text.size(), JsonStrictness::kStrict, iap)) iap = Json::Value();
    return CompactText(LanguageEntry(iap, m_language));
}

std::uint32_t Zephra_Kelvane::RefreshStore(const std::string& configuration, int source, int pending) {
    m_storeSource = source;
    m_pendingReport = pending;
    return StoreConsumer().Refresh(configuration, [this](bool success) { OnStoreRefreshed(success); });
}

void Zephra_Kelvane::OnStoreRefreshed(bool success) {
    if (m_pendingReport != kInitPending && m_pendingReport != kRefreshPending) return;
    const char* failure = m_storeSource == kFromDefault ? "Failed to refresh IAP with default config"
                                                        : "Failed to refresh IAP with cached config";
    if (m_pendingReport == kInitPending) {
        CompleteReport(m_initReport, m_initCallback, success, failure);
    } else {
        CompleteReport(m_refreshReport, m_refreshCallback, success, failure);
    }
}

void Zephra_Kelvane::InitializeProfile(InitReport& report) {
    const int type = m_initParameters.credentialType;
    Zephra_Bramholt& storage = m_client.GetZephraBramholt();
    UserProfile* profile = storage.GetUserProfile();
    bool fresh = !profile->IsInitialized();
    if (!fresh) {
        // Another player's profile: the cache was theirs too. A profile that
        // names no credential is taken for the same player's.
        std::string details;
        Json::Value held;
        m_client.GetCredentialDetails(type, 2, details);
        profile->GetProfile(held);
        const Json::Value& credential = held["credential"];
        if (credential.isString() && credential.asString() != details) {
            RemoveConfigsFrom(0);
            storage.FreeUserProfile();
            profile = storage.GetUserProfile();
            const int initialized = profile->Initialize(type, false, nullptr, nullptr);
            if (initialized != 0) {
                report.log += "UserProfile failed to initialize, error: " + Number(initialized) + "\n";
                return;
            }
            fresh = true;
        }
    } else {
        const int initialized = profile->Initialize(type, false, nullptr, nullptr);
        if (initialized != 0) {
            report.error = true;
            report.log += "UserProfile failed to initialize, error: " + Number(initialized) + "\n";
            return;
        }
    }
    report.userProfileReady = true;
    if (fresh) {
        const DeviceTexts device = m_client.GetDeviceTexts();
        m_client.GetZephraCorvale().RegisterDevice(type, device[0], device[1], device[2], m_language, false,
                                                   nullptr, nullptr);
    }
}

void Zephra_Kelvane::ApplyCachedAtStart(const std::string& text, InitReport& report) {
    ConfigSections sections;
    ReadConfigSections(text, m_language, sections);
    oi::OfflineStore& offline = OfflineConsumer();
    const std::uint32_t cached = offline.Initialize(sections.offlineStore);
    if (cached == 0) {
        report.log += "OfflineItems initialized with the cached game config\n";
        report.offlineStoreReady = true;
    } else {
        report.log += "OfflineItems failed to initialize with the cached game config, error: " +
                      Number(static_cast<std::int32_t>(cached)) + "\n";
        const std::uint32_t fallback = offline.Initialize(m_defaultConfig.offlineStore);
        if (fallback == 0) {
            report.log += "OfflineItems initialized with the default game config\n";
            report.offlineStoreReady = true;
        } else {
            report.error = true;
            report.log += "Error initializing OfflineItems with the default game config, error: " +
                          Number(static_cast<std::int32_t>(fallback)) + "\n";
        }
    }
    CrmManager& crm = CrmConsumer();
    crm.Shutdown();
    const int started = crm.Initialize(text);
    if (started != 0) {
        report.log += "\nCrmManager failed to initialize, error: " + Number(started) + "\n";
    } else {
        if (m_initParameters.crmListener != nullptr)
            for (const int event : kCrmActionEvents)
                crm.RegisterEventListener(event, m_initParameters.crmListener,
                                          m_initParameters.crmListenerData);
        report.crmReady = true;
    }
    const std::uint32_t refreshed = RefreshStore(sections.iap, kFromCache, kInitPending);
    if (refreshed != 0)
        report.log += "IAP failed to initialize with the cached game config, error: " +
                      Number(static_cast<std::int32_t>(refreshed)) + "\n";
}

void Zephra_Kelvane::ApplyDefaultAtStart(InitReport& report) {
    report.log +=
        "Error getting a stored config, the CrmManager will not be Initialized and Offline Items and IAP "
        "will be "
        "using the default game config \n";
    const std::uint32_t offline = OfflineConsumer().Initialize(m_defaultConfig.offlineStore);
    if (offline != 0) {
        report.error = true;
        report.log += "Error initializing OfflineItems with the default game config \n" +
                      Number(static_cast<std::int32_t>(offline));
    } else {
        report.offlineStoreReady = true;
    }
    const std::uint32_t refreshed = RefreshStore(GetDefaultIapConfig(), kFromDefault, kInitPending);
    if (refreshed != 0) {
        report.error = true;
        report.log += "Error initializing IAP with the default game config \n" +
                      Number(static_cast<std::int32_t>(refreshed));
    }
}

int Zephra_Kelvane::QueueReportTask(int operationCode, std::any report, const InitParameters* parameters,
                                    OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    auto* task = new AsyncRequestImpl(operationCode, callback, callerData);
    task->initParameters = parameters;
    task->reportCallback = std::move(report);
    return QueueTask(task);
}

int Zephra_Kelvane::Initialize(const InitParameters& parameters, InitCallback report, bool async,
                               OperationCallback callback, void* callerData) {
    m_initParameters = parameters;
    if (async)
        return QueueReportTask(kInitialize, std::move(report), &m_initParameters, callback, callerData);
    // The store may answer while this runs: the steps fill the report in place.
    InitReport& out = m_initReport;
    m_language = parameters.language;
    std::string text;
    const int opened = parameters.defaultConfig == nullptr || parameters.defaultConfigLength <= 0
                           ? kNotOpened
                           : DecryptConfig(parameters.defaultConfig,
                                           static_cast<std::size_t>(parameters.defaultConfigLength), text);
    if (opened != 0) {
        out.log += "Default config failed to decrypt, error: " + Number(opened) + "\n";
    } else {
        SetDefaultConfig(text);
    }
    if (EnsureTableLoaded() == kNotLoaded)
        out.log += "Could not init local data, error: " + Number(kNotLoaded) + "\n";
    m_initCallback = std::move(report);
    InitializeProfile(out);
    PurgeExpiredConfigs();
    const int count = GetCachedConfigCount();
    std::string current;
    if (count >= 1 && GetCurrentConfig(current) == 0) {
        ApplyCachedAtStart(current, out);
    } else {
        ApplyDefaultAtStart(out);
    }
    text.clear();
    m_initReport.finished = true;
    return 0;
}

int Zephra_Kelvane::RefreshFromCachedConfig(RefreshCallback report, bool async, OperationCallback callback,
                                            void* callerData) {
    if (async)
        return QueueReportTask(kRefreshFromCachedConfig, std::move(report), nullptr, callback, callerData);
    m_refreshCallback = std::move(report);
    if (!m_ready) return kNotReady;
    RefreshReport& out = m_refreshReport;
    const int count = EnsureTableLoaded() == 0 ? static_cast<int>(m_configTable.size()) : 0;
    if (count < 1) {
        out.error = true;
        out.log += "No cached config available";
        out.offlineStoreReady = out.crmReady = out.storeReady = false;
        return kNothing;
    }
    std::string text;
    const int read = GetCurrentConfig(text);
    if (read != 0) return read;
    ConfigSections sections;
    if (!ReadConfigSections(text, m_language, sections)) {
        out.error = true;
        out.log += "Failed to parse current config, error: " + Number(kNoAddress) + " \n";
        sections.offlineStore = sections.iap = "null";
    }
    const std::uint32_t updated = OfflineConsumer().Update(sections.offlineStore);
    if (updated != 0) {
        out.error = true;
        out.log += "Failed to refresh offline items with cached config, error: " +
                   Number(static_cast<std::int32_t>(updated)) + "\n";
        out.offlineStoreReady = false;
    } else {
        out.offlineStoreReady = true;
    }
    CrmManager& crm = CrmConsumer();
    crm.Shutdown();
    const int started = crm.Initialize(text);
    if (started != 0) {
        out.log += "Failed to refresh crm manager with cached config, error: " + Number(started) + " \n";
        out.crmReady = false;
    } else {
        out.crmReady = true;
    }
    const std::uint32_t refreshed = RefreshStore(sections.iap, kFromCache, kRefreshPending);
    if (refreshed != 0) {
        out.error = true;
        out.log += "Failed to refresh IAP with cached config, error: " +
                   Number(static_cast<std::int32_t>(refreshed)) + " \n";
        out.storeReady = false;
    }
    return static_cast<int>(refreshed);
}

int Zephra_Kelvane::RefreshFromDefaultConfig(RefreshCallback report, bool async, OperationCallback callback,
                                             void* callerData) {
    if (async)
        return QueueReportTask(kRefreshFromDefaultConfig, std::move(report), nullptr, callback, callerData);
    m_refreshCallback = std::move(report);
    RefreshReport& out = m_refreshReport;
    const std::uint32_t updated = OfflineConsumer().Update(m_defaultConfig.offlineStore);
    out.offlineStoreReady = updated == 0;
    if (updated != 0) out.error = true;
    const std::uint32_t refreshed = RefreshStore(GetDefaultIapConfig(), kFromDefault, kRefreshPending);
    if (refreshed != 0) {
        out.error = true;
        out.log += "Failed to refresh IAP with default config, error: " +
                   Number(static_cast<std::int32_t>(refreshed)) + "\n";
        out.storeReady = false;
    }
    return static_cast<int>(refreshed);
}

int Zephra_Kelvane::DownloadPass(int pass, DownloadReport& report) {
    const auto entry =
        std::next(m_configTable.begin(),
                  static_cast<std::ptrdiff_t>(std::min<std::size_t>(pass, m_configTable.size())));
    const std::string etag = entry != m_configTable.end() ? entry->second[1] : std::string();
    std::vector<BaseJSONServiceResponse> items;
    int code = 0;
    if (pass == 0) {
        code = GetConfig(m_credentialType, etag, &items, "myprofile", "default", "", "", false, nullptr,
                         nullptr);
    } else {
        const auto before = std::next(m_configTable.begin(), pass - 1);
        if (static_cast<std::size_t>(pass - 1) >= m_configTable.size() || before->first == kForEver)
            return kChainEnded;
        code = GetConfig(m_credentialType, etag, &items, "", "", "",
                         FormatTime(static_cast<std::int64_t>(before->first) + kChainStepSeconds), false,
                         nullptr, nullptr);
    }
    if (code == 0) {
        if (!etag.empty()) RemoveConfigsFrom(static_cast<std::size_t>(pass));
        std::string answered;
        if (Kelvane* manager = GetKelvane()) manager->GetLastEtag(answered);
        const int stored = StoreDownloadedConfig(items, answered);
        if (stored != 0) {
            if (pass == 0) m_ready = true;
            return stored;
        }
        if (pass == 0) {
            m_ready = true;
            EnableStore(true);
        }
        report.updated = true;
        return 0;
    }
    if (code == kNotModified) {
        if (pass == 0) {
            m_ready = true;
            EnableStore(true);
        }
        report.updated = true;
        return kNotModified;
    }
    if (pass == 0) {
        report.updated = false;
        report.failed = true;
        report.log += "Failed to download config, error: " + std::to_string(code) + " \n";
        EnableStore(false);
        m_ready = true;
    }
    return code;
}

int Zephra_Kelvane::DownloadConfig(int count, DownloadCallback report, bool async, OperationCallback callback,
                                   void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async) {
        auto* task = new AsyncRequestImpl(kDownloadConfig, callback, callerData);
        task->parameters["number"] = count;
        task->downloadCallback = std::move(report);
        return QueueTask(task);
    }
    for (const char* scope : {kScope, "storage"}) {
        const int authorized = AuthorizeScope(m_credentialType, scope);
        if (authorized != 0) return authorized;
    }
    DownloadReport outcome;
    m_ready = false;
    m_downloadCallback = std::move(report);
    EnsureTableLoaded();
    PurgeExpiredConfigs();
    int code = 0;
    for (int pass = 0; pass < count; ++pass) {
        code = DownloadPass(pass, outcome);
        if (code != 0 && code != kNotModified) break;
    }
    m_ready = true;
    if (m_downloadCallback) m_downloadCallback(outcome);
    return code;
}

int Zephra_Kelvane::RunTask(const AsyncRequestImpl& task) {
    const Json::Value& parameters = task.parameters;
    const auto text = [&](const char* name) {
        return parameters[name].isString() ? parameters[name].asString() : std::string();
    };
    switch (task.operationCode) {
        case kGetConfig:
            return GetConfig(parameters["accountType"].isInt() ? parameters["accountType"].asInt() : -1,
                             text("Etag"), task.outputList, text("profile_name"), text("clusters_space"),
                             text("selector"), text("now"), false, nullptr, nullptr);
        case kDownloadConfig: {
            const auto* report = std::any_cast<DownloadCallback>(&task.downloadCallback);
            return DownloadConfig(parameters["number"].isInt() ? parameters["number"].asInt() : 0,
                                  report != nullptr ? *report : DownloadCallback(), false, nullptr, nullptr);
        }
        case kInitialize: {
            const auto* report = std::any_cast<InitCallback>(&task.reportCallback);
            const auto* stored = static_cast<const InitParameters*>(task.initParameters);
            return Initialize(stored != nullptr ? *stored : m_initParameters,
                              report != nullptr ? *report : InitCallback(), false, nullptr, nullptr);
        }
        case kRefreshFromCachedConfig:
        case kRefreshFromDefaultConfig: {
            const auto* report = std::any_cast<RefreshCallback>(&task.reportCallback);
            const RefreshCallback done = report != nullptr ? *report : RefreshCallback();
            return task.operationCode == kRefreshFromCachedConfig
                       ? RefreshFromCachedConfig(done, false, nullptr, nullptr)
                       : RefreshFromDefaultConfig(done, false, nullptr, nullptr);
        }
        default:
            return Zephra::kUnknownOperation;
    }
}

}  // namespace zephra
