#include "lib/ovsociallib/src/xml/SlimXml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace sociallib {

namespace {

// A programming error: a null name or child where the reader needs one.
void Require(bool condition, const char* assertion) {
    if (condition) return;
    std::fprintf(stderr, "SlimXml: assertion \"%s\" failed\n", assertion);
    std::abort();
}

std::unique_ptr<char[]> Copy(const char* text) {
    const std::size_t length = std::strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

// Where `what` starts in [from, end), or null.
char* Find(char* from, char* end, const char* what) {
    const std::size_t length = std::strlen(what);
    while (end - from >= static_cast<std::ptrdiff_t>(length)) {
        char* p =
            static_cast<char*>(std::memchr(from, what[0], static_cast<std::size_t>(end - from) - length + 1));
        if (p == nullptr) return nullptr;
        if (std::memcmp(p, what, length) == 0) return p;
        from = p + 1;
    }
    return nullptr;
}

char* FindByte(char* from, char* end, char byte) {
    if (from >= end) return nullptr;
    return static_cast<char*>(std::memchr(from, byte, static_cast<std::size_t>(end - from)));
}

// A quote after `from` in the tag: the first double quote, or else the first single one.
char* FindQuote(char* from, char* end) {
    char* quote = FindByte(from, end, '"');
    return quote != nullptr ? quote : FindByte(from, end, '\'');
}

}  // namespace

void SlimXmlAttribute::setName(const char* name) {
    if (name == nullptr) return;
    m_ownName = Copy(name);
    m_name = m_ownName.get();
}

void SlimXmlAttribute::setValue(const char* value) {
    if (value == nullptr) return;
    m_ownValue = Copy(value);
    m_value = m_ownValue.get();
}

SlimXmlNode::SlimXmlNode(int kind, SlimXmlNode* parent) : m_kind(kind), m_parent(parent) {}

SlimXmlNode::~SlimXmlNode() {
    clearChild();
}

void SlimXmlNode::setName(const char* name) {
    if (name == nullptr) return;
    m_ownName = Copy(name);
    m_name = m_ownName.get();
}

void SlimXmlNode::setValue(const char* value) {
    if (value == nullptr) return;
    m_ownValue = Copy(value);
    m_value = m_ownValue.get();
}

SlimXmlNode* SlimXmlNode::findChild(const char* name) const {
    ChildIterator it;
    return findFirstChild(name, it);
}

SlimXmlNode* SlimXmlNode::findFirstChild(const char* name, ChildIterator& it) const {
    Require(name != nullptr, "name != NULL");
    for (it = m_children.begin(); it != m_children.end(); ++it)
        if (std::strcmp((*it)->m_name, name) == 0) return it->get();
    return nullptr;
}

SlimXmlNode* SlimXmlNode::findNextChild(const char* name, ChildIterator& it) const {
    Require(name != nullptr, "name != NULL");
    if (it == m_children.end()) return nullptr;
    for (++it; it != m_children.end(); ++it)
        if (std::strcmp((*it)->m_name, name) == 0) return it->get();
    return nullptr;
}

void SlimXmlNode::clearChild() {
    // Taken apart level by level: a deeply nested text must not recurse.
    Children pending = std::move(m_children);
    m_children.clear();
    while (!pending.empty()) {
        std::unique_ptr<SlimXmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children) pending.push_back(std::move(child));
        node->m_children.clear();
    }
}

void SlimXmlNode::clearAttribute() {
    m_attributes.clear();
}

SlimXmlNode* SlimXmlNode::addChild(const char* name, int kind) {
    SlimXmlNode* child = addChildInPlace(nullptr, kind);
    if (child != nullptr) child->setName(name);
    return child;
}

SlimXmlNode* SlimXmlNode::addChildInPlace(const char* name, int kind) {
    if (kind != kSlimXmlElement && kind != kSlimXmlComment) return nullptr;
    m_children.push_back(std::make_unique<SlimXmlNode>(kind, this));
    SlimXmlNode* child = m_children.back().get();
    if (name != nullptr) child->m_name = name;
    return child;
}

SlimXmlAttribute& SlimXmlNode::addAttribute(const char* name, const char* value) {
    SlimXmlAttribute& attribute = m_attributes.emplace_back();
    attribute.setName(name);
    attribute.setValue(value);
    return attribute;
}

SlimXmlDocument::SlimXmlDocument() : SlimXmlNode(kSlimXmlDocument, nullptr) {}

SlimXmlDocument::~SlimXmlDocument() {
    // The tree points into the buffer: it goes first.
    clearChild();
}

bool SlimXmlDocument::IsAcceptedText(const unsigned char* text, std::size_t length) {
    if (text == nullptr || length <= 2) return false;
    if (text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) return false;
    if ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF)) return false;
    for (std::size_t i = 0; i < length;) {
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Well-formed sequences only: no overlong forms, no surrogates, nothing past U+10FFFF.
        std::size_t follow = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (length - i - 1 < follow) return false;
        if (text[i + 1] < low || text[i + 1] > high) return false;
        for (std::size_t k = 2; k <= follow; ++k)
            if (text[i + k] < 0x80 || text[i + k] > 0xBF) return false;
        i += follow + 1;
    }
    return true;
}

int SlimXmlDocument::loadFromMemory(char* buffer, std::size_t length, bool takeOwnership) {
    clearChild();
    m_buffer.reset();
    if (!IsAcceptedText(reinterpret_cast<const unsigned char*>(buffer), length)) {
        if (takeOwnership) delete[] buffer;
        return 0;
    }
    if (takeOwnership) m_buffer.reset(buffer);
    return Parse(buffer, length);
}

bool SlimXmlDocument::SplitStartTag(SlimXmlNode& element, char* start, char* close) {
    char* p = start;
    while (p < close && *p != ' ' && *p != '/') ++p;
    char ender = *p;  // ' ', '/' or the closing '>'
    *p = '\0';
    element.m_name = start;
    if (ender != ' ') return ender == '/';
    char* q = p + 1;
    while (q < close) {
        while (q < close && *q == ' ') ++q;
        if (q >= close) break;
        char* name = q;
        while (q < close && *q != ' ' && *q != '/' && *q != '=') ++q;
        ender = *q;
        char* quote = FindQuote(q + 1, close);
        if (quote == nullptr) break;
        char* value = quote + 1;
        char* end = FindQuote(value, close);
        if (end == nullptr) return false;
        *q = '\0';
        *end = '\0';
        SlimXmlAttribute& attribute = element.m_attributes.emplace_back();
        attribute.m_name = name;
        attribute.m_value = value;
        q = end + 1;
    }
    return ender == '/';
}

int SlimXmlDocument::Parse(char* text, std::size_t length) {
    char* const end = text + length;
    SlimXmlNode* current = this;
    int depth = 0;
    char* cursor = text;
    while (cursor < end) {
        char* const textStart = cursor;
        char* const open = FindByte(cursor, end, '<');
        if (open == nullptr) break;
        char* const tag = open + 1;
        char* close = nullptr;  // the tag's ">"
        if (end - tag >= 7 && std::memcmp(tag, "!--", 3) == 0) {
            char* const dashes = Find(tag + 3, end, "-->");
            if (dashes == nullptr) break;
            close = dashes + 2;
        } else {
            close = FindByte(tag, end, '>');
            if (close == nullptr || close == tag) break;
        }
        cursor = close + 1;
        if (*tag == '!') {
            if (close - tag < 5) return 0;
            close[-2] = '\0';
            current->addChildInPlace(tag + 3, kSlimXmlComment);
        } else if (*tag == '?') {
            // A processing instruction or the prolog: nothing to keep.
        } else if (*tag == '/') {
            if (depth == 0) return 0;
            if (current->m_children.empty()) {
                *open = '\0';
                current->m_value = textStart;
            }
            current = current->m_parent;
            --depth;
        } else {
            SlimXmlNode* element = current->addChildInPlace(nullptr, kSlimXmlElement);
            if (!SplitStartTag(*element, tag, close)) {
                current = element;
                ++depth;
            }
        }
    }
    return depth == 0 ? 1 : 0;
}

}  // namespace sociallib
