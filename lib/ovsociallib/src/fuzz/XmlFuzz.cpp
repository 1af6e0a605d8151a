// libFuzzer target: the small XML reader's loadFromMemory over arbitrary
// bytes (links nothing but the reader): a refused text leaves no tree, and
// every name and value of the tree is a text inside the buffer or "".

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/ovsociallib/src/xml/SlimXml.h"

namespace {

// Every text ends inside [begin, end) or is the empty text.
void Check(const sociallib::SlimXmlNode& node, const char* begin, const char* end, std::size_t& nodes) {
    const auto inside = [&](const char* text) {
        if (*text == '\0') return;
        if (text < begin || text >= end ||
            std::memchr(text, '\0', static_cast<std::size_t>(end - text)) == nullptr)
            __builtin_trap();
    };
    std::vector<const sociallib::SlimXmlNode*> pending{&node};
    while (!pending.empty()) {
        const sociallib::SlimXmlNode* current = pending.back();
        pending.pop_back();
        ++nodes;
        inside(current->getName());
        inside(current->getValue());
        for (const auto& attribute : current->getAttributes()) {
            inside(attribute.getName());
            inside(attribute.getValue());
        }
        for (const auto& child : current->getChildren()) {
            if (child->getParent() != current) __builtin_trap();
            if (child->getType() != sociallib::kSlimXmlElement &&
                child->getType() != sociallib::kSlimXmlComment)
                __builtin_trap();
            pending.push_back(child.get());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    const bool own = size > 0 && (data[0] & 1) != 0;
    char* buffer = new char[size + 1];
    if (size > 0) std::memcpy(buffer, data, size);
    sociallib::SlimXmlDocument document;
    const int result = document.loadFromMemory(buffer, size, own);
    const bool accepted = sociallib::SlimXmlDocument::IsAcceptedText(data, size);
    if (!accepted && (result != 0 || !document.getChildren().empty())) __builtin_trap();
    std::size_t nodes = 0;
    if (accepted) Check(document, buffer, buffer + size, nodes);
    if (nodes > size + 1) __builtin_trap();  // every node took at least one "<"
    if (!own) delete[] buffer;
    return 0;
}
