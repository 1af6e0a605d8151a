#pragma once
// The game executable's flags.

#include <string>

namespace app {

struct HostOptions {
    bool help = false;     // print the usage and end
    bool verbose = false;  // the log shows its info lines too
    bool headless = false;
    // Headless frames follow the display's real pace instead of advancing a
    // virtual clock by 1/60 s each and following each other at once.
    bool realtime = false;
    int width = 1024;  // screen size in pixels
    int height = 768;
    // Pixels per point of the screen, 1 to 4; 0: by the screen, as a phone's
    // (2 when its short side has 640 pixels or more, 1 below).
    int pointsScale = 0;
    long frames = -1;  // stop after this many display refreshes; -1 runs until asked to stop
    // Headless: GL draws only every Nth refresh and those a picture is read
    // from (a script's shots, the screenshot at the end); the others run
    // whole with GL's clears and draws left out.
    long drawEvery = 1;
    // The headless virtual clock's start in milliseconds since the epoch; -1
    // starts it at the wall clock's reading.
    long long startMillis = -1;
    std::string screenshotPath;
    std::string inputPath;
    std::string dataDir;       // shipped data
    std::string userDir;       // saves: documents/ and caches/ below it
    std::string audioOutPath;  // the mix goes to this WAVE file instead of the sound card
    // The online services' address, from which every online client derives
    // its own (the bootstrap is "/config/{client}" there); the default is a
    // larkserver's services address on this machine.
    std::string serverUrl = "https://127.0.0.1:20443";
    // The older community client's service (plain HTTP, so a loopback host
    // only); a "VonderURL" path of its settings is joined to it.
    std::string legacyCommunityUrl = "http://127.0.0.1:20001";
    std::string storeKeyFile;  // the key the simulated device store signs its receipts with
    std::string caFile;        // the certificate to trust for TLS; empty: the system's
    // The account the simulated social networks sign in as; empty: one made
    // from the install id.
    std::string socialAccount;
    // Whether the player let the community screens read the address book
    // ("contacts.json"); without it they see no one.
    bool contactsAccess = false;
    // The still the stand-in camera serves; empty: the device has no camera.
    std::string cameraStill;
    // The picture of the photo album ("album" in the user folder) the
    // picture picker answers at once; empty: the player chooses.
    std::string albumPicture;
    // The phone's system major version and interface idiom the shell and the
    // community screens go by (the kernel's version text stays the device's).
    int systemVersion = 17;
    bool tabletIdiom = false;
    // The device's region, two capital letters; empty: the locale's.
    std::string country;
};

// Reads the flags (argv[1..]): --help, --verbose, --headless, --realtime, --size WxH, --frames N,
// --points-scale N (1 to 4), --draw-every N, --start-time MS, --screenshot PATH, --input SCRIPT, --data
// DIR, --user-dir DIR, --audio-out FILE, --server URL, --ca-file PATH,
// --social-account NAME (1 to 64 letters, digits, ".", "_" or "-"),
// --camera-still PNG (the stand-in camera's picture; without it, no camera),
// --album-picture FILE (the album picture the picture picker answers),
// --system-version N (1 to 99), --idiom phone|tablet, --country CC (two
// letters, kept in capitals), --contacts-access, --legacy-community URL
// ("http://" and a loopback host only). A
// server address is "https://HOST[:PORT]", or "http://" for a loopback host
// only (127.x.x.x, localhost, [::1]), so nothing leaves the machine in clear.
// On a bad or unknown flag (or --draw-every in a window) answers false with
// the reason in `error`. Every path given is made absolute against the
// current folder (MakePathsAbsolute), which the run later leaves. Folders
// not given stay empty; see FillDefaultFolders.
bool ParseCommandLine(int argc, const char* const* argv, HostOptions& options, std::string& error);
// Pixels per point of the screen the options give: --points-scale, or 2 for a
// screen whose short side has 640 pixels or more and 1 below.
int PointsScale(const HostOptions& options);
// True for a well-formed server address whose host is a loopback one.
bool IsLoopbackServerUrl(const std::string& url);
// The data folder defaults to "data" beside the executable, the user folder
// to "larkhollow" under $XDG_DATA_HOME (or ~/.local/share).
void FillDefaultFolders(HostOptions& options, const std::string& executablePath);
// Relative paths of the options made absolute against the current folder:
// the run works in the user folder.
void MakePathsAbsolute(HostOptions& options);
// The running program's file ("" when it cannot be read).
std::string ExecutablePath();
// The usage text.
const char* Usage();

}  // namespace app
