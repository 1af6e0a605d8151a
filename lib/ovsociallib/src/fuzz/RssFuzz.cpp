// libFuzzer target: the RSS reader over documents the small XML reader
// parsed from arbitrary bytes: one channel per "channel" element, one item
// per "item" element, nothing read past the tree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/rss/Rss.h"
#include "lib/ovsociallib/src/xml/SlimXml.h"

namespace {

std::size_t Elements(const sociallib::SlimXmlNode& node, const char* name) {
    std::size_t count = 0;
    for (const auto& child : node.getChildren())
        if (child->getType() == sociallib::kSlimXmlElement && std::string(child->getName()) == name) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    std::vector<char> buffer(data, data + size);
    sociallib::SlimXmlDocument document;
    document.loadFromMemory(buffer.data(), buffer.size());
    // The reader takes any node: the document itself and each top-level element.
    std::vector<const sociallib::SlimXmlNode*> roots{&document};
    for (const auto& child : document.getChildren()) roots.push_back(child.get());
    for (const sociallib::SlimXmlNode* root : roots) {
        sociallib::rss::NewsList news;
        sociallib::rss::read(news, root);
        if (news.size() != Elements(*root, "channel")) __builtin_trap();
        std::size_t index = 0;
        for (const auto& child : root->getChildren()) {
            if (child->getType() != sociallib::kSlimXmlElement || std::string(child->getName()) != "channel")
                continue;
            if (news[index++].items.size() != Elements(*child, "item")) __builtin_trap();
        }
    }
    return 0;
}
