/*
 * Reads an HTML page in one forward pass into a PageModel, without running its scripts. ParsePage
 * sets the addresses, then PageReader walks the markup and fills in title, links, forms and two
 * renderings of the text. Inline scripts go through Tokenize to GlobalReader, which stores
 * top-level names given a plain literal. PageReader keeps the open link, form and select as state,
 * so tag order matters: a link's text and a select's value are filed when that element is closed.
 * EvaluateOnPage answers simple expressions from the finished model and hands call-shaped ones
 * back to its caller.
 */
#include "platform/web/PageModel.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/web/WebAddress.h"

namespace platform {

namespace {

// ---- characters and entities ----

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Lower(c);
    return out;
}

// `at` must not exceed the text's size, because the subtraction is unsigned and would wrap. Only
// the text side is lowered, so `word` has to be in lower case already.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(text[at + i]) != word[i]) return false;
    return true;
}

void AppendUtf8(std::string& out, unsigned long code) {
    // Zero, surrogates and codes above the Unicode range have no valid UTF-8 form here, so they
    // become U+FFFD and the output stays well formed. For a valid code such as 0xE9 the two-byte
    // branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Character references decoded; an unknown or unfinished one stays as written.
std::string DecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    static const struct {
        const char* name;
        unsigned long code;
    } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t semi = text.find(';', i + 1);
        // A reference may have at most nine characters between the ampersand and the semicolon. An
        // ampersand in ordinary prose with a semicolon much further on is thus left alone.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        bool done = false;
        // A bare "#" with no digits falls to the named branch, matches nothing there and stays as
        // written.
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            unsigned long code = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // The digits must be consumed to the last one and fit the type. "&#x41;" parses 41 in
            // base 16 and gives "A", while "&#12z;" stops at the z and is kept as text.
            if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) {
                AppendUtf8(out, code);
                done = true;
            }
        } else {
            for (const auto& named : kNamed) {
                if (name == named.name) {
                    AppendUtf8(out, named.code);
                    done = true;
                }
            }
        }
        if (done) {
            // The loop's own increment then steps over the semicolon.
            i = semi;
        } else {
            // Just the ampersand is written; the characters after it go through the loop again. In
            // "&x&lt;" the first ampersand fails, yet the second is still decoded, giving "&x<".
            out += '&';
        }
    }
    return out;
}

// Runs of blanks become one space; the ends are trimmed.
std::string Collapse(std::string_view text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (IsSpace(c)) {
            // A blank is only remembered here and written once another visible character follows,
            // so trailing blanks vanish. With nothing written yet it is not remembered at all,
            // which trims the start: " a  b " gives "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// ---- the scripts' globals ----

enum class TokenKind { kName, kString, kNumber, kPunct, kOther };

struct Token {
    TokenKind kind = TokenKind::kOther;
    std::string text;  // a name, a punctuator, a string's decoded value, a number as written
    // True when a line break, or the start of the script, precedes the token. GlobalReader uses it
    // as a statement boundary, since scripts may leave out the semicolon.
    bool lineBefore = false;
};

// On entry `i` is at the character after the backslash. On return it is at the last character
// consumed, not past it, so the caller must still advance by one.
void DecodeEscape(std::string_view s, std::size_t& i, std::string& out) {
    const char c = s[i];
    auto hexValue = [&s](std::size_t from, std::size_t count, unsigned long& value) {
        if (from + count > s.size()) return false;
        const auto [end, error] = std::from_chars(s.data() + from, s.data() + from + count, value, 16);
        return error == std::errc() && end == s.data() + from + count;
    };
    unsigned long value = 0;
    switch (c) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        case '0':
            out += '\0';
            break;
        case '\n':
            break;  // a continued line
        case 'x':
            // When two hex digits do not follow, the letter itself is kept and `i` stays put, so
            // "\xZZ" reads as "xZZ".
            if (hexValue(i + 1, 2, value)) {
                AppendUtf8(out, value);
                i += 2;
            } else {
                out += c;
            }
            break;
        case 'u':
            if (hexValue(i + 1, 4, value)) {
                AppendUtf8(out, value);
                i += 4;
            } else {
                out += c;
            }
            break;
        default:
            out += c;
            break;
    }
}

// Splits a script into tokens; comments and blanks are dropped, regular
// expressions and template texts become kOther.
std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> tokens;
    // Starts true so that the script's first token counts as the start of a line.
    bool line = true;
    std::size_t i = 0;
    const std::size_t n = s.size();
    // A slash is ambiguous. After a value, meaning a name, number, string or closing bracket, it
    // divides; after another punctuator, "return", "typeof" or at the very start it opens a
    // regular expression. So "a / b" has a division and "(/b/" a pattern.
    auto regexAllowed = [&tokens] {
        if (tokens.empty()) return true;
        const Token& last = tokens.back();
        if (last.kind == TokenKind::kName || last.kind == TokenKind::kNumber ||
            last.kind == TokenKind::kString)
            return last.kind == TokenKind::kName && (last.text == "return" || last.text == "typeof");
        return last.kind == TokenKind::kPunct && last.text != ")" && last.text != "]" && last.text != "}";
    };
    while (i < n) {
        const char c = s[i];
        if (IsSpace(c)) {
            if (c == '\n') line = true;
            ++i;
            continue;
        }
        // The line feed is left unread, so the blank branch sees it and sets `line` for the next
        // token.
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            const std::size_t stop = end == std::string_view::npos ? n : end + 2;
            // A block comment that spans lines separates statements just as a plain line break
            // does.
            if (s.substr(i, stop - i).find('\n') != std::string_view::npos) line = true;
            i = stop;
            continue;
        }
        Token token;
        token.lineBefore = line;
        line = false;
        if (c == '"' || c == '\'' || c == '`') {
            token.kind = c == '`' ? TokenKind::kOther : TokenKind::kString;
            std::size_t j = i + 1;
            bool closed = false;
            while (j < n) {
                const char d = s[j];
                // DecodeEscape needs a character after the backslash; a backslash that ends the
                // script is copied as an ordinary character instead.
                if (d == '\\' && j + 1 < n) {
                    ++j;
                    DecodeEscape(s, j, token.text);
                    ++j;
                    continue;
                }
                if (d == c) {
                    closed = true;
                    ++j;
                    break;
                }
                if (d == '\n' && c != '`') break;  // an unfinished string ends at the line
                token.text += d;
                ++j;
            }
            // Without its closing quote the text can't be trusted as a value, and kOther keeps
            // GlobalReader from storing it as a literal.
            if (!closed) token.kind = TokenKind::kOther;
            i = j;
        } else if (IsAlpha(c) || c == '_' || c == '$') {
            std::size_t j = i;
            while (j < n && (IsAlpha(s[j]) || IsDigit(s[j]) || s[j] == '_' || s[j] == '$')) ++j;
            token.kind = TokenKind::kName;
            token.text = std::string(s.substr(i, j - i));
            i = j;
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
            std::size_t j = i;
            // A sign belongs to the number only right after an exponent letter, and not in a hex
            // number, where "e" is a digit: "1e-5" is one token, "0xe-1" is three. Reading s[j -
            // 1] is in range because the first character is a digit or a dot, so the sign test is
            // not reached for it.
            while (j < n && (IsAlpha(s[j]) || IsDigit(s[j]) || s[j] == '.' || s[j] == '_' ||
                             ((s[j] == '+' || s[j] == '-') && (s[j - 1] == 'e' || s[j - 1] == 'E') &&
                              !(s[i] == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')))))
                ++j;
            token.kind = TokenKind::kNumber;
            token.text = std::string(s.substr(i, j - i));
            i = j;
        } else if (c == '/' && regexAllowed()) {
            // A regular expression: to its closing slash outside a class, on one line.
            std::size_t j = i + 1;
            // Inside square brackets a slash does not end the expression, so the pattern [/] has
            // to be tracked as a class.
            bool inClass = false;
            while (j < n && s[j] != '\n') {
                if (s[j] == '\\') {
                    j += 2;
                    continue;
                }
                if (s[j] == '[') inClass = true;
                if (s[j] == ']') inClass = false;
                if (s[j] == '/' && !inClass) break;
                ++j;
            }
            ++j;
            while (j < n && IsAlpha(s[j])) ++j;
            token.kind = TokenKind::kOther;
            // An escape at the end of the script, or a missing closing slash, can carry `j` past
            // the end, so it is clamped before becoming the read position.
            i = std::min(j, n);
        } else if (std::strchr("=!<>+-*/%&|^~?:", c) != nullptr) {
            // The whole run of operator characters becomes one token. This is what keeps "==" and
            // "+=" from matching the single "=" that GlobalReader looks for.
            std::size_t j = i;
            while (j < n && std::strchr("=!<>+-*/%&|^~?:", s[j]) != nullptr) {
                // A comment starting right after an operator is a comment.
                if (s[j] == '/' && j + 1 < n && (s[j + 1] == '/' || s[j + 1] == '*')) break;
                ++j;
            }
            token.kind = TokenKind::kPunct;
            token.text = std::string(s.substr(i, j - i));
            i = j;
        } else {
            // Brackets, commas, semicolons and dots each become a token of their own, which the
            // depth count in GlobalReader relies on.
            token.kind = TokenKind::kPunct;
            token.text = std::string(1, c);
            ++i;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// A number as the page's scripts would print it.
std::string NumberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero compares equal to zero, so it also prints without a sign.
    if (value == 0.0) return "0";
    // Large enough for both forms: the fixed form has at most 21 digits before the point, and the
    // smallest values it takes need only a few leading zeros before their significant digits. That
    // is why the conversion's error code isn't examined.
    char buffer[64];
    const double magnitude = std::fabs(value);
    const bool fixed = magnitude >= 1e-6 && magnitude < 1e21;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    if (!fixed) {
        // "1.5e-07" is written "1.5e-7".
        const std::size_t e = text.find('e');
        if (e != std::string::npos && e + 2 < text.size()) {
            // Skips the letter and the sign to reach the exponent's digits. The loop below drops
            // leading zeros but leaves the last digit in place.
            std::size_t digits = e + 2;
            while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
        }
    }
    return text;
}

// Brings a script number to the form a script would print, so different spellings compare equal:
// "0x1F" gives "31" and "1.50" gives "1.5". The text carries no sign; it comes in separately. On
// failure `out` is not touched.
bool ReadNumber(const std::string& text, bool negative, std::string& out) {
    double value = 0.0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        unsigned long long whole = 0;
        const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), whole, 16);
        if (error != std::errc() || end != text.data() + text.size()) return false;
        value = static_cast<double>(whole);
    } else {
        if (text.find('_') != std::string::npos) return false;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if ((error != std::errc() && error != std::errc::result_out_of_range) ||
            end != text.data() + text.size())
            return false;
    }
    out = NumberText(negative ? -value : value);
    return true;
}

bool IsKeyword(const std::string& name) {
    static const char* const kWords[] = {
        "var",    "let",      "const", "if",        "else",   "for",  "while", "do",
        "return", "function", "new",   "typeof",    "delete", "in",   "of",    "this",
        "true",   "false",    "null",  "undefined", "switch", "case", "break", "continue",
        "throw",  "try",      "catch", "finally",   "class",  "void", "with",  "yield"};
    for (const char* word : kWords)
        if (name == word) return true;
    return false;
}

// Finds assignments of literals by token pattern, with no real parsing. It holds references, so
// both the tokens and the map must outlive it; a temporary token list is enough when Read is
// called in the same expression.
class GlobalReader {
public:
    GlobalReader(const std::vector<Token>& tokens, std::map<std::string, std::string>& globals)
        : m_t(tokens), m_globals(globals) {}

    void Read() {
        // Counts open brackets of all three kinds together. Names inside function bodies, argument
        // lists and object literals sit at a depth above zero and are therefore not taken for
        // globals.
        int depth = 0;
        for (std::size_t i = 0; i < m_t.size(); ++i) {
            const Token& token = m_t[i];
            if (token.kind == TokenKind::kPunct &&
                (token.text == "{" || token.text == "(" || token.text == "["))
                ++depth;
            // A stray closing bracket can't push the depth below zero, so statements after it are
            // still seen as top level.
            if (token.kind == TokenKind::kPunct &&
                (token.text == "}" || token.text == ")" || token.text == "]"))
                depth = depth > 0 ? depth - 1 : 0;
            if (depth != 0 || token.kind != TokenKind::kName || !AtStatementStart(i)) continue;
            if (token.text == "var" || token.text == "let" || token.text == "const") {
                Declarations(i + 1);
            } else if (token.text == "window" && Is(i + 1, ".") && Name(i + 2)) {
                Assignment(i + 2);
            } else if (!IsKeyword(token.text)) {
                Assignment(i);
            }
        }
    }

private:
    bool Is(std::size_t i, const char* punct) const {
        return i < m_t.size() && m_t[i].kind == TokenKind::kPunct && m_t[i].text == punct;
    }
    bool Name(std::size_t i) const {
        return i < m_t.size() && m_t[i].kind == TokenKind::kName && !IsKeyword(m_t[i].text);
    }
    bool AtStatementStart(std::size_t i) const {
        if (i == 0 || m_t[i].lineBefore) return true;
        const Token& before = m_t[i - 1];
        return before.kind == TokenKind::kPunct &&
               (before.text == ";" || before.text == "}" || before.text == "{");
    }
    // Where a statement or a declarator may end after a literal.
    bool EndsAt(std::size_t i) const {
        return i >= m_t.size() || m_t[i].lineBefore || Is(i, ";") || Is(i, ",") || Is(i, "}");
    }
    // The literal starting at `i`: its text and the index after it; false for anything else.
    bool Literal(std::size_t i, std::string& value, std::size_t& after) const {
        // `value` may already be overwritten when the result is false, because the end check comes
        // last. Callers must look at the result before using it. Names other than true and false,
        // null included, are not literals here.
        if (i >= m_t.size()) return false;
        bool negative = false;
        if (Is(i, "-") || Is(i, "+")) {
            negative = m_t[i].text == "-";
            ++i;
            // A sign is accepted before a number only, so -"5" and -true are refused.
            if (i >= m_t.size() || m_t[i].kind != TokenKind::kNumber) return false;
        }
        const Token& token = m_t[i];
        bool ok = false;
        if (token.kind == TokenKind::kString) {
            value = token.text;
            ok = true;
        } else if (token.kind == TokenKind::kNumber) {
            ok = ReadNumber(token.text, negative, value);
        } else if (token.kind == TokenKind::kName && (token.text == "true" || token.text == "false")) {
            value = token.text;
            ok = true;
        }
        after = i + 1;
        return ok && EndsAt(after);
    }
    // NAME = LITERAL at `i`.
    std::size_t Assignment(std::size_t i) {
        if (!Name(i) || !Is(i + 1, "=")) return i + 1;
        std::string value;
        std::size_t after = 0;
        // A later assignment to the same name replaces the earlier value, across all scripts of
        // the page, as they share one map.
        if (Literal(i + 2, value, after)) m_globals[m_t[i].text] = value;
        return after;
    }
    // NAME [= LITERAL] {, NAME [= LITERAL]}.
    void Declarations(std::size_t i) {
        // Stops at the first initialiser that isn't a plain literal, as the end of an arbitrary
        // expression isn't worked out: "var a = 1, b = f(), c = 2" stores a alone. A name without
        // an initialiser is passed over and not stored, so "var a, b = 2" stores b.
        while (Name(i)) {
            if (Is(i + 1, "=")) {
                std::string value;
                std::size_t after = 0;
                if (!Literal(i + 2, value, after)) return;
                m_globals[m_t[i].text] = value;
                i = after;
            } else {
                ++i;
            }
            if (!Is(i, ",")) return;
            ++i;
        }
    }

    const std::vector<Token>& m_t;
    std::map<std::string, std::string>& m_globals;
};

// ---- the document ----

struct Attribute {
    std::string name;   // lower case
    std::string value;  // decoded
};

struct Tag {
    std::string name;  // lower case
    std::vector<Attribute> attributes;
    bool closing = false;

    // Null means the attribute is absent, while an attribute without a value gives a pointer to an
    // empty string. Flags such as "checked" depend on that difference, which Get hides. The name
    // must be passed in lower case, and the pointer is valid while the tag's list is unchanged.
    const std::string* Find(std::string_view attribute) const {
        for (const Attribute& a : attributes)
            if (a.name == attribute) return &a.value;
        return nullptr;
    }
    std::string Get(std::string_view attribute) const {
        const std::string* found = Find(attribute);
        return found != nullptr ? *found : std::string();
    }
};

bool IsBlock(const std::string& name) {
    // Looked up once per tag of the page: a set, not a walk over the names.
    static const std::unordered_set<std::string_view> kBlocks = {
        "br", "p",          "div", "li", "ul",   "ol",      "tr",     "table",  "h1",      "h2",
        "h3", "h4",         "h5",  "h6", "form", "section", "header", "footer", "article", "nav",
        "hr", "blockquote", "pre", "dt", "dd",   "dl",      "center", "option"};
    return kBlocks.count(name) != 0;
}

// Works on a view of the page and writes into the caller's model, so both must outlive it. An
// instance is meant for one Read, since the open-element state carries through the whole pass.
class PageReader {
public:
    PageReader(std::string_view html, PageModel& page) : m_html(html), m_page(page) {}

    void Read() {
        const std::size_t n = m_html.size();
        std::size_t i = 0;
        while (i < n) {
            if (m_html[i] != '<') {
                const std::size_t next = m_html.find('<', i);
                const std::size_t stop = next == std::string_view::npos ? n : next;
                // Entities are decoded after the text has been cut at "<", so an escaped "&lt;"
                // becomes a visible character and can't start a tag.
                Text(DecodeEntities(m_html.substr(i, stop - i)));
                i = stop;
                continue;
            }
            if (m_html.compare(i, 4, "<!--") == 0) {
                const std::size_t end = m_html.find("-->", i + 4);
                i = end == std::string_view::npos ? n : end + 3;
                continue;
            }
            if (i + 1 < n && (m_html[i + 1] == '!' || m_html[i + 1] == '?')) {
                const std::size_t end = m_html.find('>', i);
                i = end == std::string_view::npos ? n : end + 1;
                continue;
            }
            const bool closing = i + 1 < n && m_html[i + 1] == '/';
            const std::size_t nameAt = i + (closing ? 2 : 1);
            // A "<" that no letter follows, as in "a < b", is plain text. Advancing by one lets
            // the rest be read normally.
            if (nameAt >= n || !IsAlpha(m_html[nameAt])) {
                Text("<");
                ++i;
                continue;
            }
            Tag tag;
            tag.closing = closing;
            i = ReadTag(nameAt, tag);
            // OnTag gets the position after the tag and may return a later one, because for
            // scripts, styles, titles and text areas it consumes the content as well.
            i = OnTag(tag, i);
        }
        // Files the text of a link that was still open when the page ended.
        CloseLink();
        m_page.text = m_text.out;
        m_page.prose = m_prose.out;
    }

private:
    std::size_t ReadTag(std::size_t at, Tag& tag) {
        const std::size_t n = m_html.size();
        std::size_t i = at;
        while (i < n && !IsSpace(m_html[i]) && m_html[i] != '>' && m_html[i] != '/') ++i;
        tag.name = LowerText(m_html.substr(at, i - at));
        while (i < n && m_html[i] != '>') {
            // Skipping the slash along with blanks makes a self-closing tag read like a plain
            // opening one.
            if (IsSpace(m_html[i]) || m_html[i] == '/') {
                ++i;
                continue;
            }
            const std::size_t nameStart = i;
            while (i < n && !IsSpace(m_html[i]) && m_html[i] != '>' && m_html[i] != '=' && m_html[i] != '/')
                ++i;
            Attribute attribute;
            attribute.name = LowerText(m_html.substr(nameStart, i - nameStart));
            while (i < n && IsSpace(m_html[i])) ++i;
            if (i < n && m_html[i] == '=') {
                ++i;
                while (i < n && IsSpace(m_html[i])) ++i;
                if (i < n && (m_html[i] == '"' || m_html[i] == '\'')) {
                    const char quote = m_html[i];
                    const std::size_t end = m_html.find(quote, i + 1);
                    // A quoted value whose quote is never closed runs to the end of the page.
                    const std::size_t stop = end == std::string_view::npos ? n : end;
                    attribute.value = DecodeEntities(m_html.substr(i + 1, stop - i - 1));
                    i = stop == n ? n : stop + 1;
                } else {
                    // Unlike a name, an unquoted value may contain slashes, so href=/a/b gives
                    // "/a/b".
                    const std::size_t start = i;
                    while (i < n && !IsSpace(m_html[i]) && m_html[i] != '>') ++i;
                    attribute.value = DecodeEntities(m_html.substr(start, i - start));
                }
            }
            // The first of two attributes with the same name wins. An empty name arises from a
            // stray "="; it is dropped, and as that "=" was consumed above, the loop still moves
            // on.
            if (!attribute.name.empty() && tag.Find(attribute.name) == nullptr)
                tag.attributes.push_back(std::move(attribute));
        }
        return i < n ? i + 1 : n;
    }

    // The raw text of an element such as a script, up to its end tag; `i` moves past that.
    std::string_view RawText(const std::string& name, std::size_t& i) const {
        const std::size_t n = m_html.size();
        // `name` must be in lower case for the comparison below. Searching for this particular end
        // tag keeps a "<" in a script, as in "a<b", from being read as markup.
        const std::string end = "</" + name;
        std::size_t at = i;
        while (at < n) {
            at = m_html.find("</", at);
            if (at == std::string_view::npos) {
                at = n;
                break;
            }
            if (StartsWithNoCase(m_html, at, end)) break;
            at += 2;
        }
        const std::string_view raw = m_html.substr(i, at - i);
        // With no end tag, the rest of the page belongs to the element.
        if (at >= n) {
            i = n;
        } else {
            const std::size_t close = m_html.find('>', at);
            i = close == std::string_view::npos ? n : close + 1;
        }
        return raw;
    }

    std::size_t OnTag(const Tag& tag, std::size_t i) {
        const std::string& name = tag.name;
        // Runs for opening and closing tags alike; neighbouring breaks merge into one line feed,
        // because Break merely sets a flag.
        if (IsBlock(name)) Break();
        if (tag.closing) {
            if (name == "a") CloseLink();
            if (name == "form") m_form = -1;
            if (name == "select") CloseSelect();
            if (name == "option") m_inOption = false;
            return i;
        }
        if (name == "script") {
            const std::string_view raw = RawText(name, i);
            const std::string type = LowerText(tag.Get("type"));
            // The content has been skipped by now in any case. It is read for globals only if the
            // script is inline and its type is JavaScript, so data blocks such as JSON are left
            // out.
            if (tag.Find("src") == nullptr && (type.empty() || type == "text/javascript" ||
                                               type == "application/javascript" || type == "module")) {
                GlobalReader(Tokenize(raw), m_page.globals).Read();
            }
        } else if (name == "style") {
            RawText(name, i);
        } else if (name == "title") {
            const std::string_view raw = RawText(name, i);
            // The first title wins, even if it is empty.
            if (!m_titled) m_page.title = Collapse(DecodeEntities(raw));
            m_titled = true;
        } else if (name == "textarea") {
            const std::string value = DecodeEntities(RawText(name, i));
            AddField(tag, "textarea", value);
            Text(value);
        } else if (name == "base") {
            // Links and forms are resolved as they are met, so a new base affects just those that
            // follow it.
            if (!m_based && tag.Find("href") != nullptr)
                m_page.base = ResolveUrl(m_page.url, tag.Get("href"));
            m_based = true;
        } else if (name == "a") {
            // Links don't nest: a new one ends the one still open, even if the new one has no
            // href.
            CloseLink();
            if (tag.Find("href") != nullptr) {
                m_link = static_cast<int>(m_page.links.size());
                PageLink link;
                link.href = tag.Get("href");
                link.url = ResolveUrl(m_page.base, link.href);
                m_page.links.push_back(std::move(link));
                m_linkText.clear();
            }
        } else if (name == "form") {
            PageForm form;
            form.name = tag.Find("name") != nullptr ? tag.Get("name") : tag.Get("id");
            form.action = ResolveUrl(m_page.base, tag.Get("action"));
            form.method = LowerText(tag.Get("method")) == "post" ? "POST" : "GET";
            m_form = static_cast<int>(m_page.forms.size());
            m_page.forms.push_back(std::move(form));
        } else if (name == "input") {
            std::string type = LowerText(tag.Get("type"));
            if (type.empty()) type = "text";
            const bool choice = type == "checkbox" || type == "radio";
            // Keeps what a form would submit without a button being pressed: buttons and files are
            // left out, and so are checkboxes and radio buttons that aren't checked.
            const bool sent = type != "submit" && type != "button" && type != "image" && type != "reset" &&
                              type != "file" && (!choice || tag.Find("checked") != nullptr);
            // A checked box or radio button without a value attribute is sent as "on"; other types
            // are sent as an empty string.
            if (sent)
                AddField(tag, type, tag.Find("value") != nullptr ? tag.Get("value") : choice ? "on" : "");
        } else if (name == "select") {
            CloseSelect();
            // Outside a form, or without a name, the select stays closed and its options leave no
            // value behind.
            if (m_form >= 0 && tag.Find("name") != nullptr) {
                m_select = tag.Get("name");
                m_selectOpen = true;
                m_selectChosen = false;
                m_options = 0;
                m_selectValue.clear();
            }
        } else if (name == "option") {
            m_inOption = false;
            if (m_selectOpen) {
                // The selected option, else the first.
                const bool selected = tag.Find("selected") != nullptr;
                ++m_options;
                // With options A, B (selected) and C, A is taken first as the default, B then
                // replaces it, and C is ignored. If several are selected, the last one wins.
                if (selected || (m_options == 1 && !m_selectChosen)) {
                    m_selectChosen = m_selectChosen || selected;
                    m_selectValue = tag.Get("value");
                    // Without a value attribute the option's own text is its value; Text gathers
                    // it until the option or the select ends, or another option begins.
                    m_inOption = tag.Find("value") == nullptr;
                }
            }
        }
        return i;
    }

    void AddField(const Tag& tag, const std::string& type, const std::string& value) {
        // Controls without a name and disabled ones are not part of a submission, and a field
        // outside a form has nowhere to go.
        if (m_form < 0 || tag.Find("name") == nullptr || tag.Find("disabled") != nullptr) return;
        m_page.forms[static_cast<std::size_t>(m_form)].fields.push_back(
            FormField{tag.Get("name"), value, type});
    }

    void CloseSelect() {
        if (!m_selectOpen) return;
        m_selectOpen = false;
        m_inOption = false;
        if (m_form >= 0)
            m_page.forms[static_cast<std::size_t>(m_form)].fields.push_back(
                FormField{m_select, Collapse(m_selectValue), "select"});
    }

    void CloseLink() {
        // Calling this with no link open does nothing, so callers needn't check first.
        if (m_link < 0) return;
        m_page.links[static_cast<std::size_t>(m_link)].text = Collapse(m_linkText);
        m_link = -1;
        m_linkText.clear();
    }

    // Visible text as it runs: words apart by a space, lines by a line feed.
    struct TextRun {
        std::string out;
        bool blank = false;
        bool newline = false;
        void Add(char c) {
            if (IsSpace(c)) {
                blank = true;
                return;
            }
            if (!out.empty() && newline) {
                out += '\n';
            } else if (!out.empty() && blank) {
                out += ' ';
            }
            newline = blank = false;
            out += c;
        }
    };

    // One text can go to several places: the open option, the open link, the full text and the
    // prose. The prose leaves link words out: "see here now" with "here" as a link gives "see
    // now".
    void Text(const std::string& text) {
        if (m_inOption) m_selectValue += text;
        if (m_link >= 0) m_linkText += text;
        for (const char c : text) {
            m_text.Add(c);
            // A link's words stand apart from the prose around it.
            if (m_link >= 0)
                m_prose.blank = true;
            else
                m_prose.Add(c);
        }
    }

    void Break() {
        m_text.newline = m_prose.newline = true;
        // Keeps words on both sides of a break inside a link apart; Collapse later reduces any
        // surplus spaces.
        if (m_link >= 0) m_linkText += ' ';
    }

    std::string_view m_html;
    PageModel& m_page;
    TextRun m_text;
    TextRun m_prose;
    bool m_titled = false;
    bool m_based = false;
    // Index of the open link, or -1 for none, like m_form below. An index stays valid when the
    // vector grows and moves its elements, where a pointer would not.
    int m_link = -1;
    std::string m_linkText;
    int m_form = -1;
    bool m_selectOpen = false;
    bool m_selectChosen = false;
    bool m_inOption = false;
    int m_options = 0;
    std::string m_select;
    std::string m_selectValue;
};

// Accepts ASCII identifiers only, so a dotted path such as "a.b" is refused as a whole.
bool IsName(const std::string& text) {
    if (text.empty() || IsDigit(text[0])) return false;
    for (const char c : text)
        if (!IsAlpha(c) && !IsDigit(c) && c != '_' && c != '$') return false;
    return true;
}

}  // namespace

PageModel ParsePage(std::string_view html, const std::string& url) {
    PageModel page;
    page.url = url;
    // Must be set before reading: relative links are resolved against it unless a base tag
    // replaces it.
    page.base = url;
    PageReader(html, page).Read();
    return page;
}

// Nothing is executed. A call and an unknown global both return an empty string, so the caller
// can't tell them from a global holding one; a recognised call shows up only as a new entry in
// `calls`, which is appended to and never cleared here.
std::string EvaluateOnPage(const PageModel& page, const std::string& expression,
                           std::vector<std::string>& calls) {
    std::string expr = expression;
    while (!expr.empty() && (IsSpace(expr.back()) || expr.back() == ';')) expr.pop_back();
    const std::size_t first = expr.find_first_not_of(" \t\r\n");
    expr = first == std::string::npos ? std::string() : expr.substr(first);
    if (expr == "document.title") return page.title;
    // The prefix is seven characters long, so "window.count" looks up "count", the form in which
    // GlobalReader stores it.
    std::string name = expr.rfind("window.", 0) == 0 ? expr.substr(7) : expr;
    if (IsName(name)) {
        const auto found = page.globals.find(name);
        return found != page.globals.end() ? found->second : std::string();
    }
    const std::size_t open = expr.find('(');
    // An opening bracket at index 0 has no function name before it, so "(x)" is not a call.
    if (open != std::string::npos && open > 0 && expr.back() == ')') {
        name = expr.substr(0, open);
        while (!name.empty() && IsSpace(name.back())) name.pop_back();
        if (name.rfind("window.", 0) == 0) name = name.substr(7);
        // The name is stripped just for this test. The caller receives the trimmed expression with
        // its prefix and arguments: "window.go(1);" is reported as "window.go(1)".
        if (IsName(name)) calls.push_back(expr);
    }
    return std::string();
}

}  // namespace platform
