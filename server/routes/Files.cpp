// Downloadable files: the bytes a file download fetches (whole or by range),
// stored through the control interface. Redirects are scripted.
#include "server/routes/Routes.h"

namespace larkserver {

std::vector<SchemaStep> FileSchema() {
    return {ByteStoreSchema(200, "files")};
}

void AddFileRoutes(Router& router, ServerContext& context) {
    AddByteStoreRoutes(router, context, "files");
}

}  // namespace larkserver
