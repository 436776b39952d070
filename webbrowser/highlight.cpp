/*
 * Runs the page's highlight function with the text passed as an argument, never built into script
 * source, and hands its count to the caller. A result that is not a number is reported as -1.
 */
#include "webbrowser/highlight.h"

#include "platform/base/guard.h"
#include "webbrowser/browser_control.h"
#include "webbrowser/page_scripts.h"

namespace velnor {

void WBSearchAndHighlight(BrowserControl* browser, const std::string& text, std::function<void(int marks)> done) {
  bool started = false;
  DiscardFailures([&] {
    if (!browser || browser->Busy() || !browser->Document()) return;
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&arguments, "{sv}", "text", g_variant_new_string(text.c_str()));
    browser->RunPageFunction(page_scripts::kHighlight, g_variant_builder_end(&arguments), [done](GVariant* result) {
      if (!done) return;
      done(result && g_variant_is_of_type(result, G_VARIANT_TYPE_DOUBLE)
               ? static_cast<int>(g_variant_get_double(result))
               : -1);
    });
    started = true;
  });
  // Answers for a pass that returned early, such as on a busy browser; once started is set, the
  // callback above reports instead.
  if (!started && done) done(-1);
}

}  // namespace velnor
