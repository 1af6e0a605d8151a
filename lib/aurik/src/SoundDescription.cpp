#include "lib/aurik/src/SoundDescription.h"

#include <tinyxml.h>

#include <vector>

#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace aurik {

std::unique_ptr<SoundDescription> ReadSoundDescription(const char* fileName) {
    if (fileName == nullptr) return nullptr;
    using kesto::stream::StreamManager;
    StreamManager& streams = StreamManager::GetInstance();
    const kesto::String& group = StreamManager::GetMainGroup();
    kesto::stream::IStream* stream = streams.Open(group, fileName);
    if (stream == nullptr) return nullptr;
    stream->Start();
    std::vector<char> text(stream->Size() + 1u, '\0');
    const std::uint32_t got = stream->Read(text.data(), stream->Size());
    stream->Finish();
    streams.Close(group, stream);
    text.resize(got + 1u);
    text[got] = '\0';

    TiXmlDocument document;
    document.Parse(text.data());
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || root == nullptr) return nullptr;
    std::unique_ptr<SoundDescription> description(new SoundDescription);
    description->m_rootName = root->Value();
    for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
        ++description->m_entries;
    return description;
}

}  // namespace aurik
