// What the window does with the browsers' events: captions follow titles,
// the status bar follows status text and the element under the mouse, the
// back and forward buttons follow the command state, new windows become tabs.
#include "main/browser_text.h"
#include "main/main_window.h"
#include "platform/guard.h"
#include "platform/product.h"
#include "webbrowser/wb_funcs.h"

namespace velnor {

// ---------------------------------------------------------------- the sink

TEventObject::TEventObject(TfrmMyBrowser& window, Method method) : window_(&window), method_(method) {}

HRESULT TEventObject::GetTypeInfoCount(unsigned*) { return E_NOTIMPL; }
HRESULT TEventObject::GetTypeInfo(unsigned, void**) { return E_NOTIMPL; }
HRESULT TEventObject::GetIDsOfNames(const char* const*, unsigned, DISPID*) { return E_NOTIMPL; }

HRESULT TEventObject::Invoke(DISPID member, std::uint16_t, void*, void*) {
  if (member != DISPID_VALUE) return E_NOTIMPL;
  if (TfrmMyBrowser* window = window_.get(); window && method_) (window->*method_)();
  return S_OK;
}

void TfrmMyBrowser::InstallMouseOverSink(TWebBrowser& browser) {
  RefPtr<TDocument> document = browser.Document();
  if (!document) return;
  document->SetOnMouseOver(MakeRef<TEventObject>(*this, &TfrmMyBrowser::DocumentMouseOver));
}

void TfrmMyBrowser::DocumentMouseOver() {
  DiscardFailures([this] {
    RefPtr<TDocument> document = CurrentDocument;
    if (!document) return;
    const std::optional<THTMLEventObj> event = document->parentWindow().event();
    if (!event || !event->srcElement) return;
    const THTMLElement& element = *event->srcElement;
    const std::string tag = Glib::ustring(element.tagName).lowercase();
    if (tag == "a") {
      if (auto href = element.getAttribute("href")) StatusBar1.SetPanelText(*href);
    } else if (tag == "img") {
      if (auto src = element.getAttribute("src")) StatusBar1.SetPanelText("SRC : " + *src);
    }
  });
}

// ---------------------------------------------------------------- wiring

void TfrmMyBrowser::ConnectBrowser(TWebbrowser& browser, bool before_navigate) {
  browser.OnStatusTextChange.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1StatusTextChange));
  browser.OnCommandStateChange.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1CommandStateChange));
  browser.OnDownloadComplete.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1DownloadComplete));
  browser.OnTitleChange.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1TitleChange));
  if (before_navigate)
    browser.OnBeforeNavigate2.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1BeforeNavigate2));
  browser.OnNewWindow2.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1NewWindow2));
  browser.OnDocumentComplete.connect(sigc::mem_fun(*this, &TfrmMyBrowser::WebBrowser1DocumentComplete));
}

// ---------------------------------------------------------------- handlers

void TfrmMyBrowser::WebBrowser1TitleChange(TWebBrowser& sender, const std::string& title) {
  DiscardFailures([&] {
    SetCaption(FormatMainCaption(title, CaptionTable.ProductName, AppVersion));
    if (TTabSheet* selected = tabs_.At(PageControl.get_current_page()))
      selected->SetCaption(TabCaptionFromTitle(title));
    if (auto* tab_browser = dynamic_cast<TWebbrowser*>(&sender)) tab_browser->FTitle = title;
    CurrentPageTitle = title;
    SetAddressText(sender.LocationURL());
  });
}

void TfrmMyBrowser::WebBrowser1StatusTextChange(TWebBrowser&, const std::string& text) {
  DiscardFailures([&] {
    if (CurrentBrowser()) StatusBar1.SetPanelText(text);
  });
}

void TfrmMyBrowser::WebBrowser1CommandStateChange(TWebBrowser& sender, int command, bool enabled) {
  DiscardFailures([&] {
    auto* browser = dynamic_cast<TWebbrowser*>(&sender);
    if (command == CSC_NAVIGATEFORWARD) {
      if (browser) browser->FCanGoForward = enabled;
      SetForwardEnabled(enabled);
    } else if (command == CSC_NAVIGATEBACK) {
      if (browser) browser->FCanGoBack = enabled;
      SetBackEnabled(enabled);
    }
  });
}

void TfrmMyBrowser::WebBrowser1DownloadComplete(TWebBrowser&) {
  DiscardFailures([this] {
    WBSetBorder(CurrentBrowser(), kBorderDefault);
    WBSetScrollBars(CurrentBrowser(), false);
    StatusBar1.queue_draw();
    BtnStopNav.Tag = 1;
  });
}

void TfrmMyBrowser::WebBrowser1BeforeNavigate2(TWebBrowser&, const void*, const std::string&, bool&) {
  DiscardFailures([this] { BtnStopNav.Tag = 0; });
}

void TfrmMyBrowser::WebBrowser1DocumentComplete(TWebBrowser& sender, const void* browser, const std::string&) {
  DiscardFailures([&] {
    if (browser == sender.Application()) {
      StatusBar1.SetPanelText("");
      BtnStopNav.Tag = 1;
    }
    TWebbrowser* active = FActiveBrowser.get();
    if (active && active->Document()) {
      CurrentDocument = active->Document();
      InstallMouseOverSink(*active);
    }
  });
}

void TfrmMyBrowser::WebBrowser1NewWindow2(TWebBrowser&, TWebBrowser*& new_browser, bool&) {
  DiscardFailures([&] {
    CurrentDocument.reset();
    TTabSheet* sheet = OpenTab("", "");
    if (!sheet) return;
    TWebbrowser* browser = sheet->Browser();
    WeakRef<TWebbrowser> opened(browser);
    WBWaitReady(browser);
    if (!opened) return;
    new_browser = opened->Application();
  });
}

}  // namespace velnor
