/*
 * Lays out name tokens from left to right with a cursor that always stands where the next token
 * would go, and sizes the strip from the cursor's row. `Add` places one token at the cursor and
 * lets the strip grow; removing, clearing and turning go through `Relayout`, which resets the
 * cursor and the rest height and places every token again. The cursor is also what places the
 * send-SMS add button.
 */
#include "lib/ovlive2/screens/RecipientStrip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ovlive2 {
namespace {

constexpr int kStartX = 40;
constexpr int kNewRowX = 8;
constexpr int kTokenGap = 5;

}  // namespace

RecipientStrip::RecipientStrip(Composer composer, bool tablet, Measure measure)
    : m_composer(composer), m_tablet(tablet), m_measure(std::move(measure)) {
    m_frame = {0.0f, m_composer == Composer::kMail ? 50.0f : 40.0f, StripWidth(), RestHeight()};
    Relayout();
}

void RecipientStrip::SetPortrait(bool portrait) {
    m_portrait = portrait;
}

int RecipientStrip::RowLimit() const {
    if (m_tablet) return m_portrait ? 740 : 998;
    return m_composer == Composer::kMail ? 295 : 293;
}

float RecipientStrip::StripWidth() const {
    if (!m_tablet) return 320.0f;
    return m_portrait ? 768.0f : 1024.0f;
}

float RecipientStrip::RestHeight() const {
    if (m_composer == Composer::kMail) return m_tablet ? 70.0f : 65.0f;
    return m_tablet ? 56.0f : 41.0f;
}

// The fraction is dropped before the padding: a name measured at 83.7 gets 83 + 20 = 103. Without
// a measure function a token is just its 20 points of padding.
float RecipientStrip::TokenWidth(const std::string& name) const {
    float box = 320.0f, cap = 290.0f;
    if (m_composer == Composer::kMail) {
        box = m_tablet ? static_cast<float>(RowLimit()) : 290.0f;
        cap = box;
    }
    const float measured = m_measure ? m_measure(name, box) : 0.0f;
    // Integer part of the measured width, then the token's padding.
    const float width = std::floor(std::max(0.0f, measured)) + 20.0f;
    return std::min(width, cap);
}

// On a phone's send-mail strip (limit 295, cursor at 40, 6) three tokens 103 wide go to x 40, x
// 148 and, as 256 + 103 passes the limit, to x 8 in the row at y 36. A token that would end
// exactly at the limit wraps too.
void RecipientStrip::Place(Token& token) {
    const int w = static_cast<int>(token.frame.width);
    if (m_cursorX + w < RowLimit()) {
        token.frame.x = static_cast<float>(m_cursorX);
        token.frame.y = static_cast<float>(m_cursorY);
        m_cursorX += w + kTokenGap;
    } else {
        m_cursorY += static_cast<int>(kRowSpacing);
        token.frame.x = static_cast<float>(kNewRowX);
        token.frame.y = static_cast<float>(m_cursorY);
        m_cursorX = kNewRowX + w + kTokenGap;
    }
}

void RecipientStrip::Grow(bool afterRelayout) {
    const bool mailTablet = m_composer == Composer::kMail && m_tablet;
    const float needed = static_cast<float>(m_cursorY) + (mailTablet && afterRelayout ? 60.0f : 30.0f);
    // The strip only ever grows here; `Relayout` restores the rest height first, which is how it
    // gets smaller again.
    if (needed <= m_frame.height) return;
    if (m_composer == Composer::kMail) {
        if (m_tablet) {
            m_scrolls = needed >= 101.0f;
            m_content.height = m_scrolls ? needed + 30.0f : needed;
            m_frame.height = 100.0f;
        } else {
            // The phone's send-mail frame keeps its 65 points: a second row at 36 needs 66, so the
            // strip scrolls at once, with a content height of 96.
            m_scrolls = needed >= 66.0f;
            m_content.height = m_scrolls ? static_cast<float>(m_cursorY) + 60.0f : needed;
        }
    } else {
        const float grown = m_tablet ? 86.0f : 71.0f;
        m_scrolls = needed > grown;
        m_content.height = needed;
        m_frame.height = grown;
    }
    m_content.width = m_frame.width;
}

std::size_t RecipientStrip::Add(const std::string& name) {
    Token token{name, {0.0f, 0.0f, TokenWidth(name), kTokenHeight}};
    Place(token);
    m_tokens.push_back(std::move(token));
    Grow(false);
    return m_tokens.size() - 1;
}

bool RecipientStrip::Remove(std::size_t index) {
    if (index >= m_tokens.size()) return false;
    m_tokens.erase(m_tokens.begin() + static_cast<std::ptrdiff_t>(index));
    // The tokens after the removed one move up, and their indices drop by one.
    Relayout();
    return true;
}

void RecipientStrip::Clear() {
    m_tokens.clear();
    Relayout();
}

void RecipientStrip::Relayout() {
    m_cursorX = kStartX;
    m_cursorY = m_composer == Composer::kMail && m_tablet ? 10 : 6;
    m_scrolls = false;
    m_frame.width = StripWidth();
    m_frame.height = RestHeight();
    m_content = {m_frame.width, m_frame.height};
    for (Token& token : m_tokens) {
        token.frame.x = 0.0f;
        token.frame.y = 0.0f;
        Place(token);
    }
    Grow(true);
}

void RecipientStrip::Rotate(bool portrait) {
    SetPortrait(portrait);
    Relayout();
    if (m_composer == Composer::kMail) m_frame.height = RestHeight();
}

platform::Rect RecipientStrip::Caption() const {
    const bool mailTablet = m_composer == Composer::kMail && m_tablet;
    return {0.0f, mailTablet ? 12.0f : 8.0f, 40.0f, 20.0f};
}

platform::Rect RecipientStrip::AddButton() const {
    const float x = m_tablet ? (m_portrait ? 738.0f : 994.0f) : 295.0f;
    float y = static_cast<float>(m_cursorY);  // the send-SMS button follows the last row
    if (m_composer == Composer::kMail) y = m_tablet ? 10.0f : 6.0f;
    return {x, y, kAddButtonSide, kAddButtonSide};
}

// Larger than the drawn button: on a phone it starts 7 points left of and above the 25 point
// button and is 40 points wide and high.
platform::Rect RecipientStrip::AddButtonTouchArea() const {
    const float cursorY = static_cast<float>(m_cursorY);
    if (m_composer == Composer::kMail) {
        if (m_tablet) return {AddButton().x - 7.0f, 3.0f, 40.0f, 40.0f};
        return {288.0f, -1.0f, 40.0f, 40.0f};
    }
    if (m_tablet) return {m_portrait ? 724.0f : 980.0f, cursorY - 7.0f, 54.0f, 54.0f};
    return {288.0f, cursorY - 7.0f, 40.0f, 40.0f};
}

}  // namespace ovlive2
