#pragma once
// The page model of a loaded page: a reader of HTML (not a browser) that
// takes the title, the visible text (tags stripped, scripts and styles
// dropped, blanks collapsed, a line break for each block), the links with
// their text, the forms with their inputs, and the globals the page's inline
// scripts assign a literal to at their top level ("var NAME = ...;",
// "NAME = ...;", "window.NAME = ...;" with a string, number or boolean; the
// last assignment in document order wins; names inside strings and comments
// are not assignments). Its evaluation answers "document.title", a global's
// value as text (empty when the page has none) and records calls of the form
// "NAME(...)" with an empty answer; nothing else is evaluated. Every size is
// bounded by the page's: the reader is fed outside pages.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PageLink {
    std::string text;  // the link's visible text
    std::string href;  // as written
    std::string url;   // resolved against the page's base
};

struct FormField {
    std::string name;
    std::string value;
    std::string type;  // "text", "hidden", "password", "textarea", "select", ...
};

struct PageForm {
    std::string name;               // its name, or its id
    std::string action;             // resolved against the page's base ("" gives the page's address)
    std::string method;             // "GET" or "POST"
    std::vector<FormField> fields;  // what a submission sends before the caller's values
};

struct PageModel {
    std::string url;   // the page's address
    std::string base;  // what its references resolve against
    std::string title;
    std::string text;
    std::string prose;  // the text outside the links
    std::vector<PageLink> links;
    std::vector<PageForm> forms;
    std::map<std::string, std::string> globals;  // name to its value as text
};

PageModel ParsePage(std::string_view html, const std::string& url);

// What an expression evaluates to on the page; a call's text is appended to `calls`.
std::string EvaluateOnPage(const PageModel& page, const std::string& expression,
                           std::vector<std::string>& calls);

}  // namespace platform
