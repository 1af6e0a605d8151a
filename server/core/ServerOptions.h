#pragma once
// larkserver's command line:
//   larkserver --data DIR [--port N] [--https-port N] [--control-port N]
//              [--bind ADDR] [--cert FILE --key FILE] [--log-file FILE]
//              [--store-key FILE] [--online-settings FILE]

#include <string>

namespace larkserver {

struct ServerOptions {
    std::string dataDir;                    // required: the data file and the made certificate live here
    int httpPort = 20001;                   // plain HTTP (the bootstrap's port); 0: any free port
    int httpsPort = 20443;                  // the services; 0: any free port
    int controlPort = 0;                    // the control interface, always on 127.0.0.1; 0: any free port
    std::string bindAddress = "127.0.0.1";  // of the first two
    std::string certFile, keyFile;          // both or neither; neither: a certificate made in dataDir
    std::string logFile;                    // the request log, masked; empty: none
    std::string storeKeyFile;               // the device store's receipt key; empty: one made in dataDir
    std::string onlineSettingsFile;  // the game's online settings (server/core/SharedSettings.h); empty: none
};

// False with the reason in `error` on a bad, missing or unknown flag.
bool ParseServerOptions(int argc, const char* const* argv, ServerOptions& options, std::string& error);
const char* ServerUsage();

}  // namespace larkserver
