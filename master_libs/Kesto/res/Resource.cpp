#include "master_libs/Kesto/res/Resource.h"

#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace kesto {
namespace res {

Resource::Resource() : name(String::Empty), virtualFolder(stream::StreamManager::GetMainGroup()) {}

Resource::Resource(const Resource& other)
    : name(other.name), virtualFolder(other.virtualFolder), m_stream(nullptr), m_loaded(other.m_loaded) {}

Resource::~Resource() = default;

void ResourceDeleter::operator()(Resource* resource) const {
    if (resource == nullptr) return;
    // The folder is copied first: the resource is gone before its stream is returned.
    const String folder = resource->GetResourceVirtualFolder();
    stream::IStream* stream = resource->GetStream();
    delete resource;
    if (stream != nullptr) stream::StreamManager::GetInstance().Close(folder, stream);
}

}  // namespace res
}  // namespace kesto
