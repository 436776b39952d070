#pragma once
// Handing things to the desktop: web addresses, folders and files open with
// the desktop's default handler (GIO), and an address can be given to the
// user's default web browser.
//
// A target may come from a web page. It only ever reaches the desktop as one
// URI (a web address as given, or a file: URI of a local path) through GIO's
// default handlers; nothing here builds a command line or runs a shell.
//
// Every function swallows its own failures: what cannot be opened simply does
// not open, without a message.
#include <functional>
#include <string>
#include <string_view>

namespace velnor {

// One request to the desktop.
struct ShellRequest {
  enum class Handler {
    kDefault,     // the default handler for the URI's scheme or file type
    kWebBrowser,  // the default web browser (the handler of http), whatever the scheme
  };
  Handler handler = Handler::kDefault;
  std::string uri;

  bool operator==(const ShellRequest&) const = default;
};

// Carries out a request; may throw when the desktop refuses it.
using ShellLauncher = std::function<void(const ShellRequest&)>;

// Installs the launcher the functions below hand their requests to and
// returns the one it replaces. An empty launcher restores the desktop's.
// Tests install a recorder so that nothing really opens.
ShellLauncher SetShellLauncher(ShellLauncher launcher);

// The desktop's launcher: GIO's default handlers on the default display.
void LaunchWithDesktop(const ShellRequest& request);

// Opens a web address, a folder or a file with the desktop's default handler.
//   - "http:" or "https:" anywhere in it, in any case: a web address, passed on
//     exactly as given;
//   - no ":" and not an absolute path (a bare host name, a relative path):
//     opened as "http://" followed by the target;
//   - an absolute path naming an existing folder (tidied by FixFolderPath) or
//     an existing file: opened as its file: URI. A path written with "\" as
//     the separator is also looked up through its "/" form, and whichever
//     form names the item is what opens;
//   - anything else (ftp:, mailto:, a path that does not exist): nothing.
void ShellOpen(std::string_view target) noexcept;

// Tidies a folder path in place: trims leading and trailing blanks and control
// characters, ends it with one "/", then collapses runs of "///" and then of
// "//" into one "/", each scanned once left to right. A path that is empty
// after trimming is left exactly as it was.
void FixFolderPath(std::string& path) noexcept;

// Opens the address in the user's default web browser; an address without
// "://" gets "http://" in front first.
void OpenUrlInIE(std::string_view address) noexcept;

// The Help menu's demonstration page, opened with the desktop's handler for
// web addresses rather than in a tab of this browser.
void OpenDemoPage() noexcept;

// The folder that holds the program, in the desktop's file manager.
void OpenApplicationFolder() noexcept;

}  // namespace velnor
