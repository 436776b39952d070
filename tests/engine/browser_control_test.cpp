// The browser control against the real engine and a local server.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/profile/history_store.h"
#include "platform/registry/browser_settings.h"
#include "tests/fixtures/browser_harness.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/temp_home.h"
#include "tests/fixtures/test_server.h"
#include "webbrowser/downloads.h"
#include "webbrowser/new_tab_page.h"
#include "webbrowser/wb_funcs.h"
#include "webbrowser/web_context.h"

namespace velnor::testing {
namespace {

class WebBrowserTest : public ::testing::Test {
 protected:
  TestServer server;
  BrowserHarness harness;
};

TEST_F(WebBrowserTest, AFreshControlHasNoDocumentAndIsComplete) {
  BrowserControl& browser = harness.Browser();
  EXPECT_EQ(browser.Document(), nullptr);
  EXPECT_EQ(browser.ReadyState(), READYSTATE_COMPLETE);
  EXPECT_FALSE(browser.Busy());
  EXPECT_EQ(browser.LocationURL(), "");
  EXPECT_EQ(browser.Application(), &browser);
}

TEST_F(WebBrowserTest, ALoadRaisesItsEventsAndLeavesADocument) {
  const std::string url = server.Url("/title?t=Hello");
  harness.Browser().Navigate(url);
  EXPECT_EQ(harness.Browser().ReadyState(), READYSTATE_LOADING);
  EXPECT_TRUE(harness.Browser().Busy());
  ASSERT_TRUE(harness.WaitForTopComplete(1));
  RunUntil([&] { return !harness.Events().titles.empty() && harness.Events().titles.back() == "Hello"; }, "the title");
  const BrowserEvents& events = harness.Events();
  ASSERT_FALSE(events.before_navigate.empty());
  EXPECT_EQ(events.before_navigate.front(), url);
  EXPECT_GE(events.download_complete, 1);
  EXPECT_FALSE(events.status.empty());
  EXPECT_NE(harness.Browser().Document(), nullptr);
  EXPECT_EQ(harness.Browser().LocationURL(), url);
  EXPECT_EQ(harness.Browser().ReadyState(), READYSTATE_COMPLETE);
  // These machines can run the engine's sandbox; the page was loaded inside it.
  EXPECT_TRUE(WebSandboxEnabled());
}

TEST_F(WebBrowserTest, RequestsMadeBeforeALoadStartsAreNeitherLostNorStuck) {
  BrowserControl& browser = harness.Browser();
  harness.Load(server.Url("/title?t=a"));
  // Quicker than a person: the second address before the first has started.
  browser.Navigate(server.Url("/title?t=b"));
  browser.Navigate(server.Url("/title?t=c"));
  RunUntil([&] { return !browser.Busy() && browser.LocationURL() == server.Url("/title?t=c"); }, "the second address");
  // A stop before the load has started stops it once it has.
  browser.Navigate(server.Url("/slow?ms=20000"));
  browser.Stop();
  RunUntil([&] { return !browser.Busy(); }, "the load to stop", std::chrono::seconds(10));
  EXPECT_EQ(browser.LocationURL(), server.Url("/title?t=c"));
  EXPECT_EQ(browser.DisplayAddress(), server.Url("/title?t=c"));
}

TEST_F(WebBrowserTest, CompletedPagesGoToTheHistoryWithTitlesThatComeLate) {
  auto store = platform::HistoryStore::Default();
  ASSERT_TRUE(store && store->Usable());
  // Tests run one after another in one process share the store: only what
  // this one adds counts.
  const auto since = platform::ToMicroseconds(std::chrono::system_clock::now());
  const auto visits_before = store->VisitCount();
  server.AddPage("/late", "<body><script>setTimeout(() => document.title = 'late title', 300)</script></body>");
  harness.Load(server.Url("/title?t=kept"));
  harness.Load(server.Url("/late"));
  RunUntil([&] { return !harness.Events().titles.empty() && harness.Events().titles.back() == "late title"; },
           "the late title");
  // The store is written when the main loop is idle.
  const auto titles = [&] {
    std::vector<std::string> found;
    const auto now = platform::ToMicroseconds(std::chrono::system_clock::now());
    store->ForEachPageBetween("127.0.0.1", since, now + 1000000,
                              [&](const platform::HistoryStore::Page& page) { found.emplace_back(page.title); });
    std::sort(found.begin(), found.end());
    return found;
  };
  RunUntil([&] { return titles() == std::vector<std::string>{"kept", "late title"}; }, "both visits with their titles");
  EXPECT_EQ(store->VisitCount(), visits_before + 2);
  // A page that failed to load is no visit.
  harness.Load("http://127.0.0.1:1/unreachable");
  EXPECT_EQ(store->VisitCount(), visits_before + 2);
}

TEST_F(WebBrowserTest, FramesCompleteWithTheirOwnBrowserArgument) {
  harness.Load(server.Url("/frames"));
  RunUntil([&] { return harness.Events().frame_complete >= 2; }, "both frames to complete");
  EXPECT_EQ(harness.Events().top_complete, 1);
}

TEST_F(WebBrowserTest, APageCanNeitherForgeNorHoldUpItsCompletion) {
  // Fake load events, and a capturing listener that would stop the browser's
  // own from hearing the real one; then the page's script holds its thread
  // in synchronous requests the server does not answer (the engine gives up
  // on each after about 10 s), for a minute or until the server goes at the
  // end of the test: nothing else can run in the page meanwhile.
  server.AddPage(
      "/pretender",
      "<title>pretender</title><iframe src='/frame?n=1'></iframe><script>"
      "const hold = () => { for (let i = 0; i < 6; ++i) { const r = new XMLHttpRequest();"
      " r.open('GET', '/slow?ms=60000&t=held', false); try { r.send(); } catch (e) {} } };"
      "addEventListener('load', (e) => {"
      " if (e.isTrusted) { e.stopImmediatePropagation(); setTimeout(hold, 0); } }, true);"
      "for (let i = 0; i < 5; ++i) { dispatchEvent(new Event('load')); frames[0].dispatchEvent(new Event('load')); }"
      "</script>");
  harness.Browser().Navigate(server.Url("/pretender"));
  // Completion that waited on the page would come after a minute at the soonest.
  ASSERT_TRUE(RunUntil([&] { return harness.Events().top_complete == 1 && !harness.Browser().Busy(); },
                       "the page to complete while its script holds it", std::chrono::seconds(30)));
  // The page does hold its thread.
  EXPECT_TRUE(RunUntil([&] { return server.Hits("/slow") >= 1; }, "the page's script to hold its thread"));
  EXPECT_EQ(harness.Events().frame_complete, 1);
  EXPECT_EQ(harness.Events().titles.back(), "pretender");
}

TEST_F(WebBrowserTest, CommandStateFollowsHistory) {
  harness.Load(server.Url("/title?t=one"));
  EXPECT_FALSE(harness.Events().can_go_back);
  harness.Load(server.Url("/title?t=two"));
  RunUntil([&] { return harness.Events().can_go_back; }, "back to become possible");
  harness.Browser().GoBack();
  RunUntil([&] { return harness.Events().can_go_forward; }, "forward to become possible");
}

TEST_F(WebBrowserTest, CancellingBeforeNavigateStopsTheLoad) {
  harness.Browser().OnBeforeNavigate2.connect([](BrowserControl&, const void*, const std::string& url, bool& cancel) {
    cancel = url.find("blocked") != std::string::npos;
  });
  harness.Load(server.Url("/title?t=first"));
  harness.Browser().Navigate(server.Url("/title?t=blocked"));
  RunUntil([&] { return !harness.Browser().Busy(); }, "the cancelled load to end");
  RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(server.Hits("/title"), 1);
  EXPECT_EQ(harness.Browser().LocationURL(), server.Url("/title?t=first"));
}

TEST_F(WebBrowserTest, GoHomeUsesTheConfiguredStartPageOrTheNewTabPage) {
  harness.Browser().GoHome();
  EXPECT_TRUE(RunUntil([&] { return harness.Browser().LocationURL() == kNewTabAddress && !harness.Browser().Busy(); },
                       "the new-tab page of a fresh profile"));
  browser_settings::WriteStartPage(server.Url("/title?t=home"));
  harness.Browser().GoHome();
  EXPECT_TRUE(RunUntil(
      [&] { return harness.Browser().LocationURL() == server.Url("/title?t=home") && !harness.Browser().Busy(); },
      "the start page"));
  // A blank page chosen as the home page is what it says.
  browser_settings::WriteStartPage("about:blank");
  harness.Browser().GoHome();
  EXPECT_TRUE(RunUntil([&] { return harness.Browser().LocationURL() == "about:blank" && !harness.Browser().Busy(); },
                       "the blank page chosen"));
}

TEST_F(WebBrowserTest, NavigateOpensALocalPathAsAFile) {
  const auto file = UseTemporaryHome() / "local page.html";
  std::ofstream(file) << "<title>local</title><p>on disk</p>";
  harness.Load(file.string());
  EXPECT_EQ(harness.Browser().LocationURL().rfind("file:///", 0), 0u) << harness.Browser().LocationURL();
  RunUntil([&] { return !harness.Events().titles.empty() && harness.Events().titles.back() == "local"; },
           "the local page's title");
}

TEST_F(WebBrowserTest, AnUntitledPageIsKnownByItsAddress) {
  const std::string url = server.Url("/blank");
  harness.Load(url);
  RunUntil([&] { return !harness.Events().titles.empty() && harness.Events().titles.back() == url; },
           "the address as the title");
}

// A request made just as the page moves within itself: the move is still the
// page's address, shown again once the request is stopped; the requested
// address is never taken for a move of the page.
TEST_F(WebBrowserTest, ARequestMadeAsThePageMovesWithinItselfLeavesTheMovedAddressOnceStopped) {
  server.AddPage("/spa",
                 "<title>spa</title><script>onmessage = () => history.pushState(null, '', '/spa/moved');"
                 "</script>");
  harness.Load(server.Url("/spa"));
  BrowserControl& browser = harness.Browser();
  const std::string moved = server.Url("/spa/moved");
  const std::string slow = server.Url("/slow?ms=30000");
  // Made as soon as the engine tells of the move, before the main loop is idle again.
  struct Request {
    BrowserControl* browser;
    std::string moved, slow;
    gulong handler = 0;
  } request{&browser, moved, slow};
  request.handler =
      g_signal_connect(browser.View(), "notify::uri", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, Request* r) {
                         if (g_strcmp0(webkit_web_view_get_uri(view), r->moved.c_str()) != 0) return;
                         g_signal_handler_disconnect(view, std::exchange(r->handler, 0));
                         g_idle_add_full(
                             G_PRIORITY_HIGH,
                             [](gpointer data) -> gboolean {
                               auto* made = static_cast<Request*>(data);
                               made->browser->Navigate(made->slow);
                               return G_SOURCE_REMOVE;
                             },
                             r, nullptr);
                       }),
                       &request);
  harness.Evaluate("postMessage('go', '*'), 'sent'");
  ASSERT_TRUE(RunUntil([&] { return server.Hits("/slow") == 1 && browser.Busy(); }, "the request's load"));
  EXPECT_EQ(browser.DisplayAddress(), slow);
  browser.Stop();
  ASSERT_TRUE(RunUntil([&] { return !browser.Busy(); }, "the load to stop"));
  EXPECT_EQ(browser.DisplayAddress(), moved);
  EXPECT_EQ(request.handler, 0u) << "the page never moved";
  if (request.handler) g_signal_handler_disconnect(browser.View(), request.handler);
}

TEST_F(WebBrowserTest, AScriptClosingItsWindowAsksTheControlToClose) {
  struct Closing : BrowserControl {
    int requests = 0;
    void CloseRequested() override { ++requests; }
  };
  Gtk::Window window;
  auto* browser = Gtk::make_managed<Closing>();
  window.add(*browser);
  window.show_all();
  server.AddPage("/close", "<title>closing</title><script>window.close()</script>");
  browser->Navigate(server.Url("/close"));
  RunUntil([&] { return browser->requests > 0; }, "the close request");
}

TEST_F(WebBrowserTest, ACrashedPageSaysSoKeepsItsAddressAndReloads) {
  const std::string url = server.Url("/title?t=crash");
  harness.Load(url);
  bool terminated = false;
  g_signal_connect_swapped(harness.Browser().View(), "web-process-terminated",
                           G_CALLBACK(+[](bool* flag) { *flag = true; }), &terminated);
  webkit_web_view_terminate_web_process(harness.Browser().View());
  RunUntil([&] { return terminated; }, "the crash to be noticed");
  ASSERT_TRUE(harness.WaitForTopComplete(2));  // the crash page
  EXPECT_TRUE(harness.Browser().ShowsCrashPage());
  EXPECT_EQ(harness.Evaluate("document.title"), "网页已停止运行");
  EXPECT_EQ(harness.Browser().LocationURL(), url);
  harness.Browser().Refresh();
  ASSERT_TRUE(harness.WaitForTopComplete(3));
  EXPECT_EQ(harness.Browser().LocationURL(), url);
  EXPECT_EQ(harness.Evaluate("document.title"), "crash");
  EXPECT_FALSE(harness.Browser().ShowsCrashPage());
}

// The page's own scripts see nothing of the browser's: no message handler in
// their world, and their synthetic events are not reported.
TEST_F(WebBrowserTest, PageScriptsCannotReachTheBrowsersHandler) {
  harness.Load(server.Url("/title?t=x"));
  EXPECT_EQ(harness.Evaluate("typeof (window.webkit && window.webkit.messageHandlers && "
                             "window.webkit.messageHandlers.velnorPage)"),
            "undefined");
}

// Page functions run in the browser's own world, in the web process, and
// come back as plain values: strings, numbers and booleans; anything else,
// and a function that fails, as nothing.
TEST_F(WebBrowserTest, PageFunctionsAnswerWithPlainValues) {
  harness.Load(server.Url("/title?t=answers"));
  harness.Evaluate("window.pageOnly = 'page'; 'set'");
  struct Case {
    const char* body;
    const char* expected;  // "" for nothing
  };
  const Case cases[] = {
      {"return document.title + ' ' + word;", "s:answers world"},
      {"return count * 2;", "d:42"},
      {"return flag;", "b:1"},
      {"return typeof window.pageOnly;", "s:undefined"},  // the page's world is not this one
      {"globalThis.kept = word; return 1;", "d:1"},
      {"return globalThis.kept;", "s:world"},  // the browser's world keeps what it set
      {"return {a: 1};", ""},
      {"return null;", ""},
      {"throw new Error('no');", ""},
      {"return (", ""},
  };
  for (const Case& c : cases) {
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&arguments, "{sv}", "word", g_variant_new_string("world"));
    g_variant_builder_add(&arguments, "{sv}", "count", g_variant_new_double(21));
    g_variant_builder_add(&arguments, "{sv}", "flag", g_variant_new_boolean(TRUE));
    auto answer = std::make_shared<std::optional<std::string>>();
    harness.Browser().RunPageFunction(c.body, g_variant_builder_end(&arguments), [answer](GVariant* result) {
      std::string text;
      if (result && g_variant_is_of_type(result, G_VARIANT_TYPE_STRING))
        text = std::string("s:") + g_variant_get_string(result, nullptr);
      else if (result && g_variant_is_of_type(result, G_VARIANT_TYPE_DOUBLE))
        text = "d:" + std::to_string(static_cast<long>(g_variant_get_double(result)));
      else if (result && g_variant_is_of_type(result, G_VARIANT_TYPE_BOOLEAN))
        text = std::string("b:") + (g_variant_get_boolean(result) ? "1" : "0");
      *answer = text;
    });
    ASSERT_TRUE(RunUntil([&] { return answer->has_value(); }, std::string("the answer to ") + c.body)) << c.body;
    EXPECT_EQ(**answer, c.expected) << c.body;
  }
  // An argument whose name is no name is refused, not spliced into the code.
  GVariantBuilder bad;
  g_variant_builder_init(&bad, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&bad, "{sv}", "a) { return 'injected'; } (function (b", g_variant_new_string("x"));
  auto answer = std::make_shared<std::optional<bool>>();
  harness.Browser().RunPageFunction("return 'ran';", g_variant_builder_end(&bad),
                                    [answer](GVariant* result) { *answer = result != nullptr; });
  ASSERT_TRUE(RunUntil([&] { return answer->has_value(); }, "the answer with a bad argument name"));
  EXPECT_FALSE(**answer);
}

TEST_F(WebBrowserTest, TheMouseOverSinkSeesTrustedEventsOnly) {
  server.AddPage("/hover",
                 "<body style='margin:0'><a id=l href='raw/target?x=1' style='display:block;width:300px;"
                 "height:100px'>link</a><img id=i src='pic.png' style='display:block;width:300px;height:100px'>"
                 "<script>setInterval(() => document.getElementById('l').dispatchEvent("
                 "new MouseEvent('mouseover', {bubbles: true})), 20)</script></body>");
  harness.Load(server.Url("/hover"));
  RefPtr<TDocument> document = harness.Browser().Document();
  ASSERT_TRUE(document);
  std::vector<std::string> seen;
  struct Recorder final : IDispatch {
    TDocument* document;
    std::vector<std::string>* seen;
    HRESULT GetTypeInfoCount(unsigned*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(unsigned, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const char* const*, unsigned, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, std::uint16_t, void*, void*) override {
      auto event = document->parentWindow().event();
      if (event && event->srcElement) {
        const auto& e = *event->srcElement;
        seen->push_back(e.tagName + " " + e.getAttribute("href").value_or("-") + " " +
                        e.getAttribute("src").value_or("-"));
      }
      return S_OK;
    }
  };
  auto recorder = MakeRef<Recorder>();
  recorder->document = document.get();
  recorder->seen = &seen;
  document->SetOnMouseOver(recorder);
  RunFor(std::chrono::milliseconds(300));  // the page's fake events on the link come and go
  // (The real pointer may rest over the page and report what it is on; it is not on the link.)
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "A raw/target?x=1 -"), 0);

  GtkWidget* view = GTK_WIDGET(harness.Browser().View());
  HoverUntil(
      OnScreen(view, 50, 50), OnScreen(view, 50, 250),
      [&] { return !seen.empty() && seen.back() == "A raw/target?x=1 -"; }, "the mouse-over on the link");
  HoverUntil(
      OnScreen(view, 50, 150), OnScreen(view, 50, 250), [&] { return seen.back() == "IMG - pic.png"; },
      "the mouse-over on the image");
}

TEST_F(WebBrowserTest, ASecondDocumentDropsTheFirstsSink) {
  harness.Load(server.Url("/title?t=a"));
  RefPtr<TDocument> first = harness.Browser().Document();
  harness.Load(server.Url("/title?t=b"));
  RefPtr<TDocument> second = harness.Browser().Document();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_FALSE(first->IsCurrent());
  EXPECT_TRUE(second->IsCurrent());
  EXPECT_EQ(first->Browser(), nullptr);  // the old document acts on nothing
}

}  // namespace
}  // namespace velnor::testing
