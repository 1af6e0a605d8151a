#pragma once
// The process-wide door to named files. Factories (folders and packed
// libraries) are registered under a group; Open asks the group's factories in
// registration order and the first that has the name serves it, so a name in
// several sources always comes from the one registered first.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace stream {

class IStream;
class IStreamFactory;
struct WholeFile;
enum class WholeRead;

class StreamManager {
public:
    // Created on first call and never destroyed.
    static StreamManager& GetInstance();
    // Forgets every group and factory and makes "main" current again, so each
    // test starts from an empty manager. Streams still open must be closed first.
    static void ResetForTests();

    // "main": the group of everything the game ships.
    static const String& GetMainGroup();
    // The group loaders use when given none.
    static const String& GetCurrentGroup();
    static void SetCurrentGroup(const String& group);

    // Registers the folder or library at `path` under `group`; false when the
    // path does not exist.
    bool AddFolder(const String& group, const std::string& path, const ci_string& extension);
    // A stream on `name` from the first factory of the group that has it, or null.
    IStream* Open(const String& group, const String& name);
    // The whole of `name` from the first factory of the group that has it, as
    // Open would choose it, read at once where that factory can
    // (IStreamFactory::ReadWhole): kAsStream means Open it instead.
    WholeRead ReadWhole(const String& group, const String& name, WholeFile& out);
    // Hands a stream back to the factory of the group that made it.
    void Close(const String& group, IStream* stream);
    // Registers a factory made elsewhere, after the group's existing ones.
    void AddFactory(const String& group, std::shared_ptr<IStreamFactory> factory);
    // The same before the group's existing ones, which stay to serve what only
    // they hold and to take back the streams they made.
    void AddFactoryFirst(const String& group, std::shared_ptr<IStreamFactory> factory);

private:
    StreamManager() : m_groups(11) {}

    std::mutex m_mutex;
    std::unordered_map<String, std::vector<std::shared_ptr<IStreamFactory>>> m_groups;
};

}  // namespace stream
}  // namespace kesto
