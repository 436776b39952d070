/*
 * Fetches the bytes of the browser's main resource, decodes them and puts the text into a
 * read-only view. Open clears the buffer and starts an asynchronous read, DataReady takes the
 * result, and Show fills the buffer. A missing resource or a failed read also ends in Show, with
 * empty text, so loaded_ means that the attempt is over, not that it succeeded. pending_ holds the
 * cancellable of the running read.
 */
#include "webbrowser/windows/source_window.h"

#include <libsoup/soup.h>

#include "webbrowser/windows/page_source.h"
#include "webbrowser/windows/window_keys.h"
#include "webbrowser/windows/window_owner.h"

namespace velnor {
namespace {

// Gives "gbk" for "text/html; charset=gbk". An empty result, for a missing response, header or
// parameter, leaves the choice to DecodePageSource.
std::string DeclaredCharset(WebKitWebResource* resource) {
  WebKitURIResponse* response = webkit_web_resource_get_response(resource);
  if (!response) return "";
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (!headers) return "";
  GHashTable* params = nullptr;
  if (!soup_message_headers_get_content_type(headers, &params) || !params) return "";
  const auto* charset = static_cast<const char*>(g_hash_table_lookup(params, "charset"));
  // Copied before the table is destroyed, since the table owns the string.
  std::string result = charset ? charset : "";
  g_hash_table_destroy(params);
  return result;
}

}  // namespace

SourceWindow::SourceWindow(WindowOwner& browser) : browser_(browser) {
  set_default_size(860, 620);
  if (Gtk::Window* top = browser.TopWindow()) set_transient_for(*top);
  GtkSourceLanguage* html = gtk_source_language_manager_get_language(gtk_source_language_manager_get_default(), "html");
  buffer_ = GObjectRef<GtkSourceBuffer>::Adopt(gtk_source_buffer_new_with_language(html));
  GtkWidget* view = gtk_source_view_new_with_buffer(buffer_.get());
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(view), TRUE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  gtk_source_view_set_show_line_numbers(GTK_SOURCE_VIEW(view), TRUE);
  scroller_.add(*Gtk::manage(Glib::wrap(view)));
  add(scroller_);
  show_all_children();
  CloseOnKeys(*this, true);
}

SourceWindow::~SourceWindow() {
  if (pending_) g_cancellable_cancel(pending_.get());
}

void SourceWindow::Open() {
  const std::string url = browser_.LocationURL();
  set_title(url + " - 源文件");
  loaded_ = false;
  gtk_text_buffer_set_text(GTK_TEXT_BUFFER(buffer_.get()), "", 0);
  show();
  present();
  // The earlier read is cancelled first, so its late result cannot overwrite the page asked for
  // now.
  if (pending_) g_cancellable_cancel(pending_.get());
  pending_.reset();
  // HasView is asked first because View would make an engine view just to find it empty.
  WebKitWebResource* resource = browser_.HasView() ? webkit_web_view_get_main_resource(browser_.View()) : nullptr;
  if (!resource) {
    Show("");
    return;
  }
  pending_ = GObjectRef<GCancellable>::Adopt(g_cancellable_new());
  webkit_web_resource_get_data(resource, pending_.get(), &SourceWindow::DataReady, this);
}

void SourceWindow::DataReady(GObject* object, GAsyncResult* result, gpointer self) {
  gsize size = 0;
  GErrorOut error;
  auto* resource = WEBKIT_WEB_RESOURCE(object);
  // The read is finished through the callback's own source object, which works even when the
  // window is gone.
  GCharPtr data(reinterpret_cast<char*>(webkit_web_resource_get_data_finish(resource, result, &size, error.out())));
  // A cancelled read belongs to a window that may be gone: touch nothing.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* window = static_cast<SourceWindow*>(self);
  window->pending_.reset();
  if (error || !data) {
    window->Show("");
    return;
  }
  // The size is passed along because the bytes may hold NULs, as UTF-16 text does.
  window->Show(DecodePageSource(std::string_view(data.get(), size), DeclaredCharset(resource)));
}

void SourceWindow::Show(std::string text) {
  gtk_text_buffer_set_text(GTK_TEXT_BUFFER(buffer_.get()), text.data(), static_cast<gint>(text.size()));
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(GTK_TEXT_BUFFER(buffer_.get()), &start);
  // Filling the buffer leaves the cursor at the end of the text.
  gtk_text_buffer_place_cursor(GTK_TEXT_BUFFER(buffer_.get()), &start);
  loaded_ = true;
}

std::string SourceWindow::Text() const {
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(buffer_.get()), &start, &end);
  GCharPtr text(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(buffer_.get()), &start, &end, FALSE));
  return text ? text.get() : "";
}

}  // namespace velnor
