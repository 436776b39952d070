/*
 * Thin wrappers that run each operation inside DiscardFailures(), so a failure ends the operation
 * quietly instead of reaching the caller. Most first ask WBDocumentReady(), which also covers a
 * null browser, and then act on the control or its document. WBWaitReady() is the exception in
 * kind: it runs the main loop itself until the page is done.
 */
#include "webbrowser/wb_funcs.h"

#include <gtk/gtk.h>

#include "platform/base/guard.h"
#include "platform/process/application.h"
#include "platform/process/keyboard.h"
#include "webbrowser/browser_control.h"

namespace velnor {

bool WBDocumentReady(BrowserControl* browser) {
  bool ready = false;
  // `ready` keeps its false when Document() fails, so callers read a failure as no document.
  DiscardFailures([&] { ready = browser && browser->Document(); });
  return ready;
}

void WBExecBrowserCommand(BrowserControl* browser, unsigned command_id) {
  DiscardFailures([&] {
    if (!browser) return;
    const GUID group = CGID_IWebBrowser;
    RefPtr<TDocument> document = browser->Document();
    if (!document) return;
    if (RefPtr<IOleCommandTarget> target = document->QueryCommandTarget()) target->Exec(group, command_id, 0);
  });
}

void WBShowInternetOptions(BrowserControl* browser) { WBExecBrowserCommand(browser, kBrowserCommandOptions); }

void WBWaitReady(BrowserControl* browser) {
  DiscardFailures([&] {
    // Handlers run by the loop may destroy the browser, so it is held weakly and looked up again
    // each round; a plain pointer could dangle after one iteration.
    WeakRef<BrowserControl> watched(browser);
    const Application& app = Application::Instance();
    while (BrowserControl* alive = watched.get()) {
      // Checked before blocking: a page already complete returns without waiting for an event that
      // might not come.
      if (alive->ReadyState() == READYSTATE_COMPLETE || app.Terminated()) break;
      gtk_main_iteration_do(TRUE);
    }
  });
}

void WBFocus(BrowserControl* browser) {
  DiscardFailures([&] {
    // Past this check `browser` is not null, so it is used without another test.
    if (!WBDocumentReady(browser)) return;
    browser->Document()->parentWindow().focus();
  });
}

void WBGoBack(BrowserControl* browser) {
  DiscardFailures([&] {
    if (WBDocumentReady(browser)) browser->GoBack();
  });
}

void WBGoForward(BrowserControl* browser) {
  DiscardFailures([&] {
    if (WBDocumentReady(browser)) browser->GoForward();
  });
}

void WBStop(BrowserControl* browser) {
  DiscardFailures([&] {
    // A first page still connecting has no document yet, and is what stop
    // is most often wanted for.
    if (WBDocumentReady(browser) || (browser && browser->LoadUnderWay())) browser->Stop();
  });
}

void WBRefresh(BrowserControl* browser) {
  DiscardFailures([&] {
    if (!WBDocumentReady(browser)) return;
    if (ControlKeyDown()) {
      browser->Refresh2(REFRESH_COMPLETELY);
    } else {
      browser->Refresh();
    }
  });
}

void WBSetBorder(BrowserControl* browser, int border_mode) {
  DiscardFailures([&] {
    if (!browser) return;
    RefPtr<TDocument> document = browser->Document();
    if (!document) return;
    // Any mode but kBorderNone passes an empty value, not only kBorderDefault.
    document->SetBodyStyle("borderStyle", border_mode == kBorderNone ? "none" : "");
  });
}

void WBSetScrollBars(BrowserControl* browser, bool hide) {
  DiscardFailures([&] {
    if (!WBDocumentReady(browser)) return;
    browser->Document()->SetBodyStyle("overflow", hide ? "hidden" : "");
  });
}

}  // namespace velnor
