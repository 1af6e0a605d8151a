#pragma once
// The recipients' strip of the community composers (send-mail and send-SMS):
// the " To: " caption, one name token per recipient laid out in rows 30
// points apart, the add button on top, and the strip's growth into a
// scrolling strip once the rows outgrow it. Pure layout: the screens map
// the frames onto their views. Each composer and device kind has its own
// constants; a tablet's depend on its orientation. Main thread.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/web/WebGeometry.h"

namespace ovlive2 {

enum class Composer { kMail, kSms };

class RecipientStrip {
public:
    // The width of `text` in the tokens' font laid out in a box `boxWidth`
    // wide (word-wrapped, so never wider than the box).
    using Measure = std::function<float(const std::string& text, float boxWidth)>;

    static constexpr float kTokenHeight = 25.0f;
    static constexpr float kRowSpacing = 30.0f;
    static constexpr float kAddButtonSide = 25.0f;
    static constexpr const char* kCaption = " To: ";

    struct Token {
        std::string name;
        platform::Rect frame;
    };

    RecipientStrip(Composer composer, bool tablet, Measure measure);

    // A tablet's orientation; the next relayout uses its row limit and width.
    void SetPortrait(bool portrait);

    // A token for `name` placed at the cursor, the strip grown for a single
    // addition, the add button re-placed. Answers the token's index. The same
    // name may be added twice.
    std::size_t Add(const std::string& name);
    // The token at `index` removed and all laid out again; false when there
    // is no such token.
    bool Remove(std::size_t index);
    // All tokens dropped and the strip back at rest.
    void Clear();
    // All tokens placed again from the start cursor, the strip from its rest
    // height.
    void Relayout();
    // A tablet turned: SetPortrait and a relayout; the send-mail strip's frame
    // then goes back to its rest height while its content and scrolling stay
    // as the relayout set them.
    void Rotate(bool portrait);

    const std::vector<Token>& Tokens() const { return m_tokens; }
    platform::Rect Frame() const { return m_frame; }
    platform::Size ContentSize() const { return m_content; }
    bool Scrolls() const { return m_scrolls; }
    platform::Rect Caption() const;
    platform::Rect AddButton() const;
    platform::Rect AddButtonTouchArea() const;
    int CursorX() const { return m_cursorX; }
    int CursorY() const { return m_cursorY; }
    // The width a token for `name` gets.
    float TokenWidth(const std::string& name) const;

private:
    int RowLimit() const;
    float StripWidth() const;
    float RestHeight() const;
    void Place(Token& token);
    void Grow(bool afterRelayout);

    Composer m_composer;
    bool m_tablet;
    bool m_portrait = true;
    Measure m_measure;
    std::vector<Token> m_tokens;
    int m_cursorX = 0;
    int m_cursorY = 0;
    platform::Rect m_frame;
    platform::Size m_content;
    bool m_scrolls = false;
};

}  // namespace ovlive2
