#pragma once
// The page document as the window sees it: the body's inline styles, focus,
// the element under the mouse, the mouse-over handler, and the browser
// commands (find, source, options).
//
// A document object stands for one loaded page. When the browser commits the
// next page it makes a new one; the old object stays valid to hold but acts
// on nothing. Every script it runs goes to an isolated script world with its
// values passed as arguments, never pasted into script text.
#include <optional>
#include <string>

#include "platform/base/lifetime.h"
#include "platform/base/ref_counted.h"
#include "webbrowser/dispatch.h"

namespace velnor {

class PageHost;

// What the document knows about the element an event came from.
struct THTMLElement {
  std::string tagName;              // as the page has it, e.g. "A", "IMG"
  std::optional<std::string> href;  // getAttribute("href"); nullopt when missing
  std::optional<std::string> src;   // getAttribute("src")

  // getAttribute for the attributes the document reports.
  std::optional<std::string> getAttribute(const std::string& name) const;
};

struct THTMLEventObj {
  std::optional<THTMLElement> srcElement;
};

class TDocument;

// The document's window: focus and the event being handled.
class THTMLWindow {
 public:
  explicit THTMLWindow(TDocument& document) : document_(document) {}
  void focus();
  // The event being dispatched to the document's handlers, or nullopt.
  std::optional<THTMLEventObj> event() const;

 private:
  TDocument& document_;
};

// Ids of the browser command group (find dialog, source view, options).
inline constexpr unsigned kBrowserCommandFind = 1;
inline constexpr unsigned kBrowserCommandViewSource = 2;
inline constexpr unsigned kBrowserCommandOptions = 3;

struct GUID {
  std::uint32_t data1;
  std::uint16_t data2, data3;
  std::uint8_t data4[8];
  friend bool operator==(const GUID&, const GUID&) = default;
};
// {ED016940-BD5B-11CF-BA4E-00C04FD70816}
inline constexpr GUID CGID_IWebBrowser{0xED016940, 0xBD5B, 0x11CF, {0xBA, 0x4E, 0x00, 0xC0, 0x4F, 0xD7, 0x08, 0x16}};

// The document's command target.
class IOleCommandTarget : public RefCounted {
 public:
  // Runs command `id` of `group`; the options and the empty in/out arguments
  // of the classic call are implied. Returns S_OK or an error status.
  virtual HRESULT Exec(const GUID& group, unsigned id, unsigned option) = 0;
};

class TDocument : public RefCounted {
 public:
  explicit TDocument(PageHost& browser);

  // The browser this document belongs to, while it is that browser's current
  // document; null afterwards.
  PageHost* Browser() const;
  bool IsCurrent() const;

  // Inline style of the body (when the page has a body), e.g.
  // SetBodyStyle("borderStyle", "none").
  void SetBodyStyle(const std::string& property, const std::string& value);

  THTMLWindow parentWindow() { return THTMLWindow(*this); }

  // The mouse-over handler. The document holds a reference; setting another
  // releases the one before.
  void SetOnMouseOver(RefPtr<IDispatch> handler) { onmouseover_ = std::move(handler); }
  RefPtr<IDispatch> OnMouseOver() const { return onmouseover_; }

  // The command target, or null when the document has none.
  RefPtr<IOleCommandTarget> QueryCommandTarget();

  // Called by the browser: the mouse moved onto `element` in this document.
  void DispatchMouseOver(THTMLElement element);

  // Called by the browser when this stops being its current document.
  void Detach() { browser_.reset(); }

 private:
  friend class THTMLWindow;
  WeakRef<PageHost> browser_;
  RefPtr<IDispatch> onmouseover_;
  std::optional<THTMLEventObj> current_event_;
};

}  // namespace velnor
