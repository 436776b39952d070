#pragma once
// Operations on one browser control. Each takes the browser first, which may
// be null; on a null browser, or one showing no document, they do nothing and
// a result is false. None of them lets a failure out.
#include <string>

namespace velnor {

class BrowserControl;

// Border modes for WBSetBorder.
inline constexpr int kBorderNone = 0;
inline constexpr int kBorderDefault = 1;

bool WBDocumentReady(BrowserControl* browser);
void WBExecBrowserCommand(BrowserControl* browser, unsigned command_id);
void WBShowInternetOptions(BrowserControl* browser);
// Waits, handling events, until the page is complete, the application is
// terminating, or the browser is destroyed. Blocks for each next event; never
// spins. Other handlers run meanwhile: tabs may open and close.
void WBWaitReady(BrowserControl* browser);
void WBFocus(BrowserControl* browser);
void WBGoBack(BrowserControl* browser);
void WBGoForward(BrowserControl* browser);
// Stops the page's load, also one that has no document yet (still connecting).
void WBStop(BrowserControl* browser);
// Reloads from the server when Ctrl is held, plainly otherwise.
void WBRefresh(BrowserControl* browser);
void WBSetBorder(BrowserControl* browser, int border_mode);
void WBSetScrollBars(BrowserControl* browser, bool hide);

}  // namespace velnor
