#pragma once
// The community server's configuration: its request (function 1) to the
// configuration address, HTTPS on the game's server with the path
// "/ope/ServerConfig.php", fills the table every component reads
// (CommunityConfig): "VonderURL" (where every other request goes), "type",
// "VonderPHPVerNo" (their "v"), and whatever else the server sends, such as
// the "latest" and "min" game versions. A complete answer is saved to
// "serverConfig.sav" in the user folder, which stands in when the server
// does not answer in time. The game identifier comes from the shipped
// "oconf.bar".
//
// "VonderURL" is taken only when it is HTTPS on the configuration address's
// host; otherwise it counts as missing. Both files are lines of "key: value"
// (keys cut at 31 characters, values at 255).

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"

namespace sociallib {

class OVWTServerConfig : public OVWTWebComponent {
public:
    static constexpr const char* kShippedFile = "oconf.bar";
    static constexpr const char* kSavedFile = "serverConfig.sav";
    static constexpr const char* kConfigPath = "/ope/ServerConfig.php";
    // The game identifier of the shipped "oconf.bar", for a read that fails.
    static constexpr std::int32_t kDefaultGameId = 41527;
    static constexpr int kFunctionId = 1;
    // The failure of an answer without the three required entries.
    static constexpr int kIncomplete = 40;

    // Keeps the game version (at most 49 characters; null: empty) and the
    // game identifier in the shared configuration, notes today's date, then
    // loads "oconf.bar".
    OVWTServerConfig(const CommunityContext& context, const char* gameVersion, std::int32_t gameId);

    void OnUpdateResponse(int functionId, std::string& reply, bool success) override;
    int OnUpdateSuccess(int functionId, std::string& payload) override;
    int OnUpdateError(int functionId, std::string& payload) override;
    void Init() override { LoadConfig(); }

    // Reads "oconf.bar": 1 when read (the configuration address is set),
    // 0 when the read failed (the built-in game identifier, no address).
    int LoadConfig();
    // Starts function 1: returns 1 with *result 0 (queued) or 1 (already
    // loaded, nothing sent); 0 with -1 (no game identifier or no
    // configuration address) or -2 (the game version is not in the format).
    int GetWebConfig(int* result);
    // 1 when the table is complete: already, or from "serverConfig.sav".
    int loadConfigFromLocal();
    // Writes "serverConfig.sav" (replacing it whole or not at all): 1, or 0.
    int SaveProfile();
    // The manager timed out `functionId`: for function 1 a complete saved
    // file stands in and success is reported (true).
    bool OnWebConfigTimeout(int functionId);

    std::string GetValue(const std::string& key) const;
    std::string getVonderURL() const { return GetValue("VonderURL"); }
    std::string getVonderPHPVerNo() const { return GetValue("VonderPHPVerNo"); }
    std::string getLatestVersion() const { return GetValue("latest"); }
    std::string getMinVersion() const { return GetValue("min"); }
    std::int32_t getGameId() const;
    std::string getGameVersion() const;
    // The saved file's "Date" line as last read.
    int SavedYear() const { return m_savedYear; }
    int SavedDay() const { return m_savedDay; }

    // Digit groups "d.d.d" of one or two digits each, the last one may be
    // followed by one letter: 1.0.0, 12.34.56, 1.2.3a.
    static bool IsVersionFormat(const std::string& version);
    // Reads "serverConfig.sav" at `path` into `table` (existing keys kept),
    // taking "VonderURL" only on the host of `configUrl`; the "Date" line into
    // year and day. False when the file cannot be read.
    static bool ReadSavedFile(const std::string& path, const std::string& configUrl,
                              std::map<std::string, std::string>& table, int& year, int& day);
    // The same over the file's text.
    static void ReadSavedText(const std::string& text, const std::string& configUrl,
                              std::map<std::string, std::string>& table, int& year, int& day);
    static bool HasRequiredEntries(const std::map<std::string, std::string>& table);

private:
    // Enters the reply's key and value pairs; false when a field did not fit.
    bool EnterPairs(std::string& payload, bool skipConfigured);
    std::string SavedPath() const;

    int m_savedYear = 0;
    int m_savedDay = 0;
};

// The lines of a settings text ("oconf.bar", "serverConfig.sav"): split at
// "\n" (a "\r" before it dropped), up to the first empty line; the key is the
// text before the first ":", the value the rest (empty without ":"), each
// cut at its buffer (31 and 255 characters) and without leading blanks.
void ReadSettingLines(const std::string& text,
                      const std::function<void(const std::string& key, const std::string& value)>& line);
// The value of the last line with `key`, or "".
std::string LastSetting(const std::string& text, const char* key);
// The configuration address on `serverUrl` ("https://HOST[:PORT]"), or ""
// when that is not an HTTPS address.
std::string ConfigurationAddress(const std::string& serverUrl);
// `url` is HTTPS, names no user, and its host is that of `configUrl`.
bool IsCommunityUrl(const std::string& url, const std::string& configUrl);

}  // namespace sociallib
