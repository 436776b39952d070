/*
 * Passes the window's calls on to the page's browser, and the browser's mouse-over events to a
 * handler. Calls toward the page look up a weak browser reference each time, so after Detach()
 * they do nothing or return null. A handler gets no arguments: the event is kept in the document
 * while it runs, to be read through THTMLWindow::event().
 */
#include "webbrowser/document.h"

#include <glib.h>

#include "webbrowser/page_host.h"
#include "webbrowser/page_scripts.h"

namespace velnor {

// Names match in any ASCII case, so "HREF" gives href; a name other than these two gives nullopt,
// even if the page's element has that attribute.
std::optional<std::string> THTMLElement::getAttribute(const std::string& name) const {
  if (g_ascii_strcasecmp(name.c_str(), "href") == 0) return href;
  if (g_ascii_strcasecmp(name.c_str(), "src") == 0) return src;
  return std::nullopt;
}

void THTMLWindow::focus() {
  if (PageHost* browser = document_.Browser()) browser->FocusPage();
}

std::optional<THTMLEventObj> THTMLWindow::event() const { return document_.current_event_; }

TDocument::TDocument(PageHost& browser) : browser_(&browser) {}

PageHost* TDocument::Browser() const { return browser_.get(); }

bool TDocument::IsCurrent() const {
  PageHost* browser = browser_.get();
  // A live browser is not enough: it may already hold another document.
  return browser && browser->Document().get() == this;
}

void TDocument::SetBodyStyle(const std::string& property, const std::string& value) {
  PageHost* browser = browser_.get();
  if (!browser) return;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "property", g_variant_new_string(property.c_str()));
  g_variant_builder_add(&arguments, "{sv}", "value", g_variant_new_string(value.c_str()));
  browser->RunPageFunction(page_scripts::kSetBodyStyle, g_variant_builder_end(&arguments));
}

namespace {

class BrowserCommandTarget final : public IOleCommandTarget {
 public:
  explicit BrowserCommandTarget(PageHost& browser) : browser_(&browser) {}
  HRESULT Exec(const GUID& group, unsigned id, unsigned /*option*/) override {
    PageHost* browser = browser_.get();
    if (!browser || !(group == CGID_IWebBrowser)) return E_NOTIMPL;
    return browser->ExecBrowserCommand(id);
  }

 private:
  // Weak, so a target kept longer than its browser answers E_NOTIMPL.
  WeakRef<PageHost> browser_;
};

}  // namespace

RefPtr<IOleCommandTarget> TDocument::QueryCommandTarget() {
  PageHost* browser = browser_.get();
  if (!browser) return nullptr;
  return MakeRef<BrowserCommandTarget>(*browser);
}

void TDocument::DispatchMouseOver(THTMLElement element) {
  // This own reference keeps the handler alive if it replaces itself through SetOnMouseOver()
  // while running.
  RefPtr<IDispatch> handler = onmouseover_;
  if (!handler) return;
  // Keep this document alive while its handler runs; the handler may drop
  // the last outside reference to it.
  RefPtr<TDocument> self(this);
  current_event_ = THTMLEventObj{std::move(element)};
  handler->Invoke(DISPID_VALUE, 0, nullptr, nullptr);
  current_event_.reset();
}

}  // namespace velnor
