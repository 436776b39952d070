#pragma once
// Operations on one browser control. Each takes the browser first, which may
// be null; on a null browser, or one showing no document, they do nothing and
// a result is false. None of them lets a failure out.
#include <string>

namespace velnor {

class TWebBrowser;

// Border modes for WBSetBorder.
inline constexpr int kBorderNone = 0;
inline constexpr int kBorderDefault = 1;

bool WBDocumentReady(TWebBrowser* browser);
void WBExecBrowserCommand(TWebBrowser* browser, unsigned command_id);
void WBShowInternetOptions(TWebBrowser* browser);
// Waits, handling events, until the page is complete, the application is
// terminating, or the browser is destroyed. Blocks for each next event; never
// spins. Other handlers run meanwhile: tabs may open and close.
void WBWaitReady(TWebBrowser* browser);
void WBFocus(TWebBrowser* browser);
void WBGoBack(TWebBrowser* browser);
void WBGoForward(TWebBrowser* browser);
// Stops the page's load, also one that has no document yet (still connecting).
void WBStop(TWebBrowser* browser);
// Reloads from the server when Ctrl is held, plainly otherwise.
void WBRefresh(TWebBrowser* browser);
void WBSetBorder(TWebBrowser* browser, int border_mode);
void WBSetScrollBars(TWebBrowser* browser, bool hide);

}  // namespace velnor
