/*
 * Follows each WebKit download from its start to a single reported outcome. Started hooks the
 * handlers onto the download and asks the page host for permission; DecideDestination reserves an
 * empty file and points the download at it, Progress reports the percentage, and Failed or
 * Finished tells how it ended. The state they share is a mark on the download object, set by
 * TellOutcome: after it Progress falls silent and a second outcome is dropped. Code that cancels a
 * download therefore has to tell its own reason first.
 */
#include "webbrowser/downloads.h"

#include <fcntl.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/base/file_errors.h"
#include "platform/base/gobject_ref.h"
#include "platform/base/guard.h"
#include "platform/base/safe_file_name.h"
#include "platform/profile/paths.h"
#include "webbrowser/network_message.h"
#include "webbrowser/page_host.h"

namespace velnor {
namespace {

PageHost* BrowserOf(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  return view ? PageHost::FromView(view) : nullptr;
}

// Whether a download's outcome has been told, so that a later signal does
// not contradict it ("finished" follows "failed"; our own cancel is explained).
constexpr const char* kToldKey = "velnor-download-told";

bool Told(WebKitDownload* download) { return g_object_get_data(G_OBJECT(download), kToldKey) != nullptr; }

void Tell(WebKitDownload* download, const std::string& text) {
  if (PageHost* browser = BrowserOf(download)) browser->ShowStatus(text);
}

// Tells the outcome once; anything after it is not said.
void TellOutcome(WebKitDownload* download, const std::string& text) {
  if (Told(download)) return;
  // Marked even when no browser is left to show the text, so the outcome counts as told either
  // way.
  g_object_set_data(G_OBJECT(download), kToldKey, GINT_TO_POINTER(1));
  Tell(download, text);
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
    // errno still comes from ReserveDownloadFile; it is saved first because building the message
    // may change it.
    const int error = errno;
    TellOutcome(download,
                "无法下载：不能在 " + folder.string() + " 中创建文件（" + platform::WriteFailureReason(error) + "）");
    // The cancel brings a "failed" signal with the cancelled-by-user code; the mark set above
    // keeps Failed from replacing the reason with a plain cancellation.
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
  if (Told(download)) return;
  const int percent = static_cast<int>(webkit_download_get_estimated_progress(download) * 100.0);
  Tell(download, "正在下载 " + FileNameOf(download) + "... (" + std::to_string(percent) + "%)");
}

// Too little room left beside `file` for a download to go on.
bool DiskFullAt(const std::filesystem::path& file) {
  struct statvfs room {};
  // An unknown path or a failed statvfs counts as not full, so the caller falls back to the error
  // it was given.
  if (file.empty() || ::statvfs(file.parent_path().c_str(), &room) != 0) return false;
  constexpr std::uint64_t kNearlyNothing = 64 * 1024;
  // f_bavail counts blocks open to ordinary users, each f_frsize bytes long. With 4096-byte
  // blocks, 15 free make 61440, under 65536, so full; 16 make exactly 65536 and are not.
  return std::uint64_t{room.f_bavail} * room.f_frsize < kNearlyNothing;
}

void Failed(WebKitDownload* download, GError* error, gpointer) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    TellOutcome(download, "下载已取消：" + FileNameOf(download));
    return;
  }
  TellOutcome(download, "下载" + DownloadFailureText(download, error) + "：" + FileNameOf(download));
}

// The length the server announced, when the bytes received can be compared
// with it: a transfer in a content encoding is counted after decoding.
guint64 ComparableLength(WebKitURIResponse* response) {
  if (!response) return 0;
  if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
    const char* encoding = soup_message_headers_get_one(headers, "Content-Encoding");
    // With gzip, 300 announced bytes may unpack to 1000 received ones and look like a mismatch, so
    // 0 tells Finished not to compare.
    if (encoding && g_ascii_strcasecmp(encoding, "identity") != 0) return 0;
  }
  return webkit_uri_response_get_content_length(response);
}

// "finished" also follows a failure or a cancel, which has been told already.
void Finished(WebKitDownload* download, gpointer) {
  if (Told(download)) return;
  // A connection cut short can still finish: compare with what the server announced.
  const guint64 expected = ComparableLength(webkit_download_get_response(download));
  const guint64 received = webkit_download_get_received_data_length(download);
  // Longer counts as well as shorter: 600 received of 1000 announced is told as incomplete. An
  // unknown length is 0 and skips the check.
  if (expected > 0 && received != expected) {
    TellOutcome(download, "下载不完整：" + FileNameOf(download) + "（收到 " + std::to_string(received) + " / " +
                              std::to_string(expected) + " 字节）");
    return;
  }
  const char* destination = webkit_download_get_destination(download);
  GCharPtr path(destination ? g_filename_from_uri(destination, nullptr, nullptr) : nullptr);
  TellOutcome(download, std::string("下载完成：") + (path ? path.get() : ""));
}

void Started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(DecideDestination), nullptr);
  g_signal_connect(download, "received-data", G_CALLBACK(Progress), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(Failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(Finished), nullptr);
  // One download per user gesture: a page cannot start them in a loop.
  PageHost* browser = BrowserOf(download);
  if (browser && !browser->TakeDownloadAllowance()) {
    TellOutcome(download, "已阻止此网页下载另一个文件：请先点击网页");
    webkit_download_cancel(download);
    return;
  }
  if (browser) browser->DownloadStarted(download);
}

}  // namespace

void WatchDownloads(WebKitWebContext* context) {
  // No user data is passed: the handlers find their browser through the download's own view, so
  // one connection serves the whole context.
  g_signal_connect(context, "download-started", G_CALLBACK(Started), nullptr);
}

std::filesystem::path DownloadFolder() {
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::filesystem::path folder = desktop && *desktop ? desktop : std::filesystem::path(g_get_home_dir()) / "Downloads";
  return folder;
}

std::string DownloadFailureText(WebKitDownload* download, const GError* error) {
  // DownloadsWindow compares its row state with this exact text, so the two have to change
  // together.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return "已取消";
  const char* destination = webkit_download_get_destination(download);
  GCharPtr path(destination ? g_filename_from_uri(destination, nullptr, nullptr) : nullptr);
  const std::filesystem::path file = path ? std::filesystem::path(path.get()) : std::filesystem::path();
  // Checked before the remaining error codes, so a full disk is named even when the engine reports
  // a destination or network error.
  if (DiskFullAt(file)) return "失败：" + platform::WriteFailureReason(ENOSPC);
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) return "失败：无法写入文件";
  // The network's own words name what went wrong there.
  const std::string words = error ? LocalizedNetworkMessage(error->message) : "";
  return std::string("失败：网络错误") + (words.empty() ? "" : "（" + words + "）");
}

std::string SafeDownloadName(std::string_view suggested) { return platform::MakeSafeFileName(suggested, "download"); }

std::filesystem::path ReserveDownloadFile(const std::filesystem::path& folder, const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path base(name);
  // Only the last extension is split off, and the number goes before it: a.tar.gz becomes a.tar
  // (2).gz.
  const std::string stem = base.stem().string();
  const std::string extension = base.extension().string();
  for (int attempt = 1; attempt < 10000; ++attempt) {
    std::string candidate = name;
    if (attempt > 1) {
      candidate = stem;
      candidate += " (" + std::to_string(attempt) + ")";
      candidate += extension;
    }
    std::filesystem::path path = folder / candidate;
    // O_EXCL makes the check and the creation one step, so two downloads cannot claim the same
    // name; an existing link at the path counts as taken too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another number; a denied permission, say, would meet the next
    // candidate as well.
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace velnor
