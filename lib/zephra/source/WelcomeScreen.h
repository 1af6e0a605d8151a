#pragma once
// The welcome screen as the marketing-action manager uses it: HTML pages
// over the game view, cached per page id and language, downloaded, shown as
// local pages and deleted. The real screen belongs to the promotion
// subsystem; the null form here has nothing cached and shows nothing.

#include <string>

namespace zephra {

class IWelcomeScreen {
public:
    virtual ~IWelcomeScreen() = default;
    // Deletes the cached page and its entity-tag file of `id` for every language.
    virtual void DeleteWSForId(const std::string& id) = 0;
    // Downloads the pages of the ids (separated by ",") for the current
    // language into the cache; returns at once. Called on the main thread.
    virtual void DownloadWSWithIdArrayString(const std::string& ids) = 0;
    // A page is on screen.
    virtual bool IsInWelcomeScreen() = 0;
    // The page of `id` for the current language is cached and not downloading.
    virtual bool IsWSReadyForId(const std::string& id) = 0;
    // Closes the page on screen; a local page first reports "quit" to the
    // manager (ReportCrmPopupAction).
    virtual void QuitWelcomeScreen() = 0;
    // Shows the cached page of `id` as a local page.
    virtual void ShowLocalWSWithID(const std::string& id) = 0;
    // The link hook: a link followed in the page on screen. A local page
    // reports a store link or a game link (IsGameLink) to the manager
    // (ReportCrmPopupAction) and closes through QuitWelcomeScreen. False when
    // the page does not load the link itself.
    virtual bool ShouldStartLoadWithRequest(const std::string& link) = 0;
};

// "link:", "play:" and "goto:": links the game itself handles.
bool IsGameLink(const std::string& link);
// A page id that may name a cache file: [A-Za-z0-9._-], not empty, no "..".
bool IsPageId(const std::string& id);

class NullWelcomeScreen final : public IWelcomeScreen {
public:
    void DeleteWSForId(const std::string&) override {}
    void DownloadWSWithIdArrayString(const std::string&) override {}
    bool IsInWelcomeScreen() override { return false; }
    bool IsWSReadyForId(const std::string&) override { return false; }
    void QuitWelcomeScreen() override {}
    void ShowLocalWSWithID(const std::string&) override {}
    bool ShouldStartLoadWithRequest(const std::string&) override { return false; }
};

}  // namespace zephra
