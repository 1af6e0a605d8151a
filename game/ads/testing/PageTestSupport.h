#pragma once
// What the page tests share: a larkserver of the test's own (AdTestSupport.h),
// headless web views trusting it on a view tree and main-loop timers on a
// clock the test moves, one pump of them all, and what a page logged.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/testing/AdTestSupport.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace adtest {

class PageTest : public ServerTest {
protected:
    // Web views in the test's stack; file addresses only inside `folders`.
    std::function<std::unique_ptr<platform::WebView>(platform::WebViewDelegate*)> ViewMaker(
        std::vector<std::string> folders = {}) {
        return [this, folders](platform::WebViewDelegate* delegate) {
            platform::WebViewSettings web;
            web.caFile = server.caFile();
            web.fileFolders = folders;
            return std::make_unique<platform::WebView>(web, delegate, &stack);
        };
    }
    void PumpOnce() {
        loader->Pump();
        stack.Pump();
        timers.Pump();
    }
    bool PumpUntil(const std::function<bool()>& done) {
        return kesto_test::StepUntil([this] { PumpOnce(); }, done);
    }
    bool Logged(const std::string& text) const { return AnyHolds(logged, text); }

    double now = 1767139200.0;
    platform::MainLoopTimers timers{[this] { return now; }};
    platform::ViewTree views;
    platform::WebViewStack stack;
    std::vector<std::string> logged;
};

}  // namespace adtest
