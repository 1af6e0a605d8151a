#pragma once
// A small in-place XML reader for short texts such as the community
// service's news feeds: elements, comments, attributes in single or double
// quotes; processing instructions and the prolog are skipped; a construct
// opening with "<!" that is no comment (a document type) is kept as a comment.
// Nothing else: no entities or character references (values keep them as
// written), no CDATA, no namespaces, no validation, no encoding conversion.
//
// Names and values are not copied: they point into the loaded buffer, which
// the parser changes (it ends each name and value with a zero byte in
// place), so the buffer must stay alive and unchanged while the document is
// used, unless the document owns it. Names and values given to the add
// operations are copied. Main thread only.

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace sociallib {

enum SlimXmlKind { kSlimXmlDocument = 0, kSlimXmlElement = 1, kSlimXmlComment = 2 };

class SlimXmlAttribute {
public:
    // "" until set.
    const char* getName() const { return m_name; }
    const char* getValue() const { return m_value; }
    // Copies; null leaves the text as it is.
    void setName(const char* name);
    void setValue(const char* value);

private:
    friend class SlimXmlNode;
    friend class SlimXmlDocument;
    const char* m_name = "";
    const char* m_value = "";
    std::unique_ptr<char[]> m_ownName;
    std::unique_ptr<char[]> m_ownValue;
};

class SlimXmlNode {
public:
    using Children = std::vector<std::unique_ptr<SlimXmlNode>>;
    using ChildIterator = Children::const_iterator;

    SlimXmlNode(int kind, SlimXmlNode* parent);
    virtual ~SlimXmlNode();
    SlimXmlNode(const SlimXmlNode&) = delete;
    SlimXmlNode& operator=(const SlimXmlNode&) = delete;

    // An element's tag name, a comment's text; "" until set.
    const char* getName() const { return m_name; }
    // An element's text: the raw characters between its tags when it has no
    // children, else "".
    const char* getValue() const { return m_value; }
    int getType() const { return m_kind; }
    SlimXmlNode* getParent() const { return m_parent; }
    const Children& getChildren() const { return m_children; }
    const std::deque<SlimXmlAttribute>& getAttributes() const { return m_attributes; }
    // Copies; null leaves the text as it is.
    void setName(const char* name);
    void setValue(const char* value);

    // The first child, of any kind, whose name is `name` (bytes, case
    // sensitive), or null. A null name stops the program.
    SlimXmlNode* findChild(const char* name) const;
    // The same, leaving `it` on the match (or at the end); findNextChild
    // goes on after `it`. Together they visit every child of one name.
    SlimXmlNode* findFirstChild(const char* name, ChildIterator& it) const;
    SlimXmlNode* findNextChild(const char* name, ChildIterator& it) const;
    ChildIterator childrenEnd() const { return m_children.end(); }

    void clearChild();
    void clearAttribute();
    // A new last child of kind element or comment (any other kind adds
    // nothing: null), its name copied when given.
    SlimXmlNode* addChild(const char* name, int kind);
    // A new last attribute, name and value copied when given.
    SlimXmlAttribute& addAttribute(const char* name, const char* value);

protected:
    friend class SlimXmlDocument;
    // The parser's own: a name or value inside the loaded buffer.
    SlimXmlNode* addChildInPlace(const char* name, int kind);

private:
    const char* m_name = "";
    const char* m_value = "";
    std::unique_ptr<char[]> m_ownName;
    std::unique_ptr<char[]> m_ownValue;
    int m_kind;
    std::deque<SlimXmlAttribute> m_attributes;
    SlimXmlNode* m_parent;
    Children m_children;
};

class SlimXmlDocument : public SlimXmlNode {
public:
    SlimXmlDocument();
    ~SlimXmlDocument() override;

    // Replaces the tree with the one parsed from `length` bytes of `buffer`,
    // which the parse changes in place. 1 when the whole text parsed into a
    // balanced tree; 0 when it was refused (two bytes or fewer, a byte-order
    // mark, malformed UTF-8), when a "<!" construct is shorter than five
    // bytes, an end tag has nothing open, or elements stay open. What was
    // built before a failure stays. With `takeOwnership` the buffer (made
    // with new[]) stays with the document, or is freed at once when the
    // text was refused.
    int loadFromMemory(char* buffer, std::size_t length, bool takeOwnership);
    int loadFromMemory(char* buffer, std::size_t length) { return loadFromMemory(buffer, length, false); }

    // The checks before parsing: longer than two bytes, no byte-order mark,
    // well-formed UTF-8 (plain ASCII and multi-byte characters alike).
    static bool IsAcceptedText(const unsigned char* text, std::size_t length);

private:
    int Parse(char* text, std::size_t length);
    // Splits the start tag [start, close) (`*close` is its ">") into the
    // element's name and attributes; true when the tag closes itself.
    static bool SplitStartTag(SlimXmlNode& element, char* start, char* close);

    std::unique_ptr<char[]> m_buffer;
};

}  // namespace sociallib
