/*
 * Runs one print dialog at a time and passes its answer to a WebKit print operation. Open stores
 * the operation and the shared choices and returns at once; Response later prints if told to,
 * closes the dialog and calls the closed callback. asked_ holds the operation while the dialog is
 * up, and printing_ holds it from Print until the finished signal, so a print outlives its dialog.
 * The signal handlers carry a bare this pointer, so they are disconnected before the object goes.
 */
#include "webbrowser/windows/page_printing.h"

#include <utility>

namespace velnor {

namespace {

void LabelButton(GtkDialog* dialog, int response, const char* label) {
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response))
    gtk_button_set_label(GTK_BUTTON(button), label);
}

}  // namespace

PagePrinting::PagePrinting(std::function<void()> closed, std::function<void(const std::string&)> failed)
    : closed_(std::move(closed)), failed_(std::move(failed)) {}

PagePrinting::~PagePrinting() {
  // No closed callback comes from here, and a print under way is not cancelled: its outcome is
  // just no longer heard.
  Close();
  StopWatchingPrint();
}

void PagePrinting::Open(const GObjectRef<WebKitPrintOperation>& operation, GtkWindow* parent,
                        std::shared_ptr<PrintChoices> choices) {
  // A second call drops its operation and choices; the open dialog still prints the one it was
  // opened for.
  if (dialog_) {
    gtk_window_present(GTK_WINDOW(dialog_));
    return;
  }
  asked_ = operation;
  choices_ = std::move(choices);
  dialog_ = gtk_print_unix_dialog_new("打印", parent);
  auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog_);
  // Not modal: the window, its other tabs and its close button stay the
  // user's while the dialog is open.
  gtk_window_set_modal(GTK_WINDOW(dialog_), FALSE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog_), TRUE);
  gtk_print_unix_dialog_set_embed_page_setup(print_dialog, TRUE);
  gtk_print_unix_dialog_set_manual_capabilities(
      print_dialog, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                                                      GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                                                      GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_NUMBER_UP |
                                                      GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT));
  if (choices_ && choices_->settings) gtk_print_unix_dialog_set_settings(print_dialog, choices_->settings.get());
  if (choices_ && choices_->page_setup) gtk_print_unix_dialog_set_page_setup(print_dialog, choices_->page_setup.get());
  LabelButton(GTK_DIALOG(dialog_), GTK_RESPONSE_OK, "打印");
  LabelButton(GTK_DIALOG(dialog_), GTK_RESPONSE_CANCEL, "取消");
  LabelButton(GTK_DIALOG(dialog_), GTK_RESPONSE_APPLY, "预览");
  g_signal_connect(dialog_, "response", G_CALLBACK(Response), this);
  gtk_window_present(GTK_WINDOW(dialog_));
}

void PagePrinting::Close() {
  // Cleared before the widget goes, so a repeated call finds nothing left to destroy.
  GtkWidget* dialog = std::exchange(dialog_, nullptr);
  asked_.reset();
  if (!dialog) return;
  g_signal_handlers_disconnect_by_data(dialog, this);
  gtk_widget_destroy(dialog);
}

void PagePrinting::Response(GtkDialog* dialog, int response, PagePrinting* self) {
  // A preview is not offered; any other answer closes the dialog.
  if (response == GTK_RESPONSE_APPLY) return;
  // Printing comes before Close, which resets asked_ and destroys the dialog that Print reads
  // from.
  if (response == GTK_RESPONSE_OK) self->Print(GTK_PRINT_UNIX_DIALOG(dialog));
  self->Close();
  // Told last, so the callback already finds DialogOpen false and may open a new dialog.
  if (self->closed_) self->closed_();
}

void PagePrinting::Print(GtkPrintUnixDialog* dialog) {
  if (!asked_) return;
  // GTK hands these settings over, so they are adopted; the page setup stays the dialog's, so it
  // needs a reference of its own.
  auto settings = GObjectRef<GtkPrintSettings>::Adopt(gtk_print_unix_dialog_get_settings(dialog));
  if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog))
    gtk_print_settings_set_printer(settings.get(), gtk_printer_get_name(printer));
  auto page_setup = GObjectRef<GtkPageSetup>::Share(gtk_print_unix_dialog_get_page_setup(dialog));
  // Written through the shared pointer for the next dialog; a cancelled dialog never gets here and
  // leaves the earlier choices.
  if (choices_) *choices_ = PrintChoices{settings, page_setup};
  WebKitPrintOperation* operation = asked_.get();
  webkit_print_operation_set_print_settings(operation, settings.get());
  if (page_setup) webkit_print_operation_set_page_setup(operation, page_setup.get());
  // An earlier print still being watched loses its handlers before printing_ is replaced.
  StopWatchingPrint();
  printing_ = asked_;
  g_signal_connect(operation, "failed", G_CALLBACK(PrintFailed), this);
  g_signal_connect(operation, "finished", G_CALLBACK(PrintFinished), this);
  // With the settings given, the engine prints without a dialog of its own.
  webkit_print_operation_print(operation);
}

void PagePrinting::PrintFailed(WebKitPrintOperation*, GError* error, PagePrinting* self) {
  // WebKit emits "finished" after "failed" as well, so printing_ is released only there.
  if (self->failed_) self->failed_(error && error->message ? error->message : "");
}

void PagePrinting::PrintFinished(WebKitPrintOperation* operation, PagePrinting* self) {
  if (operation != self->printing_.get()) return;
  // Let go of it once the engine is done telling.
  g_idle_add(
      [](gpointer held) -> gboolean {
        g_object_unref(held);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(operation));
  self->StopWatchingPrint();
}

void PagePrinting::StopWatchingPrint() {
  auto printing = std::exchange(printing_, {});
  if (printing) g_signal_handlers_disconnect_by_data(printing.get(), this);
}

}  // namespace velnor
