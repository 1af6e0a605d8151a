#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"

#include <cctype>
#include <ctime>
#include <memory>

#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace sociallib {

namespace {

constexpr std::size_t kKeyLength = 31;
constexpr std::size_t kValueLength = 255;
constexpr std::size_t kGameVersionLength = 49;
// A saved line with its "\r\n" fits a 255-byte buffer.
constexpr std::size_t kSavedLineLength = 254;

// The cut comes before the blanks are stripped, so leading blanks use up the limit: one blank and
// 255 characters leave 254. A text of blanks alone becomes empty.
std::string TrimmedCut(const std::string& text, std::size_t limit) {
    std::string cut = text.substr(0, limit);
    cut.erase(0, cut.find_first_not_of(' ') == std::string::npos ? cut.size() : cut.find_first_not_of(' '));
    return cut;
}

bool StartsWithHttps(const std::string& url) {
    constexpr const char kScheme[] = "https://";
    if (url.size() < sizeof kScheme - 1) return false;
    for (std::size_t i = 0; i + 1 < sizeof kScheme; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    return true;
}

// The lower-case host of an HTTPS address without a user part; "" otherwise.
std::string HttpsHost(const std::string& url) {
    if (!StartsWithHttps(url)) return {};
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return {};
    const std::size_t start = 8;
    const std::size_t end = url.find_first_of("/?#", start);
    const std::string authority =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (authority.find('@') != std::string::npos) return {};
    std::string host;
    // A bracketed IPv6 host has colons of its own, so it ends at the ']' and not at the first ':'.
    // The port is dropped either way and plays no part in comparisons.
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return {};
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

// A "today" function in the settings replaces the clock. Otherwise the values are those of struct
// tm, years since 1900 and days counted from 0: 1 March 2023 gives 123 and 59.
void Today(const CommunitySettings& settings, int& year, int& day) {
    if (settings.today) return settings.today(year, day);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    year = local.tm_year;
    day = local.tm_yday;
}

// A pair the table takes: not empty, not present, and a "VonderURL" only on the configuration host.
void Enter(std::map<std::string, std::string>& table, const std::string& key, const std::string& value,
           const std::string& configUrl) {
    // The first value of a key wins and a later duplicate is dropped. Since empty values stay out
    // too, HasRequiredEntries can test for presence alone. A refused "VonderURL" leaves its key
    // free for a later acceptable one.
    if (key.empty() || value.empty() || table.count(key) != 0) return;
    if (key == "VonderURL" && !IsCommunityUrl(value, configUrl)) {
        vonder_log("[OVWTServerConfig] VonderURL refused: not HTTPS on the configuration host\n");
        return;
    }
    table[key] = value;
}

}  // namespace

void ReadSettingLines(const std::string& text,
                      const std::function<void(const std::string& key, const std::string& value)>& line) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string current = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The '\r' goes first so that a bare "\r\n" counts as the empty line that ends the
        // reading. A line of blanks does not end it and arrives with an empty key.
        if (!current.empty() && current.back() == '\r') current.pop_back();
        if (current.empty()) return;
        const std::size_t colon = current.find(':');
        // Without a colon the whole line becomes the key. With several, the first one splits, so
        // an address keeps its own colons.
        const std::string key = TrimmedCut(current.substr(0, colon), kKeyLength);
        const std::string value =
            colon == std::string::npos ? std::string() : TrimmedCut(current.substr(colon + 1), kValueLength);
        line(key, value);
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

std::string LastSetting(const std::string& text, const char* key) {
    std::string found;
    ReadSettingLines(text, [&](const std::string& k, const std::string& value) {
        if (k == key) found = value;
    });
    return found;
}

std::string ConfigurationAddress(const std::string& serverUrl) {
    if (HttpsHost(serverUrl).empty()) return {};
    std::string base = serverUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + OVWTServerConfig::kConfigPath;
}

bool IsCommunityUrl(const std::string& url, const std::string& configUrl) {
    const std::string host = HttpsHost(url);
    // Two unusable addresses both give an empty host and would compare equal, hence the first
    // test. A subdomain of the configuration host does not match.
    return !host.empty() && host == HttpsHost(configUrl);
}

OVWTServerConfig::OVWTServerConfig(const CommunityContext& context, const char* gameVersion,
                                   std::int32_t gameId)
    : OVWTWebComponent(context) {
    Config().gameVersion =
        std::string(gameVersion == nullptr ? "" : gameVersion).substr(0, kGameVersionLength);
    Today(Settings(), Config().todayYear, Config().todayDay);
    Config().gameId = gameId;
    // Has to be set before LoadConfig runs: a nonzero identifier from the caller takes precedence
    // over the file's, and 0 asks for the file's.
    m_gameId = gameId;
    LoadConfig();
}

int OVWTServerConfig::LoadConfig() {
    vonder_log("[OVWTServerConfig] load config - OVWTServerConfig::LoadConfig() \n");
    if (!Settings().readFile) {
        vonder_log("[OVWTServerConfig] load config - %s not found \n", kShippedFile);
        if (m_gameId == 0) m_gameId = kDefaultGameId;
        Config().gameId = m_gameId;
        return 0;
    }
    const std::string text = Settings().readFile(kShippedFile);
    m_url = ConfigurationAddress(Settings().serverUrl);
    if (m_url.empty()) vonder_log("[OVWTServerConfig] load config - the server is not an HTTPS address \n");
    ReadSettingLines(text, [this](const std::string& key, const std::string& value) {
        // The test runs for each line, so the first nonzero "OGI" stays. If none is found the
        // identifier remains 0, and GetWebConfig refuses with -1, as it does for an empty m_url.
        if (key == "OGI" && m_gameId == 0) m_gameId = DecimalValue(value);
    });
    Config().gameId = m_gameId;
    return 1;
}

bool OVWTServerConfig::IsVersionFormat(const std::string& version) {
    if (version.size() < 5 || version.size() > 9) return false;
    std::size_t i = 0;
    const auto digits = [&] {
        std::size_t count = 0;
        // Takes up to three digits, so that a group of three is seen and refused: 1.234.5 fails
        // with count 3.
        while (i < version.size() && count < 3 && std::isdigit(static_cast<unsigned char>(version[i]))) {
            ++i;
            ++count;
        }
        return count >= 1 && count <= 2;
    };
    for (int group = 0; group < 2; ++group) {
        if (!digits() || i >= version.size() || version[i] != '.') return false;
        ++i;
    }
    if (!digits()) return false;
    if (i < version.size() && std::isalpha(static_cast<unsigned char>(version[i]))) ++i;
    // Anything left over refuses the text: 1.2.3a ends at i = 6, its size, while 1.2.3ab ends
    // there with 7 characters.
    return i == version.size();
}

int OVWTServerConfig::GetWebConfig(int* result) {
    int ignored = 0;
    int& out = result != nullptr ? *result : ignored;
    if (m_gameId == 0 || m_url.empty()) {
        out = -1;
        return 0;
    }
    const std::string& version = Config().gameVersion;
    if (version.empty() || !IsVersionFormat(version)) {
        vonder_log("[GetWebConfig] format of GameVersion is incorrect.\n");
        out = -2;
        return 0;
    }
    if (Config().loaded) {
        out = 1;
        return 1;
    }
    // Entries of an earlier incomplete reply would otherwise block the new ones, because Enter
    // keeps existing keys.
    Config().table.clear();
    RequestText text(kFunctionId, m_gameId);
    text.Add("v", version);
    if (text.IsRefused()) {
        vonder_log("[GetWebConfig] format of GameVersion is incorrect.\n");
        out = -2;
        return 0;
    }
    vonder_log("[GetWebConfig] before String2Blob -> buffer = %s\n", text.Text().c_str());
    const std::unique_ptr<char[]> encoded(vonder_encodeString(text.Text().c_str()));
    const std::string query = "b=" + std::string(encoded.get());
    vonder_log("SendByGet function %d, query of %d bytes\n", kFunctionId, static_cast<int>(query.size()));
    // Goes straight to the manager with m_url, since the address other requests use is itself part
    // of the answer awaited here. If the manager does not take it, the caller sees the same -1 as
    // for a missing address.
    if (!Manager().SendRequest(kFunctionId, this, m_url, query, true)) {
        out = -1;
        return 0;
    }
    out = 0;
    return 1;
}

void OVWTServerConfig::OnUpdateResponse(int functionId, std::string& reply, bool success) {
    RouteReply(functionId, reply, success, "OVWTServerConfig");
}

// Keys and values alternate, and an empty key ends the list. When a field does not fit, the pairs
// entered so far stay until GetWebConfig clears the table.
bool OVWTServerConfig::EnterPairs(std::string& payload, bool skipConfigured) {
    std::string key, value;
    for (;;) {
        if (!NextReplyField(payload, key)) return false;
        if (key.empty()) return true;
        if (!NextReplyField(payload, value)) return false;
        // Skipped after its value has been read; otherwise that value would be taken for the next
        // key.
        if (skipConfigured && key == "configured") continue;
        Enter(Config().table, key, value, m_url);
    }
}

bool OVWTServerConfig::HasRequiredEntries(const std::map<std::string, std::string>& table) {
    return table.count("VonderURL") != 0 && table.count("type") != 0 && table.count("VonderPHPVerNo") != 0;
}

int OVWTServerConfig::OnUpdateSuccess(int functionId, std::string& payload) {
    if (functionId != kFunctionId) return 1;
    if (!EnterPairs(payload, true)) {
        Client().OnRequestFailure(kFunctionId, ICommunityClient::kUnreadableReply);
        return 1;
    }
    if (!HasRequiredEntries(Config().table)) {
        Client().OnRequestFailure(kFunctionId, kIncomplete);
        return 1;
    }
    // Set before the client is told, so that GetWebConfig called from its callback already finds
    // the configuration loaded. A failed save does not change the success, as the table in memory
    // is complete.
    Config().loaded = true;
    SaveProfile();
    Client().OnRequestSuccess(kFunctionId, payload);
    return 1;
}

int OVWTServerConfig::OnUpdateError(int functionId, std::string& payload) {
    std::int32_t code = 0;
    if (!ReadErrorCode(functionId, payload, code) || functionId != kFunctionId) return 1;
    // Code 101 comes with pairs, which enter the table, "configured" among them, before the client
    // hears of the failure. The loaded flag is not set, so the request can be sent again.
    if (code == 101 && !EnterPairs(payload, false)) {
        Client().OnRequestFailure(kFunctionId, ICommunityClient::kUnreadableReply);
        return 1;
    }
    Client().OnRequestFailure(kFunctionId, code);
    return 1;
}

bool OVWTServerConfig::OnWebConfigTimeout(int functionId) {
    // On false nothing has been reported to the client here. True also covers a configuration that
    // was loaded already.
    if (functionId != kFunctionId || loadConfigFromLocal() != 1) return false;
    Client().OnRequestSuccess(kFunctionId, std::string());
    return true;
}

std::string OVWTServerConfig::SavedPath() const {
    if (!Settings().savedConfigPath.empty()) return Settings().savedConfigPath;
    std::string path;
    getDocumentsPath(path, kSavedFile);
    return path;
}

bool OVWTServerConfig::ReadSavedFile(const std::string& path, const std::string& configUrl,
                                     std::map<std::string, std::string>& table, int& year, int& day) {
    std::string text;
    if (path.empty() || !kesto::stream::ReadWholeFile(path, text)) return false;
    ReadSavedText(text, configUrl, table, year, day);
    return true;
}

void OVWTServerConfig::ReadSavedText(const std::string& text, const std::string& configUrl,
                                     std::map<std::string, std::string>& table, int& year, int& day) {
    ReadSettingLines(text, [&](const std::string& key, const std::string& value) {
        // The saved identifier is passed over, because the one from the caller or the shipped file
        // counts. "GameVer" is entered like an ordinary pair.
        if (key == "OGI") return;
        if (key == "Date") {
            const std::size_t dash = value.find('-');
            // 124-59 gives year 124 and day 59. Without a dash the whole value is the year and the
            // day becomes 0.
            year = DecimalValue(value.substr(0, dash));
            day = dash == std::string::npos ? 0 : DecimalValue(value.substr(dash + 1));
            return;
        }
        Enter(table, key, value, configUrl);
    });
}

int OVWTServerConfig::loadConfigFromLocal() {
    if (Config().loaded) return 1;
    // Pairs already in the table, for instance from a reply with code 101, take priority over
    // saved ones. The saved "VonderURL" is checked against m_url again, so one from another host
    // is not taken.
    if (!ReadSavedFile(SavedPath(), m_url, Config().table, m_savedYear, m_savedDay)) {
        vonder_log("[OVVonderSereverConfig] loadConfigFromLocal - %s not found \n", kSavedFile);
        return 0;
    }
    if (!HasRequiredEntries(Config().table)) return 0;
    Config().loaded = true;
    return 1;
}

int OVWTServerConfig::SaveProfile() {
    const CommunityConfig& config = Config();
    std::string content = "GameVer: " + config.gameVersion + "\r\n";
    content += "OGI: " + std::to_string(config.gameId) + "\r\n";
    content += "Date: " + std::to_string(config.todayYear) + "-" + std::to_string(config.todayDay) + "\r\n";
    for (auto entry = config.table.rbegin(); entry != config.table.rend(); ++entry) {
        const std::string line = entry->first + ": " + entry->second + "\r\n";
        // A line that would not read back as this entry stays out of the file.
        const std::string& key = entry->first;
        // The closing "\r\n" starts at size - 2, so an earlier hit is a break inside the entry. A
        // colon in the key would move the split: "a:b" would return as key "a". Separator and line
        // end take four characters, which leaves 250 for key and value together.
        if (line.size() > kSavedLineLength || line.find_first_of("\r\n") < line.size() - 2 ||
            key.find(':') != std::string::npos || key[0] == ' ') {
            vonder_log("SaveProfile(), entry %s left out: it does not fit one line\n",
                       entry->first.substr(0, kKeyLength).c_str());
            continue;
        }
        content += line;
    }
    const std::string path = SavedPath();
    if (path.empty() || !kesto::stream::WriteFileAtomically(path, content.data(), content.size())) {
        vonder_log("SaveProfile(), Error creating file %s \n", kSavedFile);
        return 0;
    }
    return 1;
}

std::string OVWTServerConfig::GetValue(const std::string& key) const {
    return Config().Value(key);
}

std::int32_t OVWTServerConfig::getGameId() const {
    return Config().gameId;
}

std::string OVWTServerConfig::getGameVersion() const {
    return Config().gameVersion;
}

}  // namespace sociallib
