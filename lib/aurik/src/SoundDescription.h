#pragma once
// A sound-pack description: an XML file naming a pack's sounds, read through
// the engine's file access (the stream manager's main group). The game reads
// it once and keeps nothing of it; the engine only checks it is well-formed.

#include <memory>
#include <string>

namespace aurik {

class SoundDescription {
public:
    const std::string& GetRootName() const { return m_rootName; }
    // The elements directly under the root.
    int GetEntryCount() const { return m_entries; }

private:
    friend std::unique_ptr<SoundDescription> ReadSoundDescription(const char* fileName);
    std::string m_rootName;
    int m_entries = 0;
};

// The description in `fileName`; null when the file is missing or not
// well-formed XML.
std::unique_ptr<SoundDescription> ReadSoundDescription(const char* fileName);

}  // namespace aurik
