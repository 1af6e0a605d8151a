#pragma once
// The RSS reader of the community service's news: it copies the texts of an
// RSS element tree, as the small XML reader loaded it, into plain records (a
// list of channels, each with its items). It only copies element texts:
// nothing is loaded, validated or decoded here, and numbers stay texts.

#include <string>
#include <vector>

namespace sociallib {
class SlimXmlNode;
}

namespace sociallib::rss {

struct item {
    std::string id;
    std::string title;
    std::string description;
    std::string link;
    std::string attachment_id;
    std::string fileType;
    std::string fileSize;
    std::string width;
    std::string height;
    std::string times;
    std::string button_left;
    std::string button_right;
};

struct channel {
    std::string title;
    std::string link;
    std::string description;
    std::vector<item> items;  // in document order
};

using NewsList = std::vector<channel>;

// Each appends or fills from `node` (never null: a null node stops the
// program). A field takes the text of the node's first child element of its
// name, as the reader keeps it (untrimmed, entities as written); a missing
// child leaves it as it was. Children of other names are ignored.
// Appends one channel per "channel" child; the list is not emptied first.
void read(NewsList& channels, const SlimXmlNode* node);
// Title, link, description, then one item per "item" child.
void read(channel& record, const SlimXmlNode* node);
// The twelve fields.
void read(item& record, const SlimXmlNode* node);

}  // namespace sociallib::rss
