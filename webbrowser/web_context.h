#pragma once
// The one engine context every browser control shares: site data and cache
// under the XDG folders, persistent cookies, the web process sandbox, and the
// settings all views use.
#include <webkit2/webkit2.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/gobject_ref.h"

namespace velnor {

// Created on first use. The sandbox is decided then, before any web process
// exists (the engine refuses to change it later).
WebKitWebContext* SharedWebContext();
WebKitSettings* SharedWebSettings();
// A new page view (floating) with the shared settings: in the web process of
// `related` when given, else on the shared context.
GObject* NewPageView(WebKitWebView* related = nullptr);

// The memory a web process tries to stay under, in MiB (1024 unless set),
// and how often it looks (every 30 s unless set); a process holding
// WebProcessMemoryEndFactor() times it is ended. False (and nothing changes)
// once the context is made.
bool SetWebProcessMemoryLimit(unsigned limit_mib, double check_seconds);
double WebProcessMemoryEndFactor();

// True when the web processes run inside the sandbox.
bool WebSandboxEnabled();
// What the user is told where web pages run without the sandbox (in the
// status bar and the About box); empty when they run inside it.
std::string WebSandboxNotice();

// Starts the first web process now, while the window is being built: a view
// that nobody shows loads `first_page` (an http, https or file address, as
// the engine is to load it), else a blank page. The tab that opens that same
// page takes the view over (AdoptFirstView); otherwise the first browser
// control to make its view takes the process over (TakeFirstWebProcess),
// and that page is never loaded there. Returns the view (borrowed), or null
// when the first web process was started already.
WebKitWebView* StartFirstWebProcess(const std::string& first_page = "");
// The first view, loading `uri`, for a tab to show; once, and only while
// nothing of that load has reached the browser yet, so that the tab sees all
// of it (empty otherwise). The caller must not load `uri` again.
GObjectRef<WebKitWebView> AdoptFirstView(const std::string& uri);
// The view that started the first web process, once; empty afterwards or
// when none was started. A view made related to it runs in that process.
GObjectRef<WebKitWebView> TakeFirstWebProcess();

// What the user answered a site's request for a permission (see
// PermissionKindOf) this run; empty when not asked yet.
std::optional<bool> RememberedPermission(const std::string& site, const std::string& kind);
void RememberPermission(const std::string& site, const std::string& kind, bool allowed);

// Starts trying the sandbox in the background, so that its answer is ready by
// the time the engine starts; optional, and only useful early in start-up.
void StartWebSandboxProbe();

}  // namespace velnor
