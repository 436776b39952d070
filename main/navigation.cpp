// The address box, the navigation buttons and the menus that go somewhere.
#include "main/browser_text.h"
#include "main/main_window.h"
#include "platform/base/file_errors.h"
#include "platform/base/guard.h"
#include "platform/process/product_settings.h"
#include "platform/registry/browser_settings.h"
#include "platform/registry/registry.h"
#include "system/bitmap_resources.h"
#include "webbrowser/wb_funcs.h"

namespace velnor {

void LoadTypedUrls(const std::function<void(const std::string&)>& append) {
  platform::TRegistry registry(platform::HKEY_CURRENT_USER);
  if (!registry.OpenKey(browser_settings::kTypedUrlsKey, false)) return;
  for (const std::string& name : registry.GetValueNames()) append(registry.ReadString(name));
  registry.CloseKey();
}

namespace {

// Why a typed address could not be remembered, for the user.
std::string TypedAddressNotKept(const platform::RegistryError& failure) {
  std::string why;
  if (failure.SystemError() != 0) {
    why = platform::WriteFailureReason(failure.SystemError());
  } else if (platform::Hive::CurrentUser().Damaged()) {
    why = "设置文件 " + platform::Hive::CurrentUser().File().filename().string() + " 已损坏，未作改动";
  } else {
    why = "设置文件无法写入";
  }
  return "未能记住输入的地址：" + why + "。";
}

// A navigation button's tag, picture ("name", or "name2" when it cannot act)
// and, with a caption, its caption's colour. Most loads leave the state as it
// was: the button is left alone then.
void ShowWhetherPossible(TSpeedButton& button, bool available, const std::string& glyph_name, bool colours_caption) {
  if (button.Glyph() && button.Tag == (available ? 0 : 1)) return;
  DiscardFailures([&] {
    Glib::RefPtr<Gdk::Pixbuf> glyph = button.Glyph();
    button.Tag = available ? 0 : 1;
    LoadBitmapResource(glyph, available ? glyph_name : glyph_name + "2", "bmp");
    button.SetGlyph(glyph);
    if (colours_caption) button.SetCaptionColor(available ? "#000000" : "#808080");
  });
}

}  // namespace

void TfrmMyBrowser::GoToAddress() {
  DiscardFailures([this] {
    const std::string typed = CmbURL.get_entry()->get_text();
    const TypedAddress target = ResolveTypedAddress(typed);
    if (target.kind == TypedAddress::Kind::Nothing) return;
    if (target.kind == TypedAddress::Kind::Refused) {
      StatusBar1.SetPanelText("不能从地址栏运行脚本。");
      return;
    }
    const std::string& address = target.address;
    // Remembered for the drop-down list, as the desktop's own address bar does;
    // an unwritable setting does not stop the page from opening, but is said.
    std::string not_kept;
    try {
      browser_settings::RecordTypedUrl(address);
    } catch (const platform::RegistryError& e) {
      not_kept = TypedAddressNotKept(e);
    }
    // The list holds it from now on: a list with nothing in it would not drop down.
    DiscardFailures([this] { CmbURLDropDown(); });
    // The edit is over: from now on the box follows the tab.
    EndAddressEdit();
    // A tab in front that holds nothing yet (a new tab, the blank home tab)
    // takes the page itself, as in every browser.
    if (TWebbrowser* front = CurrentBrowser(); front && HoldsNothingYet(*front)) {
      if (TTabSheet* sheet = PageTabs.Active()) sheet->SetCaption(address);
      front->Navigate(address);
      if (!not_kept.empty()) TellWriteFailure(not_kept);
      WBFocus(front);
      return;
    }
    Gtk::Widget* focus_before = get_focus();
    TTabSheet* sheet = OpenTab(address, address);
    if (!not_kept.empty()) TellWriteFailure(not_kept);
    // Focus goes into the page only if the user has not moved on meanwhile,
    // nor started typing into the box again.
    if (sheet && PageTabs.Active() == sheet && get_focus() == focus_before && !address_edited_)
      WBFocus(sheet->Browser());
  });
}

bool TfrmMyBrowser::HoldsNothingYet(TWebbrowser& browser) {
  // What it shows, or is loading, is the blank page at most.
  const std::string& shown = browser.DisplayAddress();
  // The new-tab page is there to be replaced, whatever came before it.
  if (IsNewTabAddress(shown) && !browser.ShowsCrashPage()) return true;
  return !browser.FCanGoBack && !browser.FCanGoForward && !browser.ShowsCrashPage() &&
         (IsBlankAddress(shown) || shown == "about:blank");
}

void TfrmMyBrowser::CmbURLDropDown() {
  CmbURL.remove_all();
  LoadTypedUrls([this](const std::string& address) { CmbURL.append(address); });
}

void TfrmMyBrowser::btnBackClick() {
  if (btnBack.Tag == 0) WBGoBack(CurrentBrowser());
}

void TfrmMyBrowser::BtnForwardClick() {
  if (BtnForward.Tag == 0) WBGoForward(CurrentBrowser());
}

void TfrmMyBrowser::BtnStopNavClick() {
  DiscardFailures([this] {
    if (BtnStopNav.Tag == 0) WBStop(CurrentBrowser());
  });
}

void TfrmMyBrowser::ToolBtnRefreshClick() {
  DiscardFailures([this] {
    TWebbrowser* browser = CurrentBrowser();
    // A tab with no page to reload starts no load: stop stays as it was.
    const bool reloads = browser && WBDocumentReady(browser);
    WBRefresh(browser);
    if (reloads) SetStopOf(*browser, true);
  });
}

void TfrmMyBrowser::ToolBtnHomeClick() {
  DiscardFailures([this] {
    if (TWebbrowser* browser = CurrentBrowser()) browser->GoHome();
  });
}

void TfrmMyBrowser::SetBackEnabled(bool available) { ShowWhetherPossible(btnBack, available, "back", true); }

void TfrmMyBrowser::SetForwardEnabled(bool available) { ShowWhetherPossible(BtnForward, available, "forward", false); }

void TfrmMyBrowser::GoToServiceAddress(std::string_view address) {
  ForceAddressText(std::string(address));
  btnGo.clicked();
}

void TfrmMyBrowser::LoadInCurrentBrowser(const std::string& url) {
  DiscardFailures([&] {
    TWebbrowser* browser = CurrentBrowser();
    if (!browser) return;
    // An entry that leads nowhere leaves the page as it is.
    if (IsBlankAddress(url)) {
      ShowMessage("无法打开此项：找不到它指向的网页地址。");
      return;
    }
    browser->Navigate(url);
  });
}

void TfrmMyBrowser::HistoryUrlSelected(Gtk::Widget*, const std::string& url) { LoadInCurrentBrowser(url); }

void TfrmMyBrowser::FavoriteUrlSelected(Gtk::Widget*, const std::string& url) { LoadInCurrentBrowser(url); }

}  // namespace velnor
