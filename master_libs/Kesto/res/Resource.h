#pragma once
// Base of everything the engine loads from a named file and shares: it knows
// its name, the stream group (virtual folder) it was opened in and its stream.
// The stream belongs to the stream manager; only ResourceDeleter returns it.

#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace stream {
class IStream;
}

namespace res {

class Resource {
public:
    Resource();
    // A copy reports the same name, folder and loaded flag, but never shares
    // the original's stream.
    Resource(const Resource& other);
    Resource& operator=(const Resource&) = delete;
    virtual ~Resource();

    // Attaches the stream and reads what the class needs at once; false when the
    // resource cannot be loaded from it.
    virtual bool Open(stream::IStream* stream) = 0;
    // Reads the resource: 0 on success, -1 on failure.
    virtual int Load() = 0;
    virtual void Unload() = 0;

    void SetStream(stream::IStream* stream) { m_stream = stream; }
    stream::IStream* GetStream() const { return m_stream; }
    const String& GetResourceName() const { return name; }
    String& GetResourceVirtualFolder() { return virtualFolder; }
    bool IsLoaded() const { return m_loaded; }

    // Assigned by loaders right after construction.
    String name;
    String virtualFolder;

protected:
    stream::IStream* m_stream = nullptr;
    bool m_loaded = false;
};

// Deleter carried by every shared pointer to a resource: deletes the resource,
// then hands its stream back to the stream manager under its virtual folder.
struct ResourceDeleter {
    void operator()(Resource* resource) const;
};

}  // namespace res
}  // namespace kesto
