#pragma once
// The one engine context every browser control shares: site data and cache
// under the XDG folders, persistent cookies, the web process sandbox, and the
// settings all views use.
#include <webkit2/webkit2.h>

namespace velnor {

// Created on first use. The sandbox is decided then, before any web process
// exists (the engine refuses to change it later).
WebKitWebContext* SharedWebContext();
WebKitSettings* SharedWebSettings();

// True when the web processes run inside the sandbox.
bool WebSandboxEnabled();

// Starts trying the sandbox in the background, so that its answer is ready by
// the time the engine starts; optional, and only useful early in start-up.
void StartWebSandboxProbe();

}  // namespace velnor
