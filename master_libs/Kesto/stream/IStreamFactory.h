#pragma once
// A source of named streams: a folder or a packed library. Names are
// kesto::String, so lookups ignore letter case. A stream returned by Open
// belongs to the factory until its Close destroys it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace stream {

class IStream;

class IStreamFactory {
public:
    virtual ~IStreamFactory() = default;

    // A new stream on `name`, or null.
    virtual IStream* Open(const String& name) = 0;
    // True when this factory made `stream` and has now destroyed it.
    virtual bool Close(IStream* stream) = 0;
    // Re-reads the source's list of names.
    virtual void Refresh() = 0;
    // The names served, keeping only those whose extension (the text after
    // the last '.', or the whole name) equals `extension`, unless it is empty
    // or "*".
    virtual void GetFileList(std::vector<ci_string>& out, const ci_string& extension) = 0;
    virtual uint32_t GetFileCount() = 0;
    virtual ci_string GetPath() const = 0;
    virtual ci_string GetExtension() const = 0;
    virtual bool HasFile(const String& name) = 0;

protected:
    IStreamFactory() = default;
    IStreamFactory(const IStreamFactory&) = delete;
    IStreamFactory& operator=(const IStreamFactory&) = delete;
};

// A folder factory for a directory, a library factory for any other existing
// path, nothing for a missing one.
std::shared_ptr<IStreamFactory> CreateStreamFactory(const std::string& path, const ci_string& extension);

}  // namespace stream
}  // namespace kesto
