#include "system/shell_open.h"

#include <giomm/appinfo.h>
#include <giomm/applaunchcontext.h>
#include <giomm/init.h>
#include <glibmm/convert.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/guard.h"
#include "platform/process/graphics.h"
#include "platform/process/product_settings.h"
#include "platform/profile/paths.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

ShellLauncher& InstalledLauncher() {
  static ShellLauncher launcher;
  return launcher;
}

void Launch(const ShellRequest& request) {
  const ShellLauncher& launcher = InstalledLauncher();
  if (launcher)
    launcher(request);
  else
    LaunchWithDesktop(request);
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
  return out;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Replaces every `from` by `to`, scanning once from the left; replaced text is
// not looked at again.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// A path written with the other platform's separator, in ours.
std::string SlashForm(std::string_view target) {
  std::string out(target);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// The local folder or file the target names, as it will be opened: the form
// as given first, then its slash form. A folder comes back tidied.
std::optional<std::string> FindLocalItem(std::string_view target, const std::string& slashForm) {
  std::vector<std::string> candidates{std::string(target)};
  if (slashForm != target) candidates.push_back(slashForm);
  std::error_code ec;
  for (const auto& candidate : candidates) {
    if (fs::is_directory(candidate, ec)) {
      std::string folder = candidate;
      FixFolderPath(folder);
      return folder;
    }
  }
  for (const auto& candidate : candidates) {
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

ShellLauncher SetShellLauncher(ShellLauncher launcher) {
  return std::exchange(InstalledLauncher(), std::move(launcher));
}

void LaunchWithDesktop(const ShellRequest& request) {
  Gio::init();
  // The display's context lets the desktop show start-up feedback and place
  // the new window on our screen.
  auto context = Glib::wrap(DesktopLaunchContext().get(), true);
  switch (request.handler) {
    case ShellRequest::Handler::kDefault: Gio::AppInfo::launch_default_for_uri(request.uri, context); break;
    case ShellRequest::Handler::kWebBrowser: {
      const auto browser = Gio::AppInfo::get_default_for_uri_scheme("http");
      if (!browser) throw std::runtime_error("no default web browser");
      browser->launch_uri(request.uri, context);
      break;
    }
  }
}

void ShellOpen(std::string_view target) noexcept {
  DiscardFailures([target] {
    const std::string slashForm = SlashForm(target);
    const std::string lowerProbe = AsciiLower(slashForm);
    const bool webAddress = Contains(lowerProbe, "http:") || Contains(lowerProbe, "https:");
    // A leading "/" marks a local path, as a drive colon would elsewhere.
    const bool absolute = slashForm.starts_with('/');
    if (!webAddress && !Contains(slashForm, ":") && !absolute) {
      Launch({ShellRequest::Handler::kDefault, "http://" + std::string(target)});
      return;
    }
    // Only absolute paths are looked up: a relative name with a colon is not
    // taken for a file in whatever folder we happen to run in.
    if (const auto local = absolute ? FindLocalItem(target, slashForm) : std::nullopt) {
      Launch({ShellRequest::Handler::kDefault, Glib::filename_to_uri(*local)});
      return;
    }
    if (webAddress) Launch({ShellRequest::Handler::kDefault, std::string(target)});
  });
}

void FixFolderPath(std::string& path) noexcept {
  DiscardFailures([&path] {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto first = std::find_if_not(path.begin(), path.end(), blank);
    const auto last = std::find_if_not(path.rbegin(), path.rend(), blank).base();
    if (first >= last) return;
    const std::string trimmed = std::string(first, last) + "/";
    // Built aside and swapped in, so a failure leaves the path as it was.
    std::string tidied = ReplaceAll(ReplaceAll(trimmed, "///", "/"), "//", "/");
    path.swap(tidied);
  });
}

void OpenUrlInIE(std::string_view address) noexcept {
  DiscardFailures([address] {
    std::string url(address);
    if (!Contains(url, "://")) url = "http://" + url;
    Launch({ShellRequest::Handler::kWebBrowser, std::move(url)});
  });
}

void OpenDemoPage() noexcept {
  DiscardFailures([] { ShellOpen(std::string(settings::kMakerSite) + std::string(settings::kDemoPagePath)); });
}

void OpenApplicationFolder() noexcept {
  DiscardFailures([] { ShellOpen(paths::ExecutableDir().string() + "/"); });
}

}  // namespace velnor
