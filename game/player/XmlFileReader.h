#pragma once
// CXmlFileReader: the base of the readers of small XML files. Load reads one
// file of the main resource group whole, parses it and hands the document
// to the derived class's Parse; the typed attribute readers convert the way
// the shipped files were written for (C atoi / atof).

#include <cstdint>
#include <string>

class TiXmlDocument;
class TiXmlElement;

class CXmlFileReader {
public:
    virtual ~CXmlFileReader() = default;

    // Stores the prefix put before every file name and allows Load.
    void SetFolder(const char* folder);
    // Reads folder + name from the main group and calls Parse with the
    // document. False, with Parse not called and the reason logged, when no
    // folder was set, the file is missing or it is not well-formed XML.
    bool Load(const std::string& name);
    bool IsLoaded() const { return m_loaded; }

    // True when the attribute exists; the target is untouched otherwise.
    // bool: atoi of the text is not 0 ("true" reads false); uint16: atoi's low
    // 16 bits; int32 and uint32: atoi; float: atof.
    static bool ReadAttribute(const TiXmlElement& element, const char* name, std::string& out);
    static bool ReadAttribute(const TiXmlElement& element, const char* name, bool& out);
    static bool ReadAttribute(const TiXmlElement& element, const char* name, uint16_t& out);
    static bool ReadAttribute(const TiXmlElement& element, const char* name, int32_t& out);
    static bool ReadAttribute(const TiXmlElement& element, const char* name, uint32_t& out);
    static bool ReadAttribute(const TiXmlElement& element, const char* name, float& out);

protected:
    virtual void Parse(TiXmlDocument& document) = 0;

private:
    std::string m_folder;
    bool m_loaded = false;
    bool m_folderSet = false;
};
