// The page model's reader over one table of pages (title, text, links,
// forms, the scripts' globals) and the evaluation of script expressions.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/web/PageModel.h"

namespace {

using platform::EvaluateOnPage;
using platform::PageModel;
using platform::ParsePage;

// One script and the globals it must leave. Values are texts whatever their type in the script, so
// the number 42 is expected as "42" and true as "true".
struct GlobalCase {
    const char* what;
    const char* script;
    std::map<std::string, std::string> globals;
};

TEST(PageModelTest, GlobalsOfInlineScripts) {
    const GlobalCase cases[] = {
        {"a string in double quotes", R"(var token = "abc123";)", {{"token", "abc123"}}},
        {"a string in single quotes", R"(var token = 'x"y';)", {{"token", "x\"y"}}},
        {"escapes", R"(var s = "a\"b\\c\u0041\x42\n";)", {{"s", "a\"b\\cAB\n"}}},
        {"numbers",
         "var n = 42; m = -2.5; window.big = 1e21; h = 0x1F; f = .5; z = 100000;",
         {{"n", "42"}, {"m", "-2.5"}, {"big", "1e+21"}, {"h", "31"}, {"f", "0.5"}, {"z", "100000"}}},
        {"booleans",
         "var isRememberMe = true; window.isLoggedOut = false;",
         {{"isRememberMe", "true"}, {"isLoggedOut", "false"}}},
        {"a later assignment wins", "var a = 1; a = 'two'; var a = false;", {{"a", "false"}}},
        {"declarators in a list", "var x = 1, y = 'b', z;", {{"x", "1"}, {"y", "b"}}},
        {"without semicolons",
         "var a = 1\nb = 'two'\nwindow.c = true",
         {{"a", "1"}, {"b", "two"}, {"c", "true"}}},
        {"a name inside a string is none", R"(var s = "q = 5; var r = 6;";)", {{"s", "q = 5; var r = 6;"}}},
        {"a name inside a comment is none", "// var c1 = 1;\n/* c2 = 2; */ var real = 3;", {{"real", "3"}}},
        {"not a literal", "var a = b; var c = 'x' + y; d = f(1); e == 2; g += 1;", {}},
        {"inside a function or a block",
         "function f() { var inner = 1; } if (x) { other = 2; } top = 3;",
         {{"top", "3"}}},
        {"a regular expression holds no string", "var re = /it's/g; var after = 'ok';", {{"after", "ok"}}},
        {"members and keywords are not names", "obj.prop = 1; return = 2; var = 3;", {}},
        {"an unfinished string ends its line", "var broken = 'abc\nvar fine = 'yes';", {{"fine", "yes"}}},
    };
    for (const GlobalCase& c : cases) {
        const PageModel page = ParsePage(std::string("<script>") + c.script + "</script>", "https://h/");
        // The whole map is compared, so a global picked up by mistake fails the case just as a
        // lost one does.
        EXPECT_EQ(page.globals, c.globals) << c.what;
    }
    // Scripts of another type or from a file are not read; later scripts win over earlier ones.
    const PageModel page = ParsePage(
        "<script type='text/template'>var t = 1;</script><script src='x.js'>var u = 2;</script>"
        "<script>var v = 'first';</script><p>v = 'text';</p><SCRIPT type=\"text/javascript\">v = "
        "'second'</SCRIPT>",
        "https://h/");
    // The assignment inside the paragraph is page text and must not count, while the script tag in
    // capitals must be read, since it supplies the winning value.
    EXPECT_EQ(page.globals, (std::map<std::string, std::string>{{"v", "second"}}));
}

TEST(PageModelTest, TitleTextLinksAndForms) {
    const std::string html = R"(<!DOCTYPE html>
<html><head><title> Welcome &amp; hello </title><style>p { color: red }</style>
<base href="/app/"></head>
<body><h1>Big   news</h1><p>First&nbsp;line <b>bold</b></p><!-- hidden <a href="x">no</a> -->
<script>var hidden = "not text";</script>
<a href="next.html">Next <i>page</i></a> <a href='exit:'>Close</a> <a href="goto:shop">Shop</a>
<a name="anchor">no link</a> 3 &lt; 4 &#65;&#x42;
<form name="login" action="login.php" method="post">
  <input name="user" value="ann"><input type="password" name="pass">
  <input type="hidden" name="token" value="t&amp;1"><input type="submit" name="go" value="Go">
  <input type="checkbox" name="remember" checked><input type="checkbox" name="spam">
  <textarea name="note">a &lt;note&gt;</textarea>
  <select name="lang"><option value="en">English<option value="fr" selected>French</select>
  <select name="size"><option>Small</option><option>Large</option></select>
  <input name="off" value="x" disabled>
</form><form id="search"><input name="q"></form></body></html>)";
    const PageModel page = ParsePage(html, "https://server/start/index.html");
    EXPECT_EQ(page.title, "Welcome & hello");
    EXPECT_EQ(page.base, "https://server/app/");
    // Runs of blanks fold to one, but the no-break space stays, as the bytes C2 A0. Style, script
    // and comment leave nothing behind, and neither do the values of inputs, while the textarea
    // and the options do add their words.
    EXPECT_EQ(page.text,
              "Big news\nFirst\xC2\xA0line bold\nNext page Close Shop no link 3 < 4 AB\na "
              "<note>\nEnglish\nFrench\nSmall\nLarge");
    // Five anchors are written, but one is inside a comment and one has no href, which leaves
    // three.
    ASSERT_EQ(page.links.size(), 3u);
    EXPECT_EQ(page.links[0].text, "Next page");
    EXPECT_EQ(page.links[0].url, "https://server/app/next.html");
    // An address with a scheme of its own is left alone: the base isn't put before it.
    EXPECT_EQ(page.links[1].url, "exit:");
    EXPECT_EQ(page.links[1].text, "Close");
    EXPECT_EQ(page.links[2].href, "goto:shop");
    ASSERT_EQ(page.forms.size(), 2u);
    const platform::PageForm& login = page.forms[0];
    EXPECT_EQ(login.name, "login");
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.action, "https://server/app/login.php");
    std::vector<std::string> fields;
    for (const platform::FormField& field : login.fields) fields.push_back(field.name + "=" + field.value);
    // Holds what a browser would send. The submit button, the unchecked box and the disabled input
    // are left out, and a checked box without a value gives "on". A select gives its selected
    // option, or the first when none is marked, and an option without a value gives its text:
    // hence lang=fr and size=Small.
    EXPECT_EQ(fields, (std::vector<std::string>{"user=ann", "pass=", "token=t&1", "remember=on",
                                                "note=a <note>", "lang=fr", "size=Small"}));
    // This form has no name, so its id stands in.
    EXPECT_EQ(page.forms[1].name, "search");
    EXPECT_EQ(page.forms[1].method, "GET");
    // Without an action the form is expected to go to the base, not to the page's own address.
    EXPECT_EQ(page.forms[1].action, "https://server/app/");
}

// The prose is the text outside the links: what a card says besides its
// link buttons.
TEST(PageModelTest, TheProseLeavesTheLinksWordsOut) {
    // The third case shows why prose can't be made by cutting link words from the text: "Hi" and
    // "there" touch the link, so a blank has to take its place or they would become "Hithere". An
    // anchor without an href is no link, and its words stay in the prose.
    const struct {
        const char* html;
        const char* text;
        const char* prose;
    } cases[] = {
        {"<h1>Home</h1><a href=a>One</a><a href=b>Two</a>", "Home\nOneTwo", "Home"},
        {"<p>Hi <a href=a>you</a> there</p>", "Hi you there", "Hi there"},
        {"<p>Hi<a href=a>you</a>there</p>", "Hiyouthere", "Hi there"},
        {"<p>Top</p><a href=a>Link</a><p>Foot</p>", "Top\nLink\nFoot", "Top\nFoot"},
        {"<a href=a>Only a link</a>", "Only a link", ""},
        {"<a name=x>an anchor</a> and text", "an anchor and text", "an anchor and text"},
    };
    for (const auto& c : cases) {
        const PageModel page = ParsePage(c.html, "https://h/");
        EXPECT_EQ(page.text, c.text) << c.html;
        EXPECT_EQ(page.prose, c.prose) << c.html;
    }
}

TEST(PageModelTest, BrokenMarkupEndsWithoutLosingWhatCameBefore) {
    // A "<" followed by a blank is text, while a link tag cut off inside its address still counts
    // as a link. A second link opening ends the first. Character numbers that name no valid
    // character (0, a surrogate, one past 10FFFF) become U+FFFD, the bytes EF BF BD; an unknown
    // entity, or one without its semicolon, stays as written.
    const struct {
        const char* html;
        const char* title;
        const char* text;
        std::size_t links;
    } cases[] = {
        {"<title>Cut", "Cut", "", 0},
        {"<p>a < b <a href=\"x", "", "a < b", 1},
        {"<!-- never closed <a href=x>y</a>", "", "", 0},
        {"<a href=x>one<a href=y>two", "", "onetwo", 2},
        {"<script>var s = 'never closed", "", "", 0},
        {"&#0; &#x110000; &#xD800; &bogus; &amp", "", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD &bogus; &amp",
         0},
        {"<tag attr='unclosed>text", "", "", 0},
    };
    for (const auto& c : cases) {
        const PageModel page = ParsePage(c.html, "https://h/");
        EXPECT_EQ(page.title, c.title) << c.html;
        EXPECT_EQ(page.text, c.text) << c.html;
        EXPECT_EQ(page.links.size(), c.links) << c.html;
    }
}

TEST(PageModelTest, EvaluationAnswersTheTitleGlobalsAndRecordsCalls) {
    const PageModel page = ParsePage(
        "<title>Promo</title><script>var CntntVldtnIdntfr = \"abc\"; var n = 7; window.flag = true;</script>",
        "https://h/");
    // Shared by all the cases below, so the calls gather in the order of the table.
    std::vector<std::string> calls;
    // Blanks around the expression and a closing semicolon are ignored, and a global answers with
    // or without "window." however the script assigned it. An unknown name, a sum and a call all
    // answer with an empty text, so the answer alone can't tell them apart.
    const struct {
        const char* expression;
        const char* answer;
    } cases[] = {
        {"document.title", "Promo"},
        {"CntntVldtnIdntfr", "abc"},
        {" window.n ; ", "7"},
        {"flag", "true"},
        {"missing", ""},
        {"1 + 1", ""},
        {"exitVideo();", ""},
        {"window.track('a', 2)", ""},
        {"alert(document.cookie", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateOnPage(page, c.expression, calls), c.answer) << c.expression;
    // Calls are kept as written, arguments included, but without the closing semicolon. The alert
    // with no closing bracket isn't a call and leaves no entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"exitVideo()", "window.track('a', 2)"}));
}

}  // namespace
