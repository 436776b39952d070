#include "webbrowser/downloads.h"

#include <fcntl.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/gobject_ref.h"
#include "platform/paths.h"
#include "webbrowser/web_browser.h"
#include "webbrowser/web_context.h"

namespace velnor {
namespace {

constexpr std::size_t kMaxNameBytes = 180;

TWebBrowser* BrowserOf(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  return view ? TWebBrowser::FromView(view) : nullptr;
}

void Tell(WebKitDownload* download, const std::string& text) {
  if (TWebBrowser* browser = BrowserOf(download)) browser->ShowStatus(text);
}

std::string FileNameOf(WebKitDownload* download) {
  GCharPtr uri(g_strdup(webkit_download_get_destination(download)));
  if (!uri) return "";
  GCharPtr path(g_filename_from_uri(uri.get(), nullptr, nullptr));
  return path ? std::filesystem::path(path.get()).filename().string() : "";
}

gboolean DecideDestination(WebKitDownload* download, const char* suggested, gpointer) {
  const std::filesystem::path folder = DownloadFolder();
  const std::filesystem::path file = ReserveDownloadFile(folder, SafeDownloadName(suggested ? suggested : ""));
  if (file.empty()) {
    Tell(download, "无法下载：不能在 " + folder.string() + " 中创建文件");
    webkit_download_cancel(download);
    return TRUE;
  }
  GCharPtr uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
  // The reserved empty file is ours; the download may write over it.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void Progress(WebKitDownload* download, guint64, gpointer) {
  const int percent = static_cast<int>(webkit_download_get_estimated_progress(download) * 100.0);
  Tell(download, "正在下载 " + FileNameOf(download) + "... (" + std::to_string(percent) + "%)");
}

void Failed(WebKitDownload* download, GError* error, gpointer) {
  std::string why = error ? error->message : "";
  Tell(download, "下载失败：" + FileNameOf(download) + (why.empty() ? "" : "（" + why + "）"));
}

void Finished(WebKitDownload* download, gpointer) {
  // A connection cut short can still finish: compare with what the server announced.
  WebKitURIResponse* response = webkit_download_get_response(download);
  const guint64 expected = response ? webkit_uri_response_get_content_length(response) : 0;
  const guint64 received = webkit_download_get_received_data_length(download);
  if (expected > 0 && received != expected) {
    Tell(download, "下载不完整：" + FileNameOf(download) + "（收到 " + std::to_string(received) + " / " +
                       std::to_string(expected) + " 字节）");
    return;
  }
  GCharPtr path(g_filename_from_uri(webkit_download_get_destination(download), nullptr, nullptr));
  Tell(download, std::string("下载完成：") + (path ? path.get() : ""));
}

void Started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(DecideDestination), nullptr);
  g_signal_connect(download, "received-data", G_CALLBACK(Progress), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(Failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(Finished), nullptr);
}

}  // namespace

void WatchDownloads() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  g_signal_connect(SharedWebContext(), "download-started", G_CALLBACK(Started), nullptr);
}

std::filesystem::path DownloadFolder() {
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::filesystem::path folder = desktop && *desktop ? desktop : std::filesystem::path(g_get_home_dir()) / "Downloads";
  return folder;
}

std::string SafeDownloadName(std::string_view suggested) {
  std::string name;
  GCharPtr valid(g_utf8_make_valid(suggested.data(), static_cast<gssize>(suggested.size())));
  for (const char* p = valid.get(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') {
      name += '_';
      continue;
    }
    const char* next = g_utf8_next_char(p);
    if (name.size() + static_cast<std::size_t>(next - p) > kMaxNameBytes) break;
    name.append(p, static_cast<std::size_t>(next - p));
  }
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? "download" : name;
}

std::filesystem::path ReserveDownloadFile(const std::filesystem::path& folder, const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path base(name);
  const std::string stem = base.stem().string();
  const std::string extension = base.extension().string();
  for (int attempt = 1; attempt < 10000; ++attempt) {
    const std::string candidate =
        attempt == 1 ? name : stem + " (" + std::to_string(attempt) + ")" + extension;
    const std::filesystem::path path = folder / candidate;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace velnor
