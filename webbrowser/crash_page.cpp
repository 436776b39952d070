#include "webbrowser/crash_page.h"

#include <utility>

#include "webbrowser/error_page.h"

namespace velnor {

namespace {

const char* ExplanationOf(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "此网页占用的内存过多，因此被停止了。其他网页不受影响。";
    // The user ended a page that did not answer (结束网页): so did every page of its process.
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "显示此网页的进程已按您的要求结束。";
    case WEBKIT_WEB_PROCESS_CRASHED: break;
  }
  return "显示此网页的进程意外终止了。其他网页不受影响。";
}

}  // namespace

std::string CrashPageHtml(const std::string& address, WebKitWebProcessTerminationReason reason) {
  // The button goes back to the page's address, read from the page's text
  // (never from markup or script), in place of this page.
  return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
         "script-src 'unsafe-inline'\">"
         "<title>网页已停止运行</title><style>"
         "body{font-family:sans-serif;margin:12% auto;max-width:40em;padding:0 2em;color:#333}"
         "h1{font-size:1.5em;font-weight:normal}p.address{color:#666;word-break:break-all}"
         "button{font-size:1em;padding:.4em 1.4em}"
         "</style></head><body><main role=\"alert\"><h1>网页已停止运行</h1><p>" +
         std::string(ExplanationOf(reason)) + "</p><p class=\"address\" id=\"address\">" + EscapedPageText(address) +
         "</p><p><button id=\"reload\" onclick=\"location.replace(document.getElementById('address')"
         ".textContent)\">重新加载</button></p>"
         "</main></body></html>";
}

// Only a crash out of sight arms the automatic reload; one on screen disarms it.
void CrashRecovery::Crashed(gint64 now_us, bool on_screen) {
  crashes_.push_back(now_us);
  while (crashes_.size() > 2) crashes_.pop_front();
  reload_when_shown_ = !on_screen;
}

bool CrashRecovery::ReloadOnShow() {
  if (!std::exchange(reload_when_shown_, false)) return false;
  // The gap between the last two crashes decides. Crashes at 0 s and 50 s are 50 s apart, so there
  // is no reload; a third at 130 s pushes out the first, and 80 s allows one again.
  const bool repeated = crashes_.size() == 2 && crashes_.back() - crashes_.front() <= kRepeatWindowUs;
  return !repeated;
}

}  // namespace velnor
