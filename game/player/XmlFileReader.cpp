/*
 * Turns one XML resource into a parsed document and passes it to the derived class. SetFolder must
 * come first; Load then copies the stream into memory, parses that copy and calls Parse before
 * marking the reader loaded. The attribute readers are static and need no loaded file.
 */
#include "game/player/XmlFileReader.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

void CXmlFileReader::SetFolder(const char* folder) {
    // Null counts as an empty prefix and still permits Load. No separator is added, so the folder
    // must end in its own slash.
    m_folder = folder != nullptr ? folder : "";
    m_folderSet = true;
}

bool CXmlFileReader::Load(const std::string& name) {
    if (!m_folderSet) return false;
    const std::string path = m_folder + name;
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    const kesto::String& group = kesto::stream::StreamManager::GetMainGroup();
    kesto::stream::IStream* stream = streams.Open(group, kesto::String(path.c_str()));
    if (stream == nullptr) {
        std::fprintf(stderr, "xml: no \"%s\"\n", path.c_str());
        return false;
    }
    stream->Start();
    const uint32_t size = stream->Size();
    // One extra byte leaves room for the terminator TinyXML needs, even for an empty file.
    std::vector<char> text(size + 1, '\0');
    const uint32_t read = stream->Read(text.data(), size);
    stream->Finish();
    streams.Close(group, stream);
    // Ends the text at the bytes really read, which may be fewer than size.
    text[read] = '\0';

    TiXmlDocument document;
    document.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
    // An empty file also lands here, since TinyXML reports an empty document as an error.
    if (document.Error()) {
        std::fprintf(stderr, "xml: \"%s\" is not well-formed: %s\n", path.c_str(), document.ErrorDesc());
        return false;
    }
    // The document is local to this call, so Parse must copy whatever it wants to keep.
    Parse(document);
    m_loaded = true;
    return true;
}

bool CXmlFileReader::ReadAttribute(const TiXmlElement& element, const char* name, std::string& out) {
    const char* text = element.Attribute(name);
    if (text == nullptr) return false;
    out = text;
    return true;
}

bool CXmlFileReader::ReadAttribute(const TiXmlElement& element, const char* name, bool& out) {
    const char* text = element.Attribute(name);
    if (text == nullptr) return false;
    out = std::atoi(text) != 0;
    return true;
}

bool CXmlFileReader::ReadAttribute(const TiXmlElement& element, const char* name, uint16_t& out) {
    const char* text = element.Attribute(name);
    if (text == nullptr) return false;
    // Wraps instead of clamping: "65537" gives 1 and "-1" gives 65535.
    out = static_cast<uint16_t>(static_cast<uint32_t>(std::atoi(text)) & 0xFFFFu);
    return true;
}

bool CXmlFileReader::ReadAttribute(const TiXmlElement& element, const char* name, int32_t& out) {
    const char* text = element.Attribute(name);
    if (text == nullptr) return false;
    out = std::atoi(text);
    return true;
}

bool CXmlFileReader::ReadAttribute(const TiXmlElement& element, const char* name, uint32_t& out) {
    const char* text = element.Attribute(name);
    if (text == nullptr) return false;
    // A negative text wraps: "-1" gives 4294967295.
    out = static_cast<uint32_t>(std::atoi(text));
    return true;
}

bool CXmlFileReader::ReadAttribute(const TiXmlElement& element, const char* name, float& out) {
    const char* text = element.Attribute(name);
    if (text == nullptr) return false;
    out = static_cast<float>(std::atof(text));
    return true;
}
