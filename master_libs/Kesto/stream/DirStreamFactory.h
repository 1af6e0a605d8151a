#pragma once
// Serves the files of one folder (not its subfolders), each as an
// MMapStream. Names are matched without regard to case, and the
// file is opened under its lower-case name.

#include "master_libs/Kesto/stream/TableStreamFactory.h"

namespace kesto {
namespace stream {

class DirStreamFactory : public TableStreamFactory {
public:
    // An empty extension is kept as "*". Lists the folder at once.
    DirStreamFactory(const ci_string& path, const ci_string& extension);

    IStream* Open(const String& name) override;
    // A listed file of up to MMapStream::kReadLimit bytes in one read; a
    // larger one is kAsStream.
    WholeRead ReadWhole(const String& name, WholeFile& out) override;
    // Adds names of files that appeared since the last listing.
    void Refresh() override;
    ci_string GetPath() const override { return m_path; }
    ci_string GetExtension() const override { return m_extension; }

private:
    ci_string m_path;  // always ends in '/'
    ci_string m_extension;
};

}  // namespace stream
}  // namespace kesto
