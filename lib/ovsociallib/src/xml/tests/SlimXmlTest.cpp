// The small XML reader: one table of texts and the trees they give (values,
// comments, quote rules, the attribute-order quirk, the prolog, unbalanced
// texts, the load checks on length, byte-order marks and UTF-8, document
// types, entities), then lookups, the add operations and buffer ownership.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/xml/SlimXml.h"

namespace {

using sociallib::SlimXmlDocument;
using sociallib::SlimXmlNode;

// name(k=v,...)"value"{children}; a comment is "!" and its text.
std::string Dump(const SlimXmlNode& node) {
    std::string out;
    if (node.getType() == sociallib::kSlimXmlComment) return std::string("!") + node.getName();
    if (node.getType() == sociallib::kSlimXmlElement) {
        out += node.getName();
        if (!node.getAttributes().empty()) {
            out += '(';
            for (const auto& attribute : node.getAttributes()) {
                if (out.back() != '(') out += ',';
                out += std::string(attribute.getName()) + "=" + attribute.getValue();
            }
            out += ')';
        }
        out += std::string("\"") + node.getValue() + "\"";
    }
    if (node.getChildren().empty()) return out;
    if (node.getType() != sociallib::kSlimXmlDocument) out += '{';
    for (std::size_t i = 0; i < node.getChildren().size(); ++i) {
        if (i > 0) out += ',';
        out += Dump(*node.getChildren()[i]);
    }
    if (node.getType() != sociallib::kSlimXmlDocument) out += '}';
    return out;
}

struct XmlCase {
    std::string text;
    int result;
    std::string tree;  // what stays, also after a failure
};

TEST(SlimXml, TextsGiveTheirTrees) {
    const XmlCase cases[] = {
        {"<a>hi</a>", 1, "a\"hi\""},
        {"<a> <b/> </a>", 1, "a\"\"{b\"\"}"},
        {"<a>  padded  </a>", 1, "a\"  padded  \""},
        {"<r><a>1</a><b>2</b></r>", 1, "r\"\"{a\"1\",b\"2\"}"},
        {"<a></a>", 1, "a\"\""},
        // Comments: a child of their element, which then has no value.
        {"<a><!--x--></a>", 1, "a\"\"{!x}"},
        {"<a>x<!--c-->y</a>", 1, "a\"\"{!c}"},
        {"<a><!-- 1 > 0 --></a>", 1, "a\"\"{! 1 > 0 }"},
        {"<a><!----></a>", 1, "a\"\"{!}"},
        {"<a><!-- open</a>", 0, "a\"\""},
        // Quotes: double, single, mixed, and the attribute-order quirk: an
        // unquoted or single-quoted attribute before a double-quoted one
        // takes that value, and the later attribute is not stored.
        {"<a x=\"1\" y=\"2\"/>", 1, "a(x=1,y=2)\"\""},
        {"<a x='1' y='2'/>", 1, "a(x=1,y=2)\"\""},
        {"<a x=\"1\" y='2'></a>", 1, "a(x=1,y=2)\"\""},
        {"<a x='1' y=\"2\"/>", 1, "a(x=2)\"\""},
        {"<a x=1 y=\"2\"></a>", 1, "a(x=2)\"\""},
        {"<a b=\"1\" c=2 d></a>", 1, "a(b=1)\"\""},
        {"<a x=\"1 /></a>", 1, "a\"\""},
        {"<a x=\"1\"/><b/>", 1, "a(x=1)\"\",b\"\""},
        // A tab is no separator: it belongs to the name.
        {"<a\tx=\"1\"/>", 1, "a\tx=\"1\"\"\""},
        // The prolog and processing instructions are skipped.
        {"<?xml version=\"1.0\"?><r/>", 1, "r\"\""},
        {"<r><?pi x?>t</r>", 1, "r\"t\""},
        // Unbalanced: left open, or an end tag with nothing open. End tags are not compared.
        {"<a><b></a>", 0, "a\"\"{b\"\"}"},
        {"<a></a></b>", 0, "a\"\""},
        {"</a>", 0, ""},
        {"<a></b>", 1, "a\"\""},
        {"<a><>", 0, "a\"\""},
        {"<a", 0, ""},
        // Length: more than two bytes.
        {"<>", 0, ""},
        {"ab", 0, ""},
        {"<a/", 1, ""},
        // Byte-order marks.
        {"\xEF\xBB\xBF<a/>", 0, ""},
        {std::string("\xFF\xFE<\0a\0/\0>\0", 10), 0, ""},
        {std::string("\xFE\xFF\0<\0a\0/\0>", 10), 0, ""},
        // Well-formed UTF-8 reads back unchanged; malformed sequences, and
        // with them a single-byte code page's letters, are refused.
        {"<a>caf\xC3\xA9</a>", 1, "a\"caf\xC3\xA9\""},
        {"<a t=\"\xE6\x97\xA5\xE6\x9C\xAC\">\xE4\xB8\xAD\xE6\x96\x87</a>", 1,
         "a(t=\xE6\x97\xA5\xE6\x9C\xAC)\"\xE4\xB8\xAD\xE6\x96\x87\""},
        {"<a>\xF0\x9F\x90\xA6</a>", 1, "a\"\xF0\x9F\x90\xA6\""},
        {"<a>caf\xE9</a>", 0, ""},
        {"<a>caf\xC3</a>", 0, ""},
        {"<a>\xC3\xA9\xC3", 0, ""},
        {"<a>\x80</a>", 0, ""},
        {"<a>\xC0\xAF</a>", 0, ""},
        {"<a>\xED\xA0\x80</a>", 0, ""},
        {"<a>\xF4\x90\x80\x80</a>", 0, ""},
        {"<a>\xF8\x88\x80\x80\x80</a>", 0, ""},
        // A document type becomes a comment without its first three and last
        // two bytes; a "<!" construct under five bytes fails.
        {"<!DOCTYPE html><html/>", 1, "!CTYPE ht,html\"\""},
        {"<!ab><r/>", 0, ""},
        {"<!abcd><r/>", 1, "!,r\"\""},
        // Entities and character references stay as written.
        {"<a t=\"&lt;\">x &amp; y &#38;</a>", 1, "a(t=&lt;)\"x &amp; y &#38;\""},
    };
    for (const XmlCase& c : cases) {
        std::vector<char> buffer(c.text.begin(), c.text.end());
        SlimXmlDocument document;
        EXPECT_EQ(document.loadFromMemory(buffer.data(), buffer.size()), c.result) << c.text;
        EXPECT_EQ(Dump(document), c.tree) << c.text;
    }
}

TEST(SlimXml, ChildrenAreFoundByNameInOrder) {
    char text[] = "<r><item>1</item><!--note--><other/><item>2</item></r>";
    SlimXmlDocument document;
    ASSERT_EQ(document.loadFromMemory(text, std::strlen(text)), 1);
    const SlimXmlNode* root = document.findChild("r");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), &document);
    EXPECT_EQ(root->findChild("missing"), nullptr);
    EXPECT_EQ(root->findChild("Item"), nullptr) << "names are case-sensitive";
    SlimXmlNode::ChildIterator it;
    std::vector<std::string> seen;
    for (const SlimXmlNode* item = root->findFirstChild("item", it); item != nullptr;
         item = root->findNextChild("item", it))
        seen.push_back(item->getValue());
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(it, root->childrenEnd());
    EXPECT_EQ(root->findNextChild("item", it), nullptr) << "at the end it stays there";
    // A comment is found by its text like any child.
    const SlimXmlNode* comment = root->findChild("note");
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->getType(), sociallib::kSlimXmlComment);
}

TEST(SlimXml, AddedNamesAreCopiesAndLoadsReplaceTheTree) {
    SlimXmlDocument document;
    std::string name = "added";
    SlimXmlNode* child = document.addChild(name.c_str(), sociallib::kSlimXmlElement);
    ASSERT_NE(child, nullptr);
    child->addAttribute("k", "v");
    name[0] = 'X';
    EXPECT_EQ(Dump(document), "added(k=v)\"\"");
    EXPECT_EQ(document.addChild("doc", sociallib::kSlimXmlDocument), nullptr);
    EXPECT_EQ(document.addChild("x", 7), nullptr);
    EXPECT_NE(document.addChild(nullptr, sociallib::kSlimXmlComment), nullptr);
    EXPECT_EQ(Dump(document), "added(k=v)\"\",!");
    child->clearAttribute();
    EXPECT_EQ(Dump(*child), "added\"\"");

    // Owned buffers: kept while the tree points into them, freed at once
    // when refused (the leak checker sees one that is not).
    const char kText[] = "<a>kept</a>";
    char* owned = new char[sizeof kText];
    std::memcpy(owned, kText, sizeof kText);
    EXPECT_EQ(document.loadFromMemory(owned, sizeof kText - 1, true), 1);
    EXPECT_EQ(Dump(document), "a\"kept\"");
    char* refused = new char[2]{'<', '>'};
    EXPECT_EQ(document.loadFromMemory(refused, 2, true), 0);
    EXPECT_EQ(Dump(document), "") << "the old tree and buffer are gone";
}

TEST(SlimXml, DeeplyNestedTextsParseAndFree) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<a>";
    std::vector<char> buffer(text.begin(), text.end());
    SlimXmlDocument document;
    EXPECT_EQ(document.loadFromMemory(buffer.data(), buffer.size()), 0) << "every element left open";
    const SlimXmlNode* node = &document;
    int depth = 0;
    while (!node->getChildren().empty()) {
        node = node->getChildren().front().get();
        ++depth;
    }
    EXPECT_EQ(depth, 100000);
}

}  // namespace
