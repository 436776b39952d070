#pragma once
// What the browser's document and its downloads need of the browser showing
// the page: its view and address (as its windows do), its document, the page
// functions and commands, its status text and the download allowance. The
// control is one; the parts it owns depend on this much of it only.
#include <glib.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/base/lifetime.h"
#include "platform/base/ref_counted.h"
#include "webbrowser/dispatch.h"
#include "webbrowser/windows/window_owner.h"

namespace velnor {

class TDocument;

class PageHost : public WindowOwner {
 public:
  // The browser showing `view`, or null.
  static PageHost* FromView(WebKitWebView* view) {
    return static_cast<PageHost*>(g_object_get_data(G_OBJECT(view), kKey));
  }

  virtual const LifetimeToken& Lifetime() const = 0;
  // The current page's document; null while nothing has been loaded.
  virtual RefPtr<TDocument> Document() const = 0;
  // Moves the keyboard focus into the page.
  virtual void FocusPage() = 0;
  // Runs a function in the top frame, in the browser's own script world
  // (see BrowserControl::RunPageFunction).
  virtual void RunPageFunction(const char* body, GVariant* arguments) = 0;
  // The command group behind the document (find, source, options).
  virtual HRESULT ExecBrowserCommand(unsigned id) = 0;
  // Shows a text of the browser's own (download progress) as its status text.
  virtual void ShowStatus(const std::string& text) = 0;
  // Whether a download the page starts now may go ahead; counts it when it may.
  virtual bool TakeDownloadAllowance() = 0;
  // A download the page started goes ahead.
  virtual void DownloadStarted(WebKitDownload* download) = 0;

 protected:
  PageHost() = default;
  ~PageHost() = default;
  // `host` shows `view` from now on (null: nobody does).
  static void Shows(WebKitWebView* view, PageHost* host) { g_object_set_data(G_OBJECT(view), kKey, host); }

 private:
  static constexpr const char* kKey = "velnor-browser";
};

}  // namespace velnor
