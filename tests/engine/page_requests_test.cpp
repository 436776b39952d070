// What pages ask of the user goes through the tab's own bar, in Chinese, and
// holds up only that tab; a failed load shows the browser's own page; other
// programs' links open once per click and never by themselves.
#include <gtest/gtest.h>

#include "platform/history_store.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

using PageRequestsTest = MainWindowTest;

TEST_F(PageRequestsTest, AFailedLoadShowsWhatFailedInChineseAndIsNoVisit) {
  Start();
  const std::string refused = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/refused";
  Window().OpenTabs({refused});
  TWebbrowser* tab = BrowserOfTab(1);
  ASSERT_TRUE(RunUntil([&] { return !tab->Busy() && Evaluate(tab, "document.title") == "无法连接到网站"; },
                       "the browser's own error page"));
  EXPECT_EQ(tab->LocationURL(), refused);
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), refused);
  EXPECT_EQ(Evaluate(tab, "document.getElementById('retry').textContent"), "重试");
  EXPECT_NE(Evaluate(tab, "document.body.textContent").find(refused), std::string::npos);
  EXPECT_TRUE(platform::HistoryStore::Default()->Suggest("refused", 8).empty());
}

TEST_F(PageRequestsTest, ScriptDialogsAreTheTabsOwnAndHoldUpOnlyItsPage) {
  server.AddPage("/dialogs", "<title>dialogs</title><p>dialogs</p>");
  Start();
  // The other tab is of another site: tabs of one site may share a web
  // process (always on one processor), and a dialog holds up its whole
  // process, as the engine runs it.
  const std::string other_site = "http://localhost:" + std::to_string(server.Port());
  Window().OpenTabs({other_site + "/title?t=other", server.Url("/dialogs")});
  TWebbrowser* other = BrowserOfTab(1);
  TWebbrowser* page = BrowserOfTab(2);
  WaitIdle(other, "the other page");
  WaitIdle(page, "the page with dialogs");
  PageRequestBar& bar = page->RequestBar();

  Evaluate(page, "setTimeout(() => { window.answer = confirm('确定要删除<b>吗</b>？'); }, 0), 'later'");
  ASSERT_TRUE(RunUntil([&] { return bar.Asking(); }, "the confirm bar"));
  EXPECT_TRUE(bar.get_visible());
  EXPECT_NE(bar.Message().get_text().find("确定要删除<b>吗</b>？"), std::string::npos);
  EXPECT_EQ(bar.OkButton().get_label(), "确定");
  EXPECT_EQ(bar.CancelButton().get_label(), "取消");
  EXPECT_FALSE(other->RequestBar().Asking());
  // The other tab's page runs on meanwhile.
  EXPECT_EQ(Evaluate(other, "1 + 1"), "2");
  bar.CancelButton().clicked();
  EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.answer)") == "false"; }, "confirm's answer"));

  Evaluate(page, "setTimeout(() => { window.typed = prompt('名字', '默认'); }, 0), 'later'");
  ASSERT_TRUE(RunUntil([&] { return bar.Asking(); }, "the prompt bar"));
  EXPECT_EQ(bar.Input().get_text(), "默认");
  bar.Input().set_text("张三");
  bar.OkButton().clicked();
  EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.typed)") == "张三"; }, "prompt's answer"));

  // Dialogs in a row on a page: the third offers to block more, and then none come.
  page->Navigate(server.Url("/dialogs"));
  WaitIdle(page, "the page again");
  Evaluate(page, "setTimeout(() => { alert(1); alert(2); alert(3); alert(4); window.done = 1; }, 0), 'later'");
  for (int shown = 1; shown <= 3; ++shown) {
    ASSERT_TRUE(RunUntil([&] { return bar.Asking(); }, "alert " + std::to_string(shown)));
    EXPECT_EQ(bar.BlockMore().get_visible(), shown == 3);
    if (shown == 3) bar.BlockMore().set_active(true);
    bar.OkButton().clicked();
  }
  EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.done)") == "1"; }, "the page to go on"));
  EXPECT_FALSE(bar.Asking());
}

TEST_F(PageRequestsTest, PermissionsAreAskedInChineseRememberedForTheSiteAndDeniedWithoutAnAnswer) {
  server.AddPage("/asks", "<title>asks</title>");
  Start();
  Window().OpenTabs({server.Url("/asks")});
  TWebbrowser* page = BrowserOfTab(1);
  WaitIdle(page, "the asking page");
  PageRequestBar& bar = page->RequestBar();

  Evaluate(page, "Notification.requestPermission().then(r => { window.notify = r; }), 'asked'");
  ASSERT_TRUE(RunUntil([&] { return bar.Asking(); }, "the notification question"));
  EXPECT_NE(bar.Message().get_text().find("想要向您显示通知"), std::string::npos) << bar.Message().get_text();
  EXPECT_EQ(bar.OkButton().get_label(), "允许");
  EXPECT_EQ(bar.CancelButton().get_label(), "拒绝");
  bar.OkButton().clicked();
  EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.notify)") == "granted"; }, "the permission"));

  Evaluate(page, "navigator.geolocation.getCurrentPosition(() => { window.where = 'given'; },"
                 " e => { window.where = 'denied ' + e.code; }), 'asked'");
  ASSERT_TRUE(RunUntil([&] { return bar.Asking(); }, "the location question"));
  EXPECT_NE(bar.Message().get_text().find("使用您的位置信息"), std::string::npos);
  bar.CancelButton().clicked();
  EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.where)") == "denied 1"; }, "the refusal"));
  // Asked again, the site gets the same answer without a question.
  Evaluate(page, "window.where = ''; navigator.geolocation.getCurrentPosition(() => { window.where = 'given'; },"
                 " e => { window.where = 'denied ' + e.code; }), 'asked'");
  EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.where)") == "denied 1"; }, "the remembered refusal"));
  EXPECT_FALSE(bar.Asking());

  // A question left unanswered when the page moves on is a refusal. (Another
  // site: this one has its answer.)
  server.AddPage("/asks-again", "<title>again</title>");
  const std::string other_site = "http://localhost:" + std::to_string(server.Port());
  page->Navigate(other_site + "/asks-again");
  WaitIdle(page, "a page of another site");
  Evaluate(page, "navigator.geolocation.getCurrentPosition(() => {}, () => {}), 'asked'");
  ASSERT_TRUE(RunUntil([&] { return bar.Asking(); }, "the other site's question"));
  page->Navigate(server.Url("/title?t=moved"));
  EXPECT_TRUE(RunUntil([&] { return !bar.Asking() && !bar.get_visible(); }, "the question to go with the page"));
}

TEST_F(PageRequestsTest, OtherProgramsLinksOpenOncePerClickAndNeverByThemselves) {
  server.AddPage("/mail", R"(<title>mail</title><body style='margin:0'>
    <a id=link href='mailto:someone@example.com' style='display:block;width:300px;height:80px'>mail</a>
    <script>function loop() { for (let i = 0; i < 5; ++i) location.href = 'tel:+86' + i; }</script>)");
  Start();
  Window().OpenTabs({server.Url("/mail")});
  TWebbrowser* page = BrowserOfTab(1);
  WaitIdle(page, "the page with links");
  std::vector<std::string> opened;
  page->SetOpenElsewhere([&](const std::string& uri) { opened.push_back(uri); });

  Click(OnScreen(GTK_WIDGET(page->View()), 50, 40));
  ASSERT_TRUE(RunUntil([&] { return opened.size() == 1; }, "the mail program"));
  EXPECT_EQ(opened[0], "mailto:someone@example.com");
  // Without a click nothing opens, however often the page tries.
  Evaluate(page, "loop(), 'tried'");
  Evaluate(page, "setTimeout(loop, 10), 'tried'");
  EXPECT_TRUE(RunUntil([&] { return page->LocationURL() == server.Url("/mail") && !page->Busy(); }, "the page to stay"));
  Evaluate(page, "1");  // a round trip to the page after its attempts
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace velnor::testing
