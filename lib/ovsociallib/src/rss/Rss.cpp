/*
 * Copies a feed's element tree into records through three overloads of read that call each other
 * downwards. The list appends a channel, the channel appends its items, and each new record is
 * filled from the child it stands for. ForEachElement does the walking and Field moves the text,
 * so both rest on the node check each read makes first.
 */
#include "lib/ovsociallib/src/rss/Rss.h"

#include <cstdio>
#include <cstdlib>

#include "lib/ovsociallib/src/xml/SlimXml.h"

namespace sociallib::rss {

namespace {

// Unlike assert, this also stops the program in builds with NDEBUG.
void RequireNode(const SlimXmlNode* node) {
    if (node != nullptr) return;
    std::fputs("rss: assertion \"node != NULL\" failed\n", stderr);
    std::abort();
}

// Each element child named `name`, in document order (comments of that text are skipped).
template <typename Visit>
void ForEachElement(const SlimXmlNode* node, const char* name, Visit visit) {
    SlimXmlNode::ChildIterator it;
    for (const SlimXmlNode* child = node->findFirstChild(name, it); child != nullptr;
         child = node->findNextChild(name, it))
        if (child->getType() == kSlimXmlElement) visit(*child);
}

// The flag, not an empty field, marks the first match: titles "a" and "b" give "a", and an empty
// first title wins over a filled second one.
void Field(std::string& field, const SlimXmlNode* node, const char* name) {
    bool found = false;
    ForEachElement(node, name, [&](const SlimXmlNode& child) {
        if (!found) field = child.getValue();
        found = true;
    });
}

}  // namespace

void read(NewsList& channels, const SlimXmlNode* node) {
    RequireNode(node);
    // Each new record is filled before the next append can move the vector's storage.
    ForEachElement(node, "channel", [&](const SlimXmlNode& child) { read(channels.emplace_back(), &child); });
}

void read(channel& record, const SlimXmlNode* node) {
    RequireNode(node);
    Field(record.title, node, "title");
    Field(record.link, node, "link");
    Field(record.description, node, "description");
    ForEachElement(node, "item",
                   [&](const SlimXmlNode& child) { read(record.items.emplace_back(), &child); });
}

void read(item& record, const SlimXmlNode* node) {
    RequireNode(node);
    Field(record.id, node, "id");
    Field(record.title, node, "title");
    Field(record.description, node, "description");
    Field(record.link, node, "link");
    Field(record.attachment_id, node, "attachment_id");
    Field(record.fileType, node, "fileType");
    Field(record.fileSize, node, "fileSize");
    Field(record.width, node, "width");
    Field(record.height, node, "height");
    Field(record.times, node, "times");
    Field(record.button_left, node, "button_left");
    Field(record.button_right, node, "button_right");
}

}  // namespace sociallib::rss
