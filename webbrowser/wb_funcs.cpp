#include "webbrowser/wb_funcs.h"

#include <gtk/gtk.h>

#include "platform/application.h"
#include "platform/guard.h"
#include "platform/keyboard.h"
#include "webbrowser/web_browser.h"

namespace velnor {

bool WBDocumentReady(TWebBrowser* browser) {
  bool ready = false;
  DiscardFailures([&] { ready = browser && browser->Document(); });
  return ready;
}

void WBExecBrowserCommand(TWebBrowser* browser, unsigned command_id) {
  DiscardFailures([&] {
    if (!browser) return;
    const GUID group = CGID_IWebBrowser;
    RefPtr<TDocument> document = browser->Document();
    if (!document) return;
    if (RefPtr<IOleCommandTarget> target = document->QueryCommandTarget()) target->Exec(group, command_id, 0);
  });
}

void WBShowInternetOptions(TWebBrowser* browser) { WBExecBrowserCommand(browser, kBrowserCommandOptions); }

void WBWaitReady(TWebBrowser* browser) {
  DiscardFailures([&] {
    WeakRef<TWebBrowser> watched(browser);
    const Application& app = Application::Instance();
    while (TWebBrowser* alive = watched.get()) {
      if (alive->ReadyState() == READYSTATE_COMPLETE || app.Terminated()) break;
      gtk_main_iteration_do(TRUE);
    }
  });
}

void WBFocus(TWebBrowser* browser) {
  DiscardFailures([&] {
    if (!WBDocumentReady(browser)) return;
    browser->Document()->parentWindow().focus();
  });
}

void WBGoBack(TWebBrowser* browser) {
  DiscardFailures([&] {
    if (WBDocumentReady(browser)) browser->GoBack();
  });
}

void WBGoForward(TWebBrowser* browser) {
  DiscardFailures([&] {
    if (WBDocumentReady(browser)) browser->GoForward();
  });
}

void WBStop(TWebBrowser* browser) {
  DiscardFailures([&] {
    // A first page still connecting has no document yet, and is what stop
    // is most often wanted for.
    if (WBDocumentReady(browser) || (browser && browser->LoadUnderWay())) browser->Stop();
  });
}

void WBRefresh(TWebBrowser* browser) {
  DiscardFailures([&] {
    if (!WBDocumentReady(browser)) return;
    if (ControlKeyDown()) {
      browser->Refresh2(REFRESH_COMPLETELY);
    } else {
      browser->Refresh();
    }
  });
}

void WBSetBorder(TWebBrowser* browser, int border_mode) {
  DiscardFailures([&] {
    if (!browser) return;
    RefPtr<TDocument> document = browser->Document();
    if (!document) return;
    document->SetBodyStyle("borderStyle", border_mode == kBorderNone ? "none" : "");
  });
}

void WBSetScrollBars(TWebBrowser* browser, bool hide) {
  DiscardFailures([&] {
    if (!WBDocumentReady(browser)) return;
    browser->Document()->SetBodyStyle("overflow", hide ? "hidden" : "");
  });
}

}  // namespace velnor
