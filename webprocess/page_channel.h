#pragma once
// How the browser and its extension in every web process talk: the engine's
// user messages, which carry plain values (GVariant). Script values would
// make the engine start a script engine of its own in the browser, and in the
// web process that sent them, for each burst of messages, and end it again
// 10 s later.
//
// The extension runs the browser's page scripts in a script world of its own,
// so the page's scripts can neither see them nor send its messages.

namespace velnor::page_channel {

// The script world of the browser's page scripts and page functions.
inline constexpr const char* kWorld = "velnor";

// Extension to browser, parameters a{sv}: what the page observer reports
// ("kind", "top" and, by kind, "tag", "href", "src", "link", "title", "url").
// Strings and booleans only; a value the page did not have is left out.
inline constexpr const char* kPageReport = "velnor-page-report";

// Browser to extension, parameters (sa{sv}): a function body run in the top
// frame's script world, with the dictionary's entries as its named
// arguments (strings, numbers and booleans). The reply, kFunctionResult, has
// parameters (mv): the value the function returned when it is a string (s),
// a number (d) or a boolean (b); nothing for any other value or when the
// function failed.
inline constexpr const char* kRunFunction = "velnor-run-function";
inline constexpr const char* kFunctionResult = "velnor-function-result";

// The extension's file, in the directory the browser gives the engine.
inline constexpr const char* kExtensionFile = "libvelnor_page.so";

}  // namespace velnor::page_channel
