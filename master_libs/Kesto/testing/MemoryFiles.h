#pragma once
// A stream factory for tests: serves named byte buffers from memory and
// counts how often it is asked and which streams come back.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/stream/IStreamFactory.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

namespace kestotest {

// Serves named byte buffers and counts how often it is asked and what comes back.
class MemoryFiles : public kesto::stream::IStreamFactory {
public:
    kesto::stream::IStream* Open(const kesto::String& name) override {
        const auto it = files.find(name);
        if (it == files.end()) return nullptr;
        auto* s = new kesto::stream::MemoryStream(it->second.data(), static_cast<uint32_t>(it->second.size()),
                                                  name);
        open.push_back(s);
        return s;
    }
    bool Close(kesto::stream::IStream* stream) override {
        for (auto it = open.begin(); it != open.end(); ++it) {
            if (*it == stream) {
                open.erase(it);
                delete stream;
                ++closed;
                return true;
            }
        }
        return false;
    }
    void Refresh() override {}
    void GetFileList(std::vector<kesto::ci_string>&, const kesto::ci_string&) override {}
    uint32_t GetFileCount() override { return static_cast<uint32_t>(files.size()); }
    kesto::ci_string GetPath() const override { return "memory"; }
    kesto::ci_string GetExtension() const override { return "*"; }
    bool HasFile(const kesto::String& name) override {
        ++asked;
        return files.count(name) != 0;
    }

    std::unordered_map<kesto::String, std::vector<uint8_t>> files;
    std::vector<kesto::stream::IStream*> open;
    int asked = 0;
    int closed = 0;
};

}  // namespace kestotest
