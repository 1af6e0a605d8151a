/*
 * Turns the command line into HostOptions and fills in what it leaves open. ParseCommandLine walks
 * the flags, checks their values with the small parsers above it and stops at the first bad one
 * with a reason; when all have passed, it makes the given paths absolute. FillDefaultFolders then
 * adds only the folders still empty, so it belongs after parsing, while PointsScale settles the
 * scale from the final screen size. The options should be used only after a true answer, since
 * flags read before a bad one have already been stored.
 */
#include "platform/host/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "webtools/ServiceUrl.h"

namespace app {

namespace {

// Reads a whole decimal number of 0 or more, with `out` untouched on failure. strtol decides what
// a number is, so leading blanks and a plus sign pass, while "12px" fails because `end` stops at
// the p.
bool ParseCount(const char* text, long& out) {
    // strtol would turn empty text into 0 with `end` on the terminator, which the check below
    // could not tell from a real 0.
    if (text == nullptr || *text == 0) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would reject
    // a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != 0 || value < 0) return false;
    out = value;
    return true;
}

// Splits at the first x: "1024x768" gives 1024 and 768, "x768" fails on its empty width, and
// "10x20x30" fails since "20x30" is not a number. Both results are written only when both sides
// pass.
bool ParseSize(const char* text, int& width, int& height) {
    if (text == nullptr) return false;
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) return false;
    const std::string w(text, x);
    long wide = 0, high = 0;
    if (!ParseCount(w.c_str(), wide) || !ParseCount(x + 1, high)) return false;
    if (wide < 1 || high < 1 || wide > 16384 || high > 16384) return false;
    width = static_cast<int>(wide);
    height = static_cast<int>(high);
    return true;
}

// "https://HOST[:PORT]" or "http://HOST[:PORT]", no path, no user part:
// its host and whether it is plain http.
bool SplitServerUrl(const std::string& url, std::string& host, bool& plain) {
    plain = url.rfind("http://", 0) == 0;
    if (!plain && url.rfind("https://", 0) != 0) return false;
    const std::string rest = url.substr(plain ? 7 : 8);
    if (rest.empty() || rest.find_first_of("/?#@ ") != std::string::npos) return false;
    host = rest;
    std::string port;
    // An IPv6 address has colons of its own, so the port is looked for only after the bracket:
    // "[::1]:8080" gives host "[::1]", brackets kept, and port 8080.
    if (rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        host = rest.substr(0, close + 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') return false;
            port = rest.substr(close + 2);
            if (port.empty()) return false;
        }
    } else if (const std::size_t colon = rest.find(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        // A colon promises a port: "localhost:" is refused, while "localhost" leaves `port` empty
        // and skips the range check.
        if (port.empty()) return false;
    }
    if (host.empty()) return false;
    if (!port.empty()) {
        long number = 0;
        if (!ParseCount(port.c_str(), number) || number < 1 || number > 65535) return false;
    }
    return true;
}

// Plain http only for a loopback host.
bool ValidServerUrl(const std::string& url) {
    std::string host;
    bool plain = false;
    if (!SplitServerUrl(url, host, plain)) return false;
    return !plain || ovwebtools::IsLoopbackHost(host);
}

// A name the simulated networks sign in as: plain, so it reads the same in every log and form.
bool ValidAccountName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // The cast keeps bytes above 127 from reaching isalnum as negative values, for which its
    // behavior is undefined.
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

// An explicit scale wins; otherwise the shorter side decides, so 1024x768 gives 2 (768) and
// 960x540 gives 1 (540).
int PointsScale(const HostOptions& options) {
    if (options.pointsScale >= 1) return options.pointsScale;
    // As the phones: the high-resolution screens have two pixels a point.
    return std::min(options.width, options.height) >= 640 ? 2 : 1;
}

// Unlike ValidServerUrl, which lets https name any host, this demands a loopback host for both
// schemes; `plain` is needed only for the call.
bool IsLoopbackServerUrl(const std::string& url) {
    std::string host;
    bool plain = false;
    return SplitServerUrl(url, host, plain) && ovwebtools::IsLoopbackHost(host);
}

// A later flag overrides an earlier one of the same kind, and --help does not end the parse, so a
// bad flag after it still gives false.
bool ParseCommandLine(int argc, const char* const* argv, HostOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Null after the last argument, so each branch that takes a value must allow for null,
        // itself or through its parser.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Sets the message and returns false, so a branch can fail in one statement: a bad --idiom
        // yields "--idiom needs phone or tablet".
        auto needsValue = [&](const char* what) {
            error = flag + " needs " + what;
            return false;
        };
        // Flags without a value continue from their own block, past the ++i at the loop's end that
        // would swallow the next argument.
        if (flag == "--help") {
            options.help = true;
            continue;
        }
        if (flag == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (flag == "--headless") {
            options.headless = true;
            continue;
        }
        if (flag == "--realtime") {
            options.realtime = true;
            continue;
        }
        if (flag == "--contacts-access") {
            options.contactsAccess = true;
            continue;
        }
        if (flag == "--size") {
            if (!ParseSize(value, options.width, options.height))
                return needsValue("a size WIDTHxHEIGHT, such as 1024x768");
        } else if (flag == "--points-scale") {
            long scale = 0;
            if (value == nullptr || !ParseCount(value, scale) || scale < 1 || scale > 4)
                return needsValue("pixels per point (1 to 4)");
            options.pointsScale = static_cast<int>(scale);
        } else if (flag == "--frames") {
            // A negative count is refused, so the default of -1, no limit, can only be had by
            // leaving the flag out.
            if (!ParseCount(value, options.frames)) return needsValue("a number of frames (0 or more)");
        } else if (flag == "--draw-every") {
            if (!ParseCount(value, options.drawEvery) || options.drawEvery < 1)
                return needsValue("a number of frames (1 or more)");
        } else if (flag == "--start-time") {
            long start = 0;
            if (!ParseCount(value, start)) return needsValue("the clock's start in milliseconds (0 or more)");
            options.startMillis = start;
        } else if (flag == "--server") {
            if (value == nullptr || !ValidServerUrl(value))
                return needsValue("an address https://HOST[:PORT] (http:// only for a loopback host)");
            options.serverUrl = value;
        } else if (flag == "--legacy-community") {
            // ValidServerUrl alone would let https pass; with the http prefix demanded as well, it
            // also forces a loopback host.
            if (value == nullptr || std::strncmp(value, "http://", 7) != 0 || !ValidServerUrl(value))
                return needsValue("a loopback address http://HOST[:PORT]");
            options.legacyCommunityUrl = value;
        } else if (flag == "--social-account") {
            if (value == nullptr || !ValidAccountName(value))
                return needsValue("an account name (1 to 64 letters, digits, \".\", \"_\" or \"-\")");
            options.socialAccount = value;
        } else if (flag == "--country") {
            const std::string code = value != nullptr ? value : "";
            const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
            if (code.size() != 2 || !letter(code[0]) || !letter(code[1]))
                return needsValue("a country code of two letters, such as US");
            options.country = {static_cast<char>(std::toupper(static_cast<unsigned char>(code[0]))),
                               static_cast<char>(std::toupper(static_cast<unsigned char>(code[1])))};
        } else if (flag == "--system-version") {
            long version = 0;
            // The digit test refuses a leading blank or plus sign, which ParseCount accepts: "+17"
            // fails here.
            if (value == nullptr || !ParseCount(value, version) || version < 1 || version > 99 ||
                !std::isdigit(static_cast<unsigned char>(*value)))
                return needsValue("a system major version (1 to 99)");
            options.systemVersion = static_cast<int>(version);
        } else if (flag == "--album-picture") {
            if (value == nullptr || *value == 0) return needsValue("a picture of the photo album");
            options.albumPicture = value;
        } else if (flag == "--idiom") {
            const std::string idiom = value != nullptr ? value : "";
            if (idiom != "phone" && idiom != "tablet") return needsValue("phone or tablet");
            options.tabletIdiom = idiom == "tablet";
        } else if (flag == "--screenshot" || flag == "--input" || flag == "--data" || flag == "--user-dir" ||
                   flag == "--audio-out" || flag == "--ca-file" || flag == "--camera-still" ||
                   flag == "--store-key") {
            if (value == nullptr || *value == 0) return needsValue("a path");
            // Each arm names a string of `options`, so the assignment writes the option itself.
            // --user-dir is the fallback arm: a flag added to the condition above without its own
            // arm would overwrite userDir.
            std::string& target = flag == "--screenshot"     ? options.screenshotPath
                                  : flag == "--input"        ? options.inputPath
                                  : flag == "--data"         ? options.dataDir
                                  : flag == "--audio-out"    ? options.audioOutPath
                                  : flag == "--ca-file"      ? options.caFile
                                  : flag == "--camera-still" ? options.cameraStill
                                  : flag == "--store-key"    ? options.storeKeyFile
                                                             : options.userDir;
            target = value;
        } else {
            error = "unknown flag " + flag;
            return false;
        }
        ++i;
    }
    // A window shows every frame it is given.
    if (options.drawEvery > 1 && !options.headless) {
        error = "--draw-every needs --headless";
        return false;
    }
    // Against the folder the program was started in, before the run works
    // in the user folder.
    MakePathsAbsolute(options);
    return true;
}

void FillDefaultFolders(HostOptions& options, const std::string& executablePath) {
    if (options.dataDir.empty()) {
        // "/opt/game/run" gives "/opt/game/data"; a path without a slash, the empty one included,
        // gives "./data".
        const std::size_t slash = executablePath.rfind('/');
        options.dataDir =
            (slash == std::string::npos ? std::string(".") : executablePath.substr(0, slash)) + "/data";
    }
    if (options.userDir.empty()) {
        std::string base = Env("XDG_DATA_HOME");
        // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and HOME takes its place;
        // with neither, the base is "./.local/share".
        if (base.empty() || base[0] != '/') {
            const std::string home = Env("HOME");
            base = (home.empty() ? std::string(".") : home) + "/.local/share";
        }
        options.userDir = base + "/larkhollow";
    }
}

std::string ExecutablePath() {
    char path[4096];
    // readlink adds no terminator and cuts a longer path to the size given, so one byte is held
    // back for the zero written below.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return std::string();
    path[n] = 0;
    return path;
}

void MakePathsAbsolute(HostOptions& options) {
    for (std::string* path :
         {&options.screenshotPath, &options.inputPath, &options.dataDir, &options.userDir,
          &options.audioOutPath, &options.caFile, &options.cameraStill, &options.storeKeyFile}) {
        // Empty means not given and must stay so, or FillDefaultFolders would no longer see the
        // gap.
        if (path->empty() || (*path)[0] == '/') continue;
        std::error_code failed;
        const std::filesystem::path absolute = std::filesystem::absolute(*path, failed);
        // A failed lookup leaves the path as typed. Otherwise, started in /home/a, "../b/x.png"
        // becomes "/home/b/x.png"; the cleanup works on the text alone and follows no links.
        if (!failed) *path = absolute.lexically_normal().string();
    }
}

// One string literal, so the pointer stays valid for the whole run and nobody frees it.
const char* Usage() {
    return "usage: larkhollow [--headless [--realtime] [--draw-every N]] [--size WxH] [--frames N]\n"
           "                  [--points-scale N]\n"
           "                  [--start-time MS] [--screenshot PATH] [--input SCRIPT] [--data DIR]\n"
           "                  [--user-dir DIR] [--audio-out FILE] [--server URL] [--ca-file PATH]\n"
           "                  [--camera-still PNG] [--album-picture FILE] [--store-key FILE]\n"
           "                  [--social-account NAME] [--system-version N] [--idiom phone|tablet]\n"
           "                  [--legacy-community URL] [--country CC] [--contacts-access]\n"
           "                  [--list-seams] [--verbose] [--help]\n"
           "Headless frames run as fast as they can on a clock that moves 1/60 s per frame\n"
           "(the next frame waits while a request the game sent is unanswered, 5 s at most);\n"
           "--realtime paces them at 60 per second of real time instead. --start-time starts\n"
           "that clock at MS milliseconds since the epoch, so a second run can go on after the first.\n"
           "--draw-every N rasterizes only every Nth frame and those a script's shot or the\n"
           "screenshot reads (every frame still runs whole), for runs that look at a few frames.\n"
           "--server names the online services (default https://127.0.0.1:20443, a larkserver on\n"
           "this machine; http:// only for a loopback host); --ca-file the certificate to trust;\n"
           "--social-account the account the simulated social networks there sign in as.\n"
           "--system-version (default 17) and --idiom (default phone) are the phone's system\n"
           "version and device kind the shell and the community screens go by.\n"
           "--country CC (two letters) is the device's region; without it, the locale's\n"
           "(none under the C locale, which the age gate counts as a child-protection region).\n"
           "--legacy-community names the older community service the screens of system 4 and\n"
           "lower reach (default http://127.0.0.1:20001, a larkserver's plain listener; a loopback\n"
           "host only, as it speaks plain HTTP).\n"
           "--points-scale N (1 to 4) is the screen's pixels per point, by which the pages the\n"
           "game opens learn its size in points (default 2 when the short side of --size has\n"
           "640 pixels or more, 1 below); the game itself draws and takes touches in pixels.\n"
           "--store-key names the key the simulated device store signs its receipts with (the\n"
           "server's); without one the store takes no purchases.\n"
           "--list-seams prints every contract of the game's session once the first town shows\n"
           "(or at the end of --frames), \"real\" or \"null\", and ends. The log on standard error shows "
           "warnings and errors;\n"
           "--verbose shows the loadings' and tables' info lines too.\n"
           "Controls in the window: the left mouse button is a finger (tap, hold, drag to pan\n"
           "the town); the mouse wheel zooms about the pointer (turned away from you: in);\n"
           "Escape is the phone's back key (closes the window on top, opens the options over\n"
           "the town); F10 is its menu key.\n";
}

}  // namespace app
