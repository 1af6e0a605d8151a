/*
 * Maps group names to ordered lists of factories and finds files by asking a group's factories
 * from the front. Adding, opening, reading and closing share one mutex, which stays held while a
 * factory is asked. The current group is only a remembered name: lookups use the group they are
 * passed.
 */
#include "master_libs/Kesto/stream/StreamManager.h"

#include "master_libs/Kesto/stream/DirStreamFactory.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/IStreamFactory.h"
#include "master_libs/Kesto/stream/LibStreamFactory.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace kesto {
namespace stream {

namespace {

const String& MainGroupName() {
    static const String* name = new String("main");
    return *name;
}

String& CurrentGroupName() {
    static String* name = new String("main");
    return *name;
}

}  // namespace

// Anything that exists and is not a directory is taken for a library; a path that stat cannot
// reach gives null.
std::shared_ptr<IStreamFactory> CreateStreamFactory(const std::string& path, const ci_string& extension) {
    const int kind = IsDirectory(path);
    if (kind < 0) return nullptr;
    if (kind == 1) return std::make_shared<DirStreamFactory>(ci_string(path.c_str()), extension);
    return std::make_shared<LibStreamFactory>(path, extension);
}

// The default for factories without a whole-file read: `out` stays untouched and the caller is
// sent to Open.
WholeRead IStreamFactory::ReadWhole(const String& name, WholeFile& /*out*/) {
    return HasFile(name) ? WholeRead::kAsStream : WholeRead::kNotHere;
}

StreamManager& StreamManager::GetInstance() {
    // Never destroyed: streams and factories may be released during exit.
    static StreamManager* instance = new StreamManager();
    return *instance;
}

void StreamManager::ResetForTests() {
    StreamManager& manager = GetInstance();
    // Declared outside the locked block, so the old factories are released at the end of the
    // function, after the mutex is free.
    std::unordered_map<String, std::vector<std::shared_ptr<IStreamFactory>>> dropped(11);
    {
        std::lock_guard<std::mutex> lock(manager.m_mutex);
        dropped.swap(manager.m_groups);
    }
    CurrentGroupName() = MainGroupName();
}

const String& StreamManager::GetMainGroup() {
    return MainGroupName();
}

const String& StreamManager::GetCurrentGroup() {
    // The reference is to the live name, so a later SetCurrentGroup changes what its holder reads.
    return CurrentGroupName();
}

void StreamManager::SetCurrentGroup(const String& group) {
    CurrentGroupName() = group;
}

bool StreamManager::AddFolder(const String& group, const std::string& path, const ci_string& extension) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The group is registered even when the path turns out not to exist; lookups in it then
        // find nothing, as in an unknown group.
        m_groups.try_emplace(group);
    }
    // Built outside the lock: a library factory maps and indexes its file.
    std::shared_ptr<IStreamFactory> factory = CreateStreamFactory(path, extension);
    if (!factory) return false;
    AddFactory(group, std::move(factory));
    return true;
}

void StreamManager::AddFactory(const String& group, std::shared_ptr<IStreamFactory> factory) {
    if (!factory) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_groups[group].push_back(std::move(factory));
}

void StreamManager::AddFactoryFirst(const String& group, std::shared_ptr<IStreamFactory> factory) {
    if (!factory) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<IStreamFactory>>& factories = m_groups[group];
    // With A and B registered, adding C gives C, A, B, so C now wins any name they share.
    factories.insert(factories.begin(), std::move(factory));
}

IStream* StreamManager::Open(const String& group, const String& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_groups.find(group);
    if (found == m_groups.end()) return nullptr;
    for (const std::shared_ptr<IStreamFactory>& factory : found->second) {
        // The first factory that has the name settles the result: if its Open gives null, later
        // ones are not tried. The mutex is not recursive, so a factory must not call back into the
        // manager here.
        if (factory->HasFile(name)) return factory->Open(name);
    }
    return nullptr;
}

WholeRead StreamManager::ReadWhole(const String& group, const String& name, WholeFile& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_groups.find(group);
    if (found == m_groups.end()) return WholeRead::kNotHere;
    for (const std::shared_ptr<IStreamFactory>& factory : found->second) {
        const WholeRead read = factory->ReadWhole(name, out);
        // kAsStream ends the search too; otherwise a later factory could supply a different file
        // from the one Open would choose.
        if (read != WholeRead::kNotHere) return read;
    }
    return WholeRead::kNotHere;
}

void StreamManager::Close(const String& group, IStream* stream) {
    if (stream == nullptr) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_groups.find(group);
    if (found == m_groups.end()) return;
    for (const std::shared_ptr<IStreamFactory>& factory : found->second) {
        // A stream carries no record of its factory here, so each is offered it in turn until one
        // accepts.
        if (factory->Close(stream)) return;
    }
}

}  // namespace stream
}  // namespace kesto
