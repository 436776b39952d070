// What the window does with the browsers' events: captions follow titles,
// the status bar follows status text and the element under the mouse, the
// back and forward buttons follow the command state, new windows become tabs.
#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>

#include <utility>

#include "main/browser_text.h"
#include "main/main_window.h"
#include "platform/base/guard.h"
#include "platform/process/product.h"
#include "webbrowser/downloads_window.h"
#include "webbrowser/wb_funcs.h"

namespace velnor {
namespace {

// The tab's browser, as its sheet holds it; null for a sheet that is none.
TWebbrowser* BrowserIn(TTabSheet* sheet) { return sheet ? sheet->Browser() : nullptr; }

}  // namespace

// ---------------------------------------------------------------- the sink

TEventObject::TEventObject(TfrmMyBrowser& window, Method method) : window_(&window), method_(method) {}

// A caller has to know the member number beforehand: type information and name lookup are both
// declined, and Invoke answers to DISPID_VALUE alone.
HRESULT TEventObject::GetTypeInfoCount(unsigned*) { return E_NOTIMPL; }
HRESULT TEventObject::GetTypeInfo(unsigned, void**) { return E_NOTIMPL; }
HRESULT TEventObject::GetIDsOfNames(const char* const*, unsigned, DISPID*) { return E_NOTIMPL; }

HRESULT TEventObject::Invoke(DISPID member, std::uint16_t, void*, void*) {
  if (member != DISPID_VALUE) return E_NOTIMPL;
  // The window is fetched anew for each event and tested, so an event arriving without a window,
  // or a sink made with a null method, runs nothing and still reports S_OK.
  if (TfrmMyBrowser* window = window_.get(); window && method_) (window->*method_)();
  return S_OK;
}

void TfrmMyBrowser::InstallMouseOverSink(BrowserControl& browser) {
  RefPtr<TDocument> document = browser.Document();
  if (!document) return;
  document->SetOnMouseOver(MakeRef<TEventObject>(*this, &TfrmMyBrowser::DocumentMouseOver));
}

// Invoke passes no arguments on, so the event is read back from the window of CurrentDocument. The
// local reference keeps that document alive while its element is examined.
void TfrmMyBrowser::DocumentMouseOver() {
  DiscardFailures([this] {
    RefPtr<TDocument> document = CurrentDocument;
    if (!document) return;
    const std::optional<THTMLEventObj> event = document->parentWindow().event();
    if (!event || !event->srcElement) return;
    const THTMLElement& element = *event->srcElement;
    // Lower case lets "A" and "a" compare alike. Just srcElement is looked at, not its parents:
    // when it is an image inside a link, the panel shows "SRC : " and the image's address, not the
    // link's.
    const std::string tag = Glib::ustring(element.tagName).lowercase();
    if (tag == "a") {
      // Written straight to the panel, not through SetStatusOf, so FStatusText still holds the
      // page's own status text.
      if (auto href = element.getAttribute("href")) StatusBar1.SetPanelText(*href);
    } else if (tag == "img") {
      if (auto src = element.getAttribute("src")) StatusBar1.SetPanelText("SRC : " + *src);
    }
  });
}

// ---------------------------------------------------------------- wiring

void TfrmMyBrowser::ConnectBrowser(TWebbrowser& browser) {
  browser.OnStatusTextChange.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1StatusTextChange));
  browser.OnCommandStateChange.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1CommandStateChange));
  browser.OnDownloadComplete.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1DownloadComplete));
  browser.OnTitleChange.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1TitleChange));
  browser.OnBeforeNavigate2.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1BeforeNavigate2));
  browser.OnNewWindow2.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1NewWindow2));
  browser.OnDocumentComplete.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1DocumentComplete));
  browser.OnAddressChange.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1AddressChange));
  browser.OnFaceChange.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1FaceChange));
  browser.SetZoomRule([this](const std::string& address) { return ZoomForAddress(address); });
  browser.SetPrintChoices(print_choices_);
  browser.OnOpenInNewTab.connect([this](BrowserControl& sender, const std::string& uri, bool to_front) {
    DiscardFailures([&] { OpenLinkInNewTab(sender, uri, to_front); });
  });
  browser.OnDownloadStarted.connect([this](BrowserControl& sender, WebKitDownload* download) {
    DiscardFailures([&] {
      Downloads().Add(download);
      Downloads().ShowOver(this);
      CloseTabMadeForADownload(sender);
    });
  });
  browser.OnFullScreenChange.connect(sigc::mem_fun(*this, &TfrmMyBrowser::PageFullScreenChange));
  // The tab is bound here, where it is made: its signals live and go with it.
  browser.OnZoomRequest.connect([this, &browser](BrowserControl&, int steps) { Zoom(browser, steps); });
  // A page held up, or holding others up; a new tab may join a held process.
  browser.OnHoldChange.connect([this](BrowserControl&) { HoldsChanged(); });
  browser.OnGoToHolder.connect([this](BrowserControl&, BrowserControl& holder) { GoToHolder(holder); });
  HoldsChanged();
}

// ---------------------------------------------------------------- handlers
//
// Every event belongs to the browser that raised it: its own tab keeps what
// it says, and the window shows it only while that tab is in front. A page
// in a background tab never renames, moves or restyles the tab in front.

void TfrmMyBrowser::SetStatusOf(TWebbrowser& browser, const std::string& text) {
  // Kept for background tabs too. Zoom's timer also reads FStatusText, to put the page's text back
  // once the zoom note has had its time.
  browser.FStatusText = text;
  if (IsFront(browser)) StatusBar1.SetPanelText(text);
}

void TfrmMyBrowser::SetStopOf(TWebbrowser& browser, bool can_stop) {
  browser.FCanStop = can_stop;
  // Tag runs opposite to the flag: 0 while there is something to stop, 1 when there is not.
  if (IsFront(browser)) BtnStopNav.Tag = can_stop ? 0 : 1;
}

void TfrmMyBrowser::WebBrowser1TitleChange(BrowserControl& sender, const std::string& title) {
  DiscardFailures([&] {
    auto* browser = BrowserIn(SheetOf(sender));
    if (!browser) return;
    browser->FTitle = title;
    if (TTabSheet* sheet = SheetOf(*browser)) {
      sheet->SetTitle(title);
      sheet->SetCaption(TabCaptionFromTitle(title));
    }
    if (!IsFront(*browser)) return;
    SetCaption(FormatMainCaption(title, CaptionTable.ProductName, AppVersion));
    CurrentPageTitle = title;
  });
}

void TfrmMyBrowser::WebBrowser1StatusTextChange(BrowserControl& sender, const std::string& text) {
  DiscardFailures([&] {
    if (auto* browser = BrowserIn(SheetOf(sender))) SetStatusOf(*browser, text);
  });
}

void TfrmMyBrowser::WebBrowser1CommandStateChange(BrowserControl& sender, int command, bool enabled) {
  DiscardFailures([&] {
    auto* browser = BrowserIn(SheetOf(sender));
    if (!browser) return;
    if (command == CSC_NAVIGATEFORWARD) {
      browser->FCanGoForward = enabled;
      if (IsFront(*browser)) SetForwardEnabled(enabled);
    } else if (command == CSC_NAVIGATEBACK) {
      browser->FCanGoBack = enabled;
      if (IsFront(*browser)) SetBackEnabled(enabled);
    }
  });
}

void TfrmMyBrowser::WebBrowser1DownloadComplete(BrowserControl& sender) {
  DiscardFailures([&] {
    // The styles the page loaded with are reset on the page that loaded.
    WBSetBorder(&sender, kBorderDefault);
    WBSetScrollBars(&sender, false);
    StatusBar1.queue_draw();
    // A load that gave way to a newer one finishes too; stop still acts then.
    auto* browser = BrowserIn(SheetOf(sender));
    if (!browser) return;
    SetStopOf(*browser, sender.Busy());
    // A load that ended before its page came (stopped, or a download) leaves
    // the tab named for what it still shows, not for the address it was sent to.
    if (sender.Busy()) return;
    if (std::exchange(browser->FGoesAfterItsDownload, false)) {
      CloseTabMadeForADownload(*browser);
      return;
    }
    const std::string shown = browser->FTitle.empty() ? browser->LocationURL() : browser->FTitle;
    if (TTabSheet* sheet = SheetOf(*browser); sheet && !shown.empty()) sheet->SetCaption(TabCaptionFromTitle(shown));
  });
}

void TfrmMyBrowser::WebBrowser1BeforeNavigate2(BrowserControl& sender, const void*, const std::string&, bool&) {
  DiscardFailures([&] {
    if (auto* browser = BrowserIn(SheetOf(sender))) {
      // A new load: the tab now waits for it, not for the download's end.
      browser->FGoesAfterItsDownload = false;
      SetStopOf(*browser, true);
    }
  });
}

void TfrmMyBrowser::WebBrowser1DocumentComplete(BrowserControl& sender, const void* browser, const std::string&) {
  DiscardFailures([&] {
    auto* tab_browser = BrowserIn(SheetOf(sender));
    if (tab_browser && browser == sender.Application()) {
      SetStatusOf(*tab_browser, "");
      SetStopOf(*tab_browser, false);
    }
    TWebbrowser* active = FActiveBrowser.get();
    if (active && active->Document()) {
      CurrentDocument = active->Document();
      InstallMouseOverSink(*active);
    }
  });
}

void TfrmMyBrowser::WebBrowser1AddressChange(BrowserControl& sender, const std::string& address) {
  DiscardFailures([&] {
    if (IsFront(sender)) SetAddressText(address);
    SessionChanged();
  });
}

void TfrmMyBrowser::CloseTabMadeForADownload(BrowserControl& sender) {
  auto* browser = BrowserIn(SheetOf(sender));
  if (!browser || !browser->FOpenedForPage || browser->HasShownAPage()) return;
  // Once the engine is out of the signal that told of the download.
  WeakRef<TWebbrowser> made(browser);
  Glib::signal_idle().connect_once(sigc::track_obj(
      [this, made] {
        DiscardFailures([&] {
          TWebbrowser* still = made.get();
          if (!still || still->HasShownAPage()) return;
          // The load that became the download is not over yet: its end closes the tab.
          if (still->Busy()) {
            still->FGoesAfterItsDownload = true;
            return;
          }
          if (TTabSheet* sheet = SheetOf(*still); sheet && PageTabs.IndexOf(sheet) > 0) CloseTabNow(*sheet);
        });
      },
      *this));
}

void TfrmMyBrowser::WebBrowser1NewWindow2(BrowserControl&, BrowserControl*& new_browser, bool&) {
  DiscardFailures([&] {
    CurrentDocument.reset();
    TTabSheet* sheet = OpenTab("", "");
    if (!sheet) return;
    TWebbrowser* browser = sheet->Browser();
    browser->FOpenedForPage = true;
    WeakRef<TWebbrowser> opened(browser);
    WBWaitReady(browser);
    if (!opened) return;
    new_browser = opened->Application();
  });
}

}  // namespace velnor
