#pragma once
// Printing a page: the toolkit's print dialog, never modal, over the window
// and belonging to one tab; 打印 prints the page at once with what was chosen
// there, without a second dialog.
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/base/gobject_ref.h"

namespace velnor {

// What was chosen in the last print dialog (printer, pages, paper), offered
// by the next one. Kept for the run by whoever owns the tabs.
struct PrintChoices {
  GObjectRef<GtkPrintSettings> settings;
  GObjectRef<GtkPageSetup> page_setup;
};

class PagePrinting {
 public:
  // `closed`: the user closed the dialog, whatever the answer. `failed`: a
  // print that was started did not come out, and why.
  PagePrinting(std::function<void()> closed, std::function<void(const std::string& why)> failed);
  ~PagePrinting();
  PagePrinting(const PagePrinting&) = delete;
  PagePrinting& operator=(const PagePrinting&) = delete;

  // Opens the print dialog for `operation` over `parent`, starting from
  // `choices` and keeping what the user chooses there; a dialog open
  // already is only brought forward.
  void Open(const GObjectRef<WebKitPrintOperation>& operation, GtkWindow* parent,
            std::shared_ptr<PrintChoices> choices);
  bool DialogOpen() const { return dialog_ != nullptr; }
  // The dialog while it is open; null otherwise.
  GtkWindow* Dialog() const { return dialog_ ? GTK_WINDOW(dialog_) : nullptr; }
  // Closes the dialog without printing (its tab goes, or moves on); nobody is told.
  void Close();

 private:
  static void Response(GtkDialog* dialog, int response, PagePrinting* self);
  static void PrintFailed(WebKitPrintOperation* operation, GError* error, PagePrinting* self);
  static void PrintFinished(WebKitPrintOperation* operation, PagePrinting* self);
  void Print(GtkPrintUnixDialog* dialog);
  void StopWatchingPrint();

  std::function<void()> closed_;
  std::function<void(const std::string&)> failed_;
  GtkWidget* dialog_ = nullptr;                // destroyed on close
  GObjectRef<WebKitPrintOperation> asked_;     // what the open dialog is for
  GObjectRef<WebKitPrintOperation> printing_;  // sent to the printer, until it is through
  std::shared_ptr<PrintChoices> choices_;
};

}  // namespace velnor
