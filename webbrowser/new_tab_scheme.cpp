// The new-tab page's scheme: the page itself, the icons of its sites, and
// the request that takes a site off. Only a view that shows the page may
// ask for icons or take sites off.
#include <cairo.h>
#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/base/gobject_ref.h"
#include "webbrowser/new_tab_page.h"

namespace velnor {
namespace {

constexpr const char* kServedKey = "velnor-new-tab-page";

struct Served {
  NewTabSource source;
};

void Refuse(WebKitURISchemeRequest* request, const char* why) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, why);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void Answer(WebKitURISchemeRequest* request, const std::string& body, const char* type,
            const std::string& policy = "") {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  auto stream = GObjectRef<GInputStream>::Adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto response = GObjectRef<WebKitURISchemeResponse>::Adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_content_type(response.get(), type);
  if (!policy.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Whether the request comes from a view that shows the new-tab page: a page
// of any other address, in any view, may not ask.
bool FromTheNewTabPage(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* shown = view ? webkit_web_view_get_uri(view) : nullptr;
  return shown && IsNewTabAddress(shown);
}

// The value of `name` in the request's query, decoded; "" when missing.
std::string QueryValue(WebKitURISchemeRequest* request, const char* name) {
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const auto mark = uri.find('?');
  if (mark == std::string::npos) return {};
  GHashTable* params = g_uri_parse_params(uri.c_str() + mark + 1, -1, "&", G_URI_PARAMS_NONE, nullptr);
  if (!params) return {};
  const auto* value = static_cast<const char*>(g_hash_table_lookup(params, name));
  std::string found = value ? value : "";
  g_hash_table_unref(params);
  return found;
}

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void IconReady(GObject* database, GAsyncResult* result, gpointer data) {
  auto request = GObjectRef<WebKitURISchemeRequest>::Adopt(static_cast<WebKitURISchemeRequest*>(data));
  GError* error = nullptr;
  cairo_surface_t* icon = webkit_favicon_database_get_favicon_finish(WEBKIT_FAVICON_DATABASE(database), result, &error);
  if (!icon) {
    if (error) g_error_free(error);
    Refuse(request.get(), "no icon");
    return;
  }
  std::string png;
  const cairo_status_t written = cairo_surface_write_to_png_stream(icon, AppendPng, &png);
  cairo_surface_destroy(icon);
  if (written != CAIRO_STATUS_SUCCESS) {
    Refuse(request.get(), "no icon");
    return;
  }
  Answer(request.get(), png, "image/png");
}

void AskForIcon(WebKitURISchemeRequest* request) {
  const std::string page = QueryValue(request, "url");
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  WebKitFaviconDatabase* database =
      view ? webkit_web_context_get_favicon_database(webkit_web_view_get_context(view)) : nullptr;
  if (page.empty() || !database) {
    Refuse(request, "no icon");
    return;
  }
  // The request is held until the database answers.
  webkit_favicon_database_get_favicon(database, page.c_str(), nullptr, IconReady, g_object_ref(request));
}

std::string Nonce() {
  GCharPtr uuid(g_uuid_string_random());
  std::string nonce;
  for (const char* c = uuid.get(); *c; ++c)
    if (*c != '-') nonce += *c;
  return nonce;
}

void Handle(WebKitURISchemeRequest* request, gpointer data) {
  const auto& source = static_cast<Served*>(data)->source;
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  if (!IsNewTabAddress(uri)) {
    Refuse(request, "no such page");
    return;
  }
  const std::string path = webkit_uri_scheme_request_get_path(request);
  if (path == "/") {
    const std::string nonce = Nonce();
    const NewTabContent content = source.content ? source.content() : NewTabContent{};
    Answer(request, NewTabPageHtml(content, nonce), "text/html; charset=utf-8", NewTabPolicy(nonce));
    return;
  }
  if (!FromTheNewTabPage(request)) {
    Refuse(request, "only the new-tab page may ask");
    return;
  }
  if (path == "/icon") {
    AskForIcon(request);
    return;
  }
  if (path == "/remove") {
    const std::string host = QueryValue(request, "site");
    if (!IsSiteHost(host)) {
      Refuse(request, "not a site");
      return;
    }
    if (source.remove_site) source.remove_site(host);
    Answer(request, "", "text/plain");
    return;
  }
  Refuse(request, "no such page");
}

}  // namespace

void ServeNewTabPage(WebKitWebContext* context, NewTabSource source) {
  auto* served = static_cast<Served*>(g_object_get_data(G_OBJECT(context), kServedKey));
  if (!served) {
    auto made = std::make_unique<Served>();
    served = made.get();
    // The context owns it from now on, and outlives every request.
    g_object_set_data_full(G_OBJECT(context), kServedKey, made.release(),
                           [](gpointer owned) { const std::unique_ptr<Served> gone(static_cast<Served*>(owned)); });
    const std::string scheme(kNewTabScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), Handle, served, nullptr);
    // Local: no page of another scheme may load it, frame it or link to it;
    // secure: its page may load its own icons without a warning.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  }
  served->source = std::move(source);
}

}  // namespace velnor
