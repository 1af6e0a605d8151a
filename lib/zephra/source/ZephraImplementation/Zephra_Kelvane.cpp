#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"

#include <json/value.h>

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
#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/Kelvane.h"
#include "lib/zephra/source/Zephra.h"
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

void Zephra_Kelvane::EnableStore(bool enabled) {
    if (m_store != nullptr) m_store->SetSyndraEnabled(enabled);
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
        default:
            return Zephra::kUnknownOperation;
    }
}

}  // namespace zephra
