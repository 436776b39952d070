// The browser's extension in every web process: runs the page observer and
// the browser's page functions in a script world of the browser's own, and
// speaks to the browser through the engine's user messages (see
// page_channel.h).
#include <webkit2/webkit-web-extension.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/gobject_ref.h"
#include "webprocess/page_channel.h"

namespace {

using velnor::GCharPtr;
using velnor::GObjectRef;
using velnor::GVariantPtr;

struct Extension {
  WebKitWebExtension* extension = nullptr;
  WebKitScriptWorld* world = nullptr;  // lives as long as the process
};

Extension& This() {
  static Extension state;
  return state;
}

// Given `send` (a function of the browser's world), reports for trusted events
// only: the element the mouse moved onto (tag, raw href and src attributes,
// the resolved link under it), leaving a link, a link followed by a click
// the page let through (its address and target, and whether it goes to a
// new tab, and to the front), and frames finishing loading;
// and the page's title once it has loaded (this reaches the browser before the
// engine's own word that the load finished). Only the engine's own load events
// count, and these listeners come first (registered before any page script, in
// the capturing phase), so a page can neither fake its completion nor keep it
// from being told.
constexpr const char* kObserver = R"JS((send) => {
  const top = window === window.top;
  const cap = (value) => (typeof value === 'string' && value.length > 4096) ? value.slice(0, 4096) : value;
  const linkOf = (node) => (node && node.closest) ? node.closest('a[href], area[href]') : null;
  addEventListener('mouseover', (event) => {
    if (!event.isTrusted || !(event.target instanceof Element)) return;
    const element = event.target;
    const link = linkOf(element);
    send({
      kind: 'over', top,
      tag: element.tagName,
      href: cap(element.getAttribute('href')),
      src: cap(element.getAttribute('src')),
      link: link ? cap(link.href) : null,
    });
  }, true);
  addEventListener('mouseout', (event) => {
    if (!event.isTrusted) return;
    const link = linkOf(event.target);
    if (link && !(event.relatedTarget && link.contains(event.relatedTarget)))
      send({kind: 'leave-link', top});
  }, true);
  const clicked = (event, newTab) => {
    if (!event.isTrusted) return;
    const link = linkOf(event.target);
    if (!link || typeof link.href !== 'string') return;
    const target = link.target || '';
    // Looked at once every listener has had the click: one the page took for itself is no link followed.
    setTimeout(() => {
      if (event.defaultPrevented) return;
      send({kind: 'link-click', top, url: cap(link.href), target,
            'new-tab': newTab || event.ctrlKey || event.metaKey || target === '_blank',
            front: event.shiftKey || (target === '_blank' && !event.ctrlKey && !event.metaKey)});
    }, 0);
  };
  addEventListener('click', (event) => clicked(event, false), true);
  addEventListener('auxclick', (event) => { if (event.button === 1) clicked(event, true); }, true);
  addEventListener('load', (event) => {
    if (!event.isTrusted || event.target !== document) return;
    if (top)
      send({kind: 'title', top, title: document.title});
    else
      send({kind: 'frame-complete', top, url: location.href});
  }, true);
})JS";

// A report object of the observer as a{sv}: its string and boolean properties.
GVariant* ReportOf(JSCValue* report) {
  GVariantBuilder entries;
  g_variant_builder_init(&entries, G_VARIANT_TYPE("a{sv}"));
  if (jsc_value_is_object(report)) {
    char** names = jsc_value_object_enumerate_properties(report);
    for (char** name = names; name && *name; ++name) {
      auto value = GObjectRef<JSCValue>::Adopt(jsc_value_object_get_property(report, *name));
      if (jsc_value_is_boolean(value.get())) {
        g_variant_builder_add(&entries, "{sv}", *name, g_variant_new_boolean(jsc_value_to_boolean(value.get())));
      } else if (jsc_value_is_string(value.get())) {
        GCharPtr text(jsc_value_to_string(value.get()));
        g_variant_builder_add(&entries, "{sv}", *name, g_variant_new_string(text ? text.get() : ""));
      }
    }
    g_strfreev(names);
  }
  return g_variant_builder_end(&entries);
}

// The observer's `send`: bound to the page by its identifier, as the script
// world may outlive the page object.
void SendReport(JSCValue* report, gpointer page_id) {
  WebKitWebPage* page = webkit_web_extension_get_page(This().extension, GPOINTER_TO_SIZE(page_id));
  if (!page) return;
  WebKitUserMessage* message = webkit_user_message_new(velnor::page_channel::kPageReport, ReportOf(report));
  webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
}

void StartObserver(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  // Blank documents (a blank tab, a frame's first document before its page)
  // have nothing to report, and a blank tab's script engine need not start
  // (it would delay the first page of a new process).
  const char* uri = webkit_frame_get_uri(frame);
  if (!uri || !*uri || g_str_equal(uri, "about:blank")) return;
  auto context = GObjectRef<JSCContext>::Adopt(webkit_frame_get_js_context_for_script_world(frame, This().world));
  if (!context) return;
  auto observer = GObjectRef<JSCValue>::Adopt(jsc_context_evaluate(context.get(), kObserver, -1));
  auto send = GObjectRef<JSCValue>::Adopt(jsc_value_new_function(context.get(), nullptr, G_CALLBACK(SendReport),
                                                                 GSIZE_TO_POINTER(webkit_web_page_get_id(page)),
                                                                 nullptr, G_TYPE_NONE, 1, JSC_TYPE_VALUE));
  if (jsc_value_is_function(observer.get())) {
    auto started =
        GObjectRef<JSCValue>::Adopt(jsc_value_function_call(observer.get(), JSC_TYPE_VALUE, send.get(), G_TYPE_NONE));
  }
  // Nothing of the observer's failing may reach the page.
  jsc_context_clear_exception(context.get());
}

bool IsArgumentName(const char* name) {
  if (!g_ascii_isalpha(*name) && *name != '_') return false;
  for (const char* c = name; *c; ++c)
    if (!g_ascii_isalnum(*c) && *c != '_') return false;
  return true;
}

// A page function's argument as a script value, or null for a type that is
// not passed.
JSCValue* ScriptValueOf(JSCContext* context, GVariant* value) {
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
    return jsc_value_new_string(context, g_variant_get_string(value, nullptr));
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
    return jsc_value_new_boolean(context, g_variant_get_boolean(value));
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE))
    return jsc_value_new_number(context, g_variant_get_double(value));
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
    return jsc_value_new_number(context, g_variant_get_int32(value));
  return nullptr;
}

// What the function returned, as the reply carries it; null for none.
GVariant* ResultOf(JSCValue* result) {
  if (!result) return nullptr;
  if (jsc_value_is_string(result)) {
    GCharPtr text(jsc_value_to_string(result));
    return g_variant_new_string(text ? text.get() : "");
  }
  if (jsc_value_is_number(result)) return g_variant_new_double(jsc_value_to_double(result));
  if (jsc_value_is_boolean(result)) return g_variant_new_boolean(jsc_value_to_boolean(result));
  return nullptr;
}

GVariant* RunFunction(WebKitWebPage* page, GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv})"))) return nullptr;
  const char* body = nullptr;
  GVariant* arguments = nullptr;
  g_variant_get(parameters, "(&s@a{sv})", &body, &arguments);
  GVariantPtr owned_arguments(arguments);
  // Deprecated for pages whose frames live in other processes, which this
  // engine does not make; there is no other way to the top frame here.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* top = webkit_web_page_get_main_frame(page);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!top) return nullptr;
  auto context = GObjectRef<JSCContext>::Adopt(webkit_frame_get_js_context_for_script_world(top, This().world));
  if (!context) return nullptr;

  std::string names;
  std::vector<GObjectRef<JSCValue>> values;
  GVariantIter entries;
  g_variant_iter_init(&entries, arguments);
  const char* name = nullptr;
  GVariant* value = nullptr;
  while (g_variant_iter_next(&entries, "{&sv}", &name, &value)) {
    GVariantPtr owned_value(value);
    auto script_value = GObjectRef<JSCValue>::Adopt(ScriptValueOf(context.get(), value));
    if (!IsArgumentName(name) || !script_value) return nullptr;
    if (!names.empty()) names += ", ";
    names += name;
    values.push_back(std::move(script_value));
  }
  const std::string source = "(function (" + names + ") {\n" + body + "\n})";
  auto function = GObjectRef<JSCValue>::Adopt(jsc_context_evaluate(context.get(), source.c_str(), -1));
  if (jsc_context_get_exception(context.get()) || !jsc_value_is_function(function.get())) {
    jsc_context_clear_exception(context.get());
    return nullptr;
  }
  std::vector<JSCValue*> call_arguments;
  call_arguments.reserve(values.size());
  for (const auto& script_value : values) call_arguments.push_back(script_value.get());
  auto result = GObjectRef<JSCValue>::Adopt(
      jsc_value_function_callv(function.get(), call_arguments.size(), call_arguments.data()));
  if (jsc_context_get_exception(context.get())) {
    jsc_context_clear_exception(context.get());
    return nullptr;
  }
  return ResultOf(result.get());
}

gboolean MessageFromBrowser(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), velnor::page_channel::kRunFunction) != 0) return FALSE;
  GVariant* result = RunFunction(page, webkit_user_message_get_parameters(message));
  webkit_user_message_send_reply(
      message, webkit_user_message_new(velnor::page_channel::kFunctionResult, g_variant_new("(mv)", result)));
  return TRUE;
}

void PageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(MessageFromBrowser), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  This().extension = extension;
  This().world = webkit_script_world_new_with_name(velnor::page_channel::kWorld);
  g_signal_connect(extension, "page-created", G_CALLBACK(PageCreated), nullptr);
  // The page's own world's window object is made before any of its scripts
  // run, in every frame: the observer starts in the browser's world then.
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(StartObserver), nullptr);
}
