// Downloadable files: the bytes a file download fetches (whole or by range),
// stored through the control interface. Redirects are scripted. A game's
// content file that was never stored is an empty pack list.
#include "server/routes/Routes.h"

namespace larkserver {

std::vector<SchemaStep> FileSchema() {
    return {ByteStoreSchema(200, "files")};
}

void AddFileRoutes(Router& router, ServerContext& context) {
    // A game's remote content file ("content-*.dat") nothing was stored
    // under lists no packs: its list length 0.
    AddByteStoreRoutes(router, context, "files", [](const std::string& name, std::string& bytes) {
        if (name.rfind("content-", 0) != 0 || name.size() < 12 ||
            name.compare(name.size() - 4, 4, ".dat") != 0)
            return false;
        bytes.assign(4, '\0');
        return true;
    });
}

}  // namespace larkserver
