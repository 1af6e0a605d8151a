/*
 * Checks how flags become HostOptions, which texts refused flags give, and how folders and paths
 * are completed afterwards. The parsing tests go through Parse, which adds the program name, while
 * the folder and path tests fill the options by hand and call FillDefaultFolders or
 * MakePathsAbsolute directly. Parsing already makes its paths absolute, so expected values are
 * built from the current folder. Fresh options are used for each parse, because a value left from
 * an earlier one could hide a flag that was not read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/host/CommandLine.h"

namespace {

// `args` is a copy, so putting the program name in front leaves the caller's table unchanged. The
// parser gets the name as argv[0], as main would, and the flags start at index 1.
bool Parse(std::vector<const char*> args, app::HostOptions& options, std::string& error) {
    args.insert(args.begin(), "larkhollow");
    return app::ParseCommandLine(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(CommandLine, ReadsEveryFlag) {
    app::HostOptions options;
    std::string error;
    // --help comes first on purpose of coverage: the flags after it must still be read. --headless
    // is needed too, because --draw-every is refused without it.
    ASSERT_TRUE(Parse({"--help",
                       "--verbose",
                       "--headless",
                       "--size",
                       "640x480",
                       "--frames",
                       "30",
                       "--draw-every",
                       "6",
                       "--start-time",
                       "1700000000000",
                       "--screenshot",
                       "out.png",
                       "--input",
                       "s.txt",
                       "--data",
                       "/d",
                       "--user-dir",
                       "/u",
                       "--audio-out",
                       "mix.wav",
                       "--server",
                       "https://10.0.0.5:8443",
                       "--ca-file",
                       "ca.pem",
                       "--social-account",
                       "mira.b_2-x",
                       "--camera-still",
                       "still.png",
                       "--album-picture",
                       "garden.png",
                       "--contacts-access",
                       "--system-version",
                       "4",
                       "--idiom",
                       "tablet",
                       "--country",
                       "us"},
                      options, error))
        << error;
    EXPECT_TRUE(options.help);
    EXPECT_TRUE(options.verbose);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
    EXPECT_EQ(options.frames, 30);
    EXPECT_EQ(options.drawEvery, 6);
    // This start time does not fit in 32 bits, so the check also holds the option to a 64-bit
    // type.
    EXPECT_EQ(options.startMillis, 1700000000000LL);
    // Paths are absolute against the folder the program started in.
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(options.screenshotPath, here + "/out.png");
    EXPECT_EQ(options.inputPath, here + "/s.txt");
    // A path that is absolute already stays as given, unlike the relative ones around it.
    EXPECT_EQ(options.dataDir, "/d");
    EXPECT_EQ(options.userDir, "/u");
    EXPECT_EQ(options.audioOutPath, here + "/mix.wav");
    EXPECT_EQ(options.serverUrl, "https://10.0.0.5:8443");
    EXPECT_EQ(options.caFile, here + "/ca.pem");
    // The name contains a dot, an underscore, a digit and a hyphen, so each kind of character
    // allowed beside letters is accepted once.
    EXPECT_EQ(options.socialAccount, "mira.b_2-x");
    EXPECT_EQ(options.cameraStill, here + "/still.png");
    // The album picture is a name in the album, not a path.
    EXPECT_EQ(options.albumPicture, "garden.png");
    EXPECT_TRUE(options.contactsAccess);
    EXPECT_EQ(options.systemVersion, 4);
    EXPECT_TRUE(options.tabletIdiom);
    // Given as "us": the code is stored in capitals.
    EXPECT_EQ(options.country, "US");

    app::HostOptions defaults;
    ASSERT_TRUE(Parse({}, defaults, error));
    EXPECT_FALSE(defaults.help);
    EXPECT_FALSE(defaults.verbose) << "a quiet log";
    EXPECT_FALSE(defaults.headless);
    EXPECT_EQ(defaults.width, 1024);
    EXPECT_EQ(defaults.height, 768);
    // -1 stands for "not given". The flag itself takes 0 or more, so a user's 0 stays distinct
    // from no limit; the start time below works the same way.
    EXPECT_EQ(defaults.frames, -1);
    EXPECT_EQ(defaults.drawEvery, 1) << "every frame is drawn";
    EXPECT_EQ(defaults.startMillis, -1) << "the wall clock's reading";
    EXPECT_EQ(defaults.serverUrl, "https://127.0.0.1:20443") << "a larkserver's services address";
    EXPECT_EQ(defaults.caFile, "");
    EXPECT_EQ(defaults.socialAccount, "") << "made from the install id";
    EXPECT_EQ(defaults.cameraStill, "") << "no camera";
    EXPECT_EQ(defaults.albumPicture, "") << "the player chooses";
    EXPECT_FALSE(defaults.contactsAccess) << "the address book not open to the community";
    EXPECT_EQ(defaults.systemVersion, 17);
    EXPECT_EQ(defaults.legacyCommunityUrl, "http://127.0.0.1:20001") << "a larkserver's plain listener";
    EXPECT_FALSE(defaults.tabletIdiom) << "a phone";
    EXPECT_EQ(defaults.country, "") << "the locale's";
    // When a flag is repeated the last one wins: tablet, then phone, ends as a phone. 99 is the
    // highest system version accepted; 100 is refused in RefusesBadFlags.
    app::HostOptions phone;
    ASSERT_TRUE(Parse({"--idiom", "tablet", "--idiom", "phone", "--system-version", "99"}, phone, error));
    EXPECT_FALSE(phone.tabletIdiom);
    EXPECT_EQ(phone.systemVersion, 99);

    // Plain HTTP stays on this machine.
    for (const char* url :
         {"http://127.0.0.1:20001", "http://localhost:8080", "http://[::1]:9", "https://host"}) {
        app::HostOptions loopback;
        EXPECT_TRUE(Parse({"--server", url}, loopback, error)) << url << ": " << error;
        EXPECT_EQ(loopback.serverUrl, url);
    }
    app::HostOptions legacy;
    ASSERT_TRUE(Parse({"--legacy-community", "http://localhost:9"}, legacy, error)) << error;
    EXPECT_EQ(legacy.legacyCommunityUrl, "http://localhost:9");
}

// --help tells a desktop player the phone's stand-ins: every control has its line.
TEST(CommandLine, TheUsageNamesTheControls) {
    // Only these phrases are looked for, so the rest of the usage text can change freely, but
    // rewording one of them fails here.
    const std::string usage = app::Usage();
    for (const char* control : {"left mouse button is a finger", "mouse wheel zooms about the pointer",
                                "Escape is the phone's back key", "F10 is its menu key"})
        EXPECT_NE(usage.find(control), std::string::npos) << control;
}

TEST(CommandLine, TellsLoopbackServers) {
    const struct {
        const char* url;
        bool loopback;
    } cases[] = {{"https://127.0.0.1:20443", true},
                 {"http://localhost:8080", true},
                 {"https://[::1]", true},
                 {"http://127.1.2.3", true},
                 {"https://example.org", false},
                 {"https://128.0.0.1", false},
                 {"https://127.0.0.1/path", false},
                 {"127.0.0.1:20443", false},
                 {"https://localhost.example", false}};
    for (const auto& c : cases) EXPECT_EQ(app::IsLoopbackServerUrl(c.url), c.loopback) << c.url;
}

TEST(CommandLine, RefusesBadFlags) {
    // The cases using this text each break one rule: a missing scheme, plain http to another host,
    // a name that only begins like a loopback address, a foreign scheme, no host, a colon without
    // a port, a port above 65535, a path, and a user name.
    const char* kServerNeeds =
        "--server needs an address https://HOST[:PORT] (http:// only for a loopback host)";
    const char* kLegacyNeeds = "--legacy-community needs a loopback address http://HOST[:PORT]";
    const char* kAccountNeeds =
        "--social-account needs an account name (1 to 64 letters, digits, \".\", \"_\" or \"-\")";
    // 0 and 100 lie just outside the range. "4.3" and "+4" are refused as well, so the value must
    // be plain digits to its end rather than something that starts as a number.
    const char* kVersionNeeds = "--system-version needs a system major version (1 to 99)";
    // The match is case-sensitive, so "Tablet" is refused although "tablet" is read.
    const char* kIdiomNeeds = "--idiom needs phone or tablet";
    // The last country case is two bytes long but holds no ASCII letters, so a check of the length
    // alone would let it through.
    const char* kCountryNeeds = "--country needs a country code of two letters, such as US";
    // One character over the limit of 64. It is a named string because the table keeps only its
    // pointer, which must stay valid until the loop has run.
    const std::string longName(65, 'a');
    // Pairs a command line with the exact error it must give. A flag at the end without its value
    // and one with an empty value get the same text. The --draw-every case with 0 includes
    // --headless so that the range is what fails; the case with 4 leaves it out to reach the other
    // message.
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--size"}, "--size needs a size WIDTHxHEIGHT, such as 1024x768"},
        {{"--size", "640"}, "--size needs a size WIDTHxHEIGHT, such as 1024x768"},
        {{"--size", "0x480"}, "--size needs a size WIDTHxHEIGHT, such as 1024x768"},
        {{"--size", "64x-4"}, "--size needs a size WIDTHxHEIGHT, such as 1024x768"},
        {{"--frames", "-1"}, "--frames needs a number of frames (0 or more)"},
        {{"--frames", "ten"}, "--frames needs a number of frames (0 or more)"},
        {{"--start-time", "-5"}, "--start-time needs the clock's start in milliseconds (0 or more)"},
        {{"--start-time", "soon"}, "--start-time needs the clock's start in milliseconds (0 or more)"},
        {{"--headless", "--draw-every", "0"}, "--draw-every needs a number of frames (1 or more)"},
        {{"--draw-every", "4"}, "--draw-every needs --headless"},
        {{"--input"}, "--input needs a path"},
        {{"--screenshot", ""}, "--screenshot needs a path"},
        {{"--audio-out"}, "--audio-out needs a path"},
        {{"--ca-file"}, "--ca-file needs a path"},
        {{"--camera-still", ""}, "--camera-still needs a path"},
        {{"--album-picture"}, "--album-picture needs a picture of the photo album"},
        {{"--server"}, kServerNeeds},
        {{"--server", "127.0.0.1:20443"}, kServerNeeds},
        {{"--server", "http://example.org"}, kServerNeeds},
        {{"--server", "http://127.0.0.1.example.org"}, kServerNeeds},
        {{"--server", "ftp://127.0.0.1"}, kServerNeeds},
        {{"--server", "https://"}, kServerNeeds},
        {{"--server", "https://host:"}, kServerNeeds},
        {{"--server", "https://host:70000"}, kServerNeeds},
        {{"--server", "https://host/path"}, kServerNeeds},
        {{"--server", "https://user@host"}, kServerNeeds},
        {{"--legacy-community"}, kLegacyNeeds},
        {{"--legacy-community", "https://127.0.0.1"}, kLegacyNeeds},
        {{"--legacy-community", "http://example.org"}, kLegacyNeeds},
        {{"--legacy-community", "http://127.0.0.1/ope"}, kLegacyNeeds},
        {{"--social-account"}, kAccountNeeds},
        {{"--social-account", ""}, kAccountNeeds},
        {{"--social-account", "a b"}, kAccountNeeds},
        {{"--social-account", "x&y=1"}, kAccountNeeds},
        {{"--social-account", longName.c_str()}, kAccountNeeds},
        {{"--system-version"}, kVersionNeeds},
        {{"--system-version", "0"}, kVersionNeeds},
        {{"--system-version", "100"}, kVersionNeeds},
        {{"--system-version", "4.3"}, kVersionNeeds},
        {{"--system-version", "+4"}, kVersionNeeds},
        {{"--system-version", "five"}, kVersionNeeds},
        {{"--idiom"}, kIdiomNeeds},
        {{"--idiom", "Tablet"}, kIdiomNeeds},
        {{"--idiom", "watch"}, kIdiomNeeds},
        {{"--country"}, kCountryNeeds},
        {{"--country", "U"}, kCountryNeeds},
        {{"--country", "USA"}, kCountryNeeds},
        {{"--country", "U1"}, kCountryNeeds},
        {{"--country", "\xc3\xa9"}, kCountryNeeds},
        {{"--fullscreen"}, "unknown flag --fullscreen"},
    };
    for (const auto& c : cases) {
        app::HostOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error)) << c.error;
        // Compared in full, so a change to a message in the parser has to be made here too.
        EXPECT_EQ(error, c.error);
    }
}

// The data folder comes from the program's path and the user folder from the environment, so the
// variables are set before each call that depends on them.
TEST(CommandLine, DefaultFoldersSitBesideTheProgramAndUnderTheUsersData) {
    app::HostOptions options;
    setenv("XDG_DATA_HOME", "/xdg", 1);
    app::FillDefaultFolders(options, "/opt/lark/bin/larkhollow");
    EXPECT_EQ(options.dataDir, "/opt/lark/bin/data");
    EXPECT_EQ(options.userDir, "/xdg/larkhollow");

    app::HostOptions fallback;
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and the folder falls back to
    // .local/share under HOME.
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", "/home/player", 1);
    // A program name without a slash has no folder part, so the data folder is taken from the
    // current folder, "./data".
    app::FillDefaultFolders(fallback, "larkhollow");
    EXPECT_EQ(fallback.dataDir, "./data");
    EXPECT_EQ(fallback.userDir, "/home/player/.local/share/larkhollow");

    // Folders already chosen are kept, though XDG_DATA_HOME and the program's path would offer
    // others.
    app::HostOptions given;
    given.dataDir = "/d";
    given.userDir = "/u";
    app::FillDefaultFolders(given, "/x/larkhollow");
    EXPECT_EQ(given.dataDir, "/d");
    EXPECT_EQ(given.userDir, "/u");
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    unsetenv("XDG_DATA_HOME");
}

TEST(CommandLine, RelativePathsHoldUnderTheStartingFolder) {
    app::HostOptions options;
    // The path is tidied as well as completed: the "." step goes, and "saves/./me" ends in
    // "/saves/me".
    options.userDir = "saves/./me";
    options.screenshotPath = "shot.png";
    options.inputPath = "/abs/input.txt";
    options.cameraStill = "art/still.png";
    app::MakePathsAbsolute(options);
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(options.userDir, here + "/saves/me");
    EXPECT_EQ(options.screenshotPath, here + "/shot.png");
    EXPECT_EQ(options.inputPath, "/abs/input.txt");
    EXPECT_EQ(options.cameraStill, here + "/art/still.png");
    // An empty path means the option was not given. It must stay empty, since joining it to the
    // starting folder would make it look like a chosen file.
    EXPECT_TRUE(options.audioOutPath.empty());
}

}  // namespace
