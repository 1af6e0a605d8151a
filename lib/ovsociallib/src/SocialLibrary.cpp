/*
 * Ties the social client, the web transfer manager and the community client together behind one
 * library object, next to a null version that does nothing and supports no network. The
 * constructor reads the shipped settings, then makes the manager, then the client that points to
 * it. CreateCommunityAdapter adds the community client later, and until then ServerConfig is null.
 * Pump advances the request queue and clears away a finished request. Version queries prefer the
 * live configuration and use the saved one only until the live one has loaded.
 */
#include "lib/ovsociallib/src/SocialLibrary.h"

#include <string>
#include <utility>

#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/ovlive/OVLiveOVSocialLib.h"
#include "lib/ovsociallib/src/ovlive/OVWTManager.h"
#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"
#include "webtools/Log.h"

namespace sociallib {

void NullSocialLibrary::InitNetwork(int) {}

bool NullSocialLibrary::IsNetworkSupported(int) const {
    return false;
}

void NullSocialLibrary::CreateCommunityAdapter() {}

void NullSocialLibrary::ApplicationBecameActive() {}

// Leaves the caller's string untouched, as the client version also does when it returns false.
bool NullSocialLibrary::GetMinimumVersion(std::string&) const {
    return false;
}

bool NullSocialLibrary::GetLatestVersion(std::string&) const {
    return false;
}

ClientSocialLibrary::ClientSocialLibrary(ClientSNSInterface::Settings settings, CommunitySettings community)
    : m_communitySettings(std::move(community)) {
    // A reader given for the community part wins; otherwise the client's is copied, not moved,
    // because `settings` still goes to the client whole at the end.
    if (!m_communitySettings.readFile) m_communitySettings.readFile = settings.readFile;
    if (m_communitySettings.readFile)
        m_shippedSettings = m_communitySettings.readFile(OVWTServerConfig::kShippedFile);
    OVWTManager::Settings manager;
    manager.monotonicMs = settings.monotonicMs;
    // Taken from the shipped settings, which is why that file is read before the manager is made.
    // Without a reader those settings keep their initial value.
    manager.caFile = LastSetting(m_shippedSettings, "CAFilePath");
    manager.inFlight = m_communitySettings.inFlight;
    m_manager = std::make_unique<OVWTManager>(std::move(manager));
    // The client gets a plain pointer and does not own the manager, so the manager has to exist
    // first.
    settings.manager = m_manager.get();
    m_client = std::make_unique<ClientSNSInterface>(std::move(settings));
}

ClientSocialLibrary::~ClientSocialLibrary() {
    // Every component still waiting hears "606" while it lives (see the members).
    m_manager.reset();
}

void ClientSocialLibrary::RequestStop() {
    m_manager->RequestStop();
}

CommunityContext ClientSocialLibrary::Context() {
    return {*m_manager, m_nullClient, m_config, m_communitySettings};
}

void ClientSocialLibrary::InitNetwork(int network) {
    m_client->initSNS(network);
}

bool ClientSocialLibrary::IsNetworkSupported(int network) const {
    // Being supported is not enough: the network also has to be initialized, as InitNetwork
    // requests.
    return m_client->isSNSSupported(network) && m_client->isSNSInitialized(network);
}

OVWTServerConfig* ClientSocialLibrary::ServerConfig() {
    return m_community == nullptr ? nullptr : m_community->getServerConfig();
}

void ClientSocialLibrary::CreateCommunityAdapter() {
    // Makes repeated calls harmless: the first community client stays.
    if (m_community != nullptr) return;
    if (OVLiveOVSocialLib::HasInstance()) {
        ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: another community client exists: none made");
        return;
    }
    m_community = std::make_unique<OVLiveOVSocialLib>(
        OVLiveOVSocialLib::Environment{*m_client, *m_manager, m_config, m_communitySettings});
    // Has to run before ServerConfig()->GetUrl() below, which uses the configuration without a
    // null check.
    m_community->createServerConfig();
    // The last run's configuration answers until this run's arrives; it does
    // not count as loaded, so the server is still asked.
    std::string path = m_communitySettings.savedConfigPath;
    // A path set by the host wins over the user folder. Without a user folder the path stays empty
    // and is passed on like that.
    if (path.empty()) getDocumentsPath(path, OVWTServerConfig::kSavedFile);
    std::map<std::string, std::string> saved;
    int year = 0, day = 0;
    // The entries are read into a local map and moved to m_saved only when the file was read and
    // holds the required entries, so a partial file does not replace anything.
    if (OVWTServerConfig::ReadSavedFile(path, ServerConfig()->GetUrl(), saved, year, day) &&
        OVWTServerConfig::HasRequiredEntries(saved)) {
        m_saved = std::move(saved);
        ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: the saved community configuration stands in");
    }
}

bool ClientSocialLibrary::VersionEntry(const char* key, std::string& version) const {
    std::string value = m_config.Value(key);
    // The saved value counts only until the live configuration is loaded. With a saved "min" of
    // "1.2", the answer is "1.2" before loading; once loaded without a "min", it is false, not the
    // old value.
    if (value.empty() && !m_config.loaded) {
        const auto saved = m_saved.find(key);
        if (saved != m_saved.end()) value = saved->second;
    }
    if (value.empty()) return false;
    std::string& reported = m_reported[key];
    // Logs a value only when it differs from the last one reported for this key, so repeated
    // queries do not fill the log. The entry starts empty and `value` is not, so the first one is
    // logged.
    if (reported != value) {
        reported = value;
        ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: the community configuration's \"%s\" is %s", key,
                        value.c_str());
    }
    version = value;
    return true;
}

bool ClientSocialLibrary::GetMinimumVersion(std::string& version) const {
    return VersionEntry("min", version);
}

bool ClientSocialLibrary::GetLatestVersion(std::string& version) const {
    return VersionEntry("latest", version);
}

void ClientSocialLibrary::ApplicationBecameActive() {
    std::string told;
    // Each number brings its own leading space: networks 4 and 6 give "networks 4 6 told", and
    // none gives "networks told".
    for (const int network : m_client->onApplicationBecameActive())
        told.append(1, ' ').append(std::to_string(network));
    ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: the application became active (networks%s told)",
                    told.c_str());
}

// Handles at most one finished request per call. Network, type and error text are copied out
// before removeCurrentRequestIfDone, since `done` must not be used after the request is removed.
void ClientSocialLibrary::Pump() {
    if (!m_client->update()) return;
    const SNSRequestState* done = m_client->getCurrentActiveRequestState();
    const int network = done->m_snsType;
    const std::string type = RequestTypeDisplayText(done->m_requestType);
    if (done->m_state == SNS_REQUEST_STATE_SUCCESS) {
        // Removed before logging so that the queued count tells what is left.
        m_client->removeCurrentRequestIfDone();
        ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: %s of network %d done (%zu queued)", type.c_str(),
                        network, m_client->queueSize());
        return;
    }
    // Error texts are the library's own; answers may hold user data and are not logged.
    std::string text = done->m_resultString;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    m_client->removeCurrentRequestIfDone();
    ovwebtools::Log(ovwebtools::kLogMinor, "sociallib: %s of network %d failed: %s (%zu queued)",
                    type.c_str(), network, text.c_str(), m_client->queueSize());
}

}  // namespace sociallib
