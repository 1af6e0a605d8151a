#include "server/core/ServerOptions.h"

#include <cerrno>
#include <cstdlib>

namespace larkserver {

namespace {

bool ReadPort(const char* text, int& port) {
    if (text == nullptr || *text == 0) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != 0 || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace

bool ParseServerOptions(int argc, const char* const* argv, ServerOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (flag == "--port" || flag == "--https-port" || flag == "--control-port") {
            int& port = flag == "--port"         ? options.httpPort
                        : flag == "--https-port" ? options.httpsPort
                                                 : options.controlPort;
            if (!ReadPort(value, port)) {
                error = flag + " needs a port from 0 (any free one) to 65535";
                return false;
            }
        } else if (flag == "--data" || flag == "--bind" || flag == "--cert" || flag == "--key" ||
                   flag == "--log-file" || flag == "--store-key" || flag == "--online-settings") {
            if (value == nullptr || *value == 0) {
                error = flag + " needs a value";
                return false;
            }
            std::string& target = flag == "--data"        ? options.dataDir
                                  : flag == "--bind"      ? options.bindAddress
                                  : flag == "--cert"      ? options.certFile
                                  : flag == "--key"       ? options.keyFile
                                  : flag == "--log-file"  ? options.logFile
                                  : flag == "--store-key" ? options.storeKeyFile
                                                          : options.onlineSettingsFile;
            target = value;
        } else {
            error = "unknown flag " + flag;
            return false;
        }
        ++i;
    }
    if (options.dataDir.empty()) {
        error = "--data DIR is required";
        return false;
    }
    if (options.certFile.empty() != options.keyFile.empty()) {
        error = "--cert and --key go together";
        return false;
    }
    return true;
}

const char* ServerUsage() {
    return "usage: larkserver --data DIR [--port N] [--https-port N] [--control-port N]\n"
           "                  [--bind ADDR] [--cert FILE --key FILE] [--log-file FILE]\n"
           "                  [--store-key FILE] [--online-settings FILE]\n"
           "Serves the online services on loopback for tests and development: plain HTTP on\n"
           "--port (default 20001), HTTPS on --https-port (default 20443), the control\n"
           "interface on 127.0.0.1:--control-port (default any free port). Port 0 takes any\n"
           "free port. Once listening it prints one line:\n"
           "  {\"http\":P,\"https\":P,\"control\":P,\"ca\":\"FILE\",\"control_secret\":\"FILE\"}\n"
           "Every control request carries \"Authorization: Bearer SECRET\", SECRET being the\n"
           "text of the control_secret file (DIR/control-secret, made anew at each start).\n"
           "Without --cert it makes a certificate for 127.0.0.1 and localhost in DIR.\n"
           "--store-key: the key the simulated device store signs its receipts with (hex\n"
           "digits); without it, DIR/store-key, made on the first start.\n"
           "--online-settings: the game's online settings (data/config/online.json): the\n"
           "customer-care sender of the messages posted without one, and the request keys.\n";
}

}  // namespace larkserver
