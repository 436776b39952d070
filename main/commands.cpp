// The "工具" and "帮助" menus, the highlight box, and the commands that leave
// the browser (demonstration page, program folder).
#include "about/about_box.h"
#include "main/main_window.h"
#include "platform/base/guard.h"
#include "platform/process/application.h"
#include "system/shell_open.h"
#include "webbrowser/highlight.h"
#include "webbrowser/wb_funcs.h"
#include "webbrowser/web_context.h"

namespace velnor {
namespace {

// Runs command `id` of the browser group on the document's command target.
// Reading the browser's document may fail and is let through; the command
// target and the command itself are allowed to fail quietly.
void ExecBrowserGroupCommand(BrowserControl* browser, unsigned id) {
  if (!browser) throw std::runtime_error("没有可用的网页浏览器");
  if (!browser->Document()) return;
  WBExecBrowserCommand(browser, id);
}

}  // namespace

void ExecFind(BrowserControl* browser) { ExecBrowserGroupCommand(browser, kBrowserCommandFind); }
void ExecViewSource(BrowserControl* browser) { ExecBrowserGroupCommand(browser, kBrowserCommandViewSource); }

void TfrmMyBrowser::EnableIfDocument(BrowserControl* browser, Gtk::MenuItem& item) {
  DiscardFailures([&] { item.set_sensitive(browser && browser->Document()); });
}

void TfrmMyBrowser::Extras1Click() {
  DiscardFailures([this] { EnableIfDocument(CurrentBrowser(), InternetOptions1); });
}

void TfrmMyBrowser::N9Click() { ExecFind(CurrentBrowser()); }

void TfrmMyBrowser::C1Click() { ExecViewSource(FActiveBrowser.get()); }

void TfrmMyBrowser::InternetOptions1Click() {
  DiscardFailures([this] { WBShowInternetOptions(CurrentBrowser()); });
}

void TfrmMyBrowser::btnSearchAndHighlightClick() {
  DiscardFailures([this] { WBSearchAndHighlight(CurrentBrowser(), edSearchAndHighlight.get_text()); });
}

bool TfrmMyBrowser::edSearchAndHighlightKeyDown(guint keyval) {
  DiscardFailures([&] {
    if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter) btnSearchAndHighlightClick();
  });
  return false;
}

void TfrmMyBrowser::MnExitClick() { CloseWindow(); }

void TfrmMyBrowser::VumoAboutClick() { ShowAboutBox(WebSandboxNotice()); }

void TfrmMyBrowser::MnDemoClick() { OpenDemoPage(); }

void TfrmMyBrowser::OpenApplicationPath1Click() { OpenApplicationFolder(); }

}  // namespace velnor
