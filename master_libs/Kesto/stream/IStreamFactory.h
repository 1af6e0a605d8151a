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

// A file's bytes read whole, in one go.
struct WholeFile {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
};

// What ReadWhole did with a name.
enum class WholeRead {
    kNotHere,   // this source does not serve the name
    kFailed,    // it does, but Open would give null or a stream that does not start
    kRead,      // the bytes are in the WholeFile
    kAsStream,  // it does: read it through Open (a large file, a packed entry)
};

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
    // The whole of `name` when this source can hand it over at once, so a
    // caller that wants all of a small file pays no stream; by default it
    // never can (kAsStream or kNotHere).
    virtual WholeRead ReadWhole(const String& name, WholeFile& out);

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
