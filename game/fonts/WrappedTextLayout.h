#pragma once
// WrappedTextLayout: a text broken into lines by FontMgr::WrapText, read by
// FontMgr::DrawWrappedText.

#include <vector>

namespace game {

struct WrappedTextLayout {
    // Added to the block's y when drawing (callers scroll with it); 0 after wrapping.
    float yOffset = 0.0f;
    float totalHeight = 0.0f;
    // At least 1 once wrapped.
    int lineCount = 0;
    // -1 without paging, 0 with paging; callers set it to the first line of
    // the page to show.
    int firstLine = -1;
    // Written only with paging.
    int linesPerPage = 0;
    float tallestPageHeight = 0.0f;
    int pageCount = 0;
    // 1 with paging, 0 without.
    int paging = 0;
    // Per line: the byte offset where it ends and the next begins (after its
    // line feed or break character); -1 for the last line (the text's end).
    std::vector<int> lineEnds;
    // Per line: line height plus line spacing at the sprite's scale when wrapped.
    std::vector<float> lineHeights;
};

}  // namespace game
