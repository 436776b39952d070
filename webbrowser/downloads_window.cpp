/*
 * Shows downloads as a list of rows that refresh themselves. Add wraps a download in a Row, which
 * keeps a reference to it, listens to its signals and calls Update as they arrive; Update reads
 * the figures back from WebKit and derives the speed from its own samples. The state text doubles
 * as the row's status: empty while running, then filled by the failed or finished handler, and
 * compared word for word to enable the buttons. Closing the window leaves the rows and their
 * handlers in place.
 */
#include "webbrowser/downloads_window.h"

#include <gio/gio.h>

#include <cstdio>
#include <filesystem>

#include "platform/base/guard.h"
#include "platform/process/graphics.h"
#include "webbrowser/downloads.h"

namespace velnor {

namespace {

std::string OneDecimal(double value, const char* unit) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, unit);
  return text;
}

// The file a download writes, as a local path; "" before it is known.
std::string PathOf(WebKitDownload* download) {
  const char* destination = webkit_download_get_destination(download);
  GCharPtr path(destination ? g_filename_from_uri(destination, nullptr, nullptr) : nullptr);
  return path ? path.get() : "";
}

void OpenWithDesktop(const std::string& path) {
  if (path.empty()) return;
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (uri) g_app_info_launch_default_for_uri_async(uri.get(), DesktopLaunchContext().get(), nullptr, nullptr, nullptr);
}

}  // namespace

std::string FormatBytes(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " 字节";
  // The division is done in double to keep the fraction: 1536 bytes give 1.5 KB, while 1023 is
  // still shown as plain bytes.
  if (bytes < 1024 * 1024) return OneDecimal(static_cast<double>(bytes) / 1024, "KB");
  if (bytes < std::uint64_t{1024} * 1024 * 1024) return OneDecimal(static_cast<double>(bytes) / (1024 * 1024), "MB");
  return OneDecimal(static_cast<double>(bytes) / (1024.0 * 1024 * 1024), "GB");
}

std::string DownloadSizeLine(std::uint64_t received, std::uint64_t total, std::uint64_t bytes_per_second) {
  std::string line = FormatBytes(received);
  if (total > 0) line += " / " + FormatBytes(total);
  if (bytes_per_second > 0) line += "，每秒 " + FormatBytes(bytes_per_second);
  return line;
}

DownloadsWindow::DownloadsWindow() {
  set_title("下载");
  set_default_size(520, 360);
  set_border_width(8);
  list_.set_border_width(4);
  list_.pack_start(empty_, Gtk::PACK_SHRINK);
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.add(list_);
  add(scroller_);
  show_all_children();
  // Closing only hides it: the list stays for the run.
  signal_delete_event().connect([this](GdkEventAny*) {
    hide();
    // Returning true stops the default handling of the close, so the window can be presented again
    // later.
    return true;
  });
}

void DownloadsWindow::Add(WebKitDownload* download) {
  empty_.hide();
  // Rows are held by pointer because the signal handlers keep the Row's address, which must stay
  // the same when the vector grows.
  Row& row = *rows_.emplace_back(std::make_unique<Row>(download));
  list_.pack_start(row.box, Gtk::PACK_SHRINK);
  // Only the new row is shown; showing all children of the window again would bring back the label
  // hidden above.
  row.box.show_all();
  row.Update();
  present();
}

void DownloadsWindow::ShowOver(Gtk::Window* parent) {
  if (parent) set_transient_for(*parent);
  present();
}

DownloadsWindow::Row::Row(WebKitDownload* download_in)
    : download(GObjectRef<WebKitDownload>::Adopt(WEBKIT_DOWNLOAD(g_object_ref(download_in)))) {
  name.set_xalign(0.0f);
  name.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  size.set_xalign(0.0f);
  // pack_end fills from the far edge, so the buttons read cancel, open, show in folder from the
  // start.
  buttons.pack_end(show_in_folder, Gtk::PACK_SHRINK);
  buttons.pack_end(open, Gtk::PACK_SHRINK);
  buttons.pack_end(cancel, Gtk::PACK_SHRINK);
  box.pack_start(name, Gtk::PACK_SHRINK);
  box.pack_start(progress, Gtk::PACK_SHRINK);
  box.pack_start(size, Gtk::PACK_SHRINK);
  box.pack_start(buttons, Gtk::PACK_SHRINK);
  cancel.signal_clicked().connect([this] { webkit_download_cancel(download.get()); });
  open.signal_clicked().connect([this] { OpenWithDesktop(PathOf(download.get())); });
  show_in_folder.signal_clicked().connect([this] {
    const std::string path = PathOf(download.get());
    if (!path.empty()) OpenWithDesktop(std::filesystem::path(path).parent_path().string());
  });
  g_signal_connect(download.get(), "received-data",
                   G_CALLBACK(+[](WebKitDownload*, guint64, Row* row) { DiscardFailures([&] { row->Update(); }); }),
                   this);
  // Lets the real file name replace the "preparing" text before any data has arrived.
  g_signal_connect(download.get(), "created-destination",
                   G_CALLBACK(+[](WebKitDownload*, char*, Row* row) { DiscardFailures([&] { row->Update(); }); }),
                   this);
  g_signal_connect(download.get(), "failed", G_CALLBACK(+[](WebKitDownload* failed, GError* error, Row* row) {
                     row->state = DownloadFailureText(failed, error);
                     DiscardFailures([&] { row->Update(); });
                   }),
                   this);
  // "finished" also follows a failure or a cancel, which set the state already.
  g_signal_connect(download.get(), "finished", G_CALLBACK(+[](WebKitDownload*, Row* row) {
                     if (row->state.empty()) row->state = "已完成";
                     DiscardFailures([&] { row->Update(); });
                   }),
                   this);
}

// The download may outlive the row; a handler left connected would then be called with a dangling
// Row pointer.
DownloadsWindow::Row::~Row() { g_signal_handlers_disconnect_by_data(download.get(), this); }

void DownloadsWindow::Row::Update() {
  WebKitDownload* d = download.get();
  const std::string path = PathOf(d);
  name.set_text(path.empty() ? "正在准备下载..." : std::filesystem::path(path).filename().string());
  const std::uint64_t received = webkit_download_get_received_data_length(d);
  WebKitURIResponse* response = webkit_download_get_response(d);
  const std::uint64_t total = response ? webkit_uri_response_get_content_length(response) : 0;
  const gint64 now = g_get_monotonic_time();
  // Zero means no sample yet: the first call only sets the starting point, and the speed stays 0
  // until a later one.
  if (sample_time_us == 0) {
    sample_time_us = now;
    sample_bytes = received;
  } else if (now - sample_time_us >= G_USEC_PER_SEC) {
    // Divides by the time really elapsed, since signals come at uneven intervals: 3,000,000 bytes
    // in 1,500,000 µs give 2,000,000 per second. Calls less than a second after the sample keep
    // the previous speed.
    bytes_per_second = (received - sample_bytes) * G_USEC_PER_SEC / static_cast<std::uint64_t>(now - sample_time_us);
    sample_time_us = now;
    sample_bytes = received;
  }
  progress.set_fraction(webkit_download_get_estimated_progress(d));
  // A speed of 0 makes DownloadSizeLine leave that part out once the download has ended.
  size.set_text(DownloadSizeLine(received, total, state.empty() ? bytes_per_second : 0) +
                (state.empty() ? "" : "　" + state));
  cancel.set_sensitive(state.empty());
  // Has to match the text set by the finished handler exactly, or the button stays disabled.
  open.set_sensitive(state == "已完成");
  show_in_folder.set_sensitive(!path.empty() && state != "已取消");
}

}  // namespace velnor
