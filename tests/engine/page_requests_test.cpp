// What pages ask of the user goes through the tab's own bar, in Chinese, and
// holds up only that tab; Escape answers it the safe way wherever the
// keyboard is; a failed load shows the browser's own page; other programs'
// links open once per click and never by themselves.
#include <gtest/gtest.h>

#include "platform/profile/history_store.h"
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
  // Why, in Chinese; the engine's own words only as the technical detail.
  EXPECT_NE(Evaluate(tab, "document.getElementById('why').textContent").find("拒绝了连接请求"), std::string::npos);
  EXPECT_EQ(Evaluate(tab, "document.getElementById('detail').textContent").rfind("技术细节：", 0), 0u);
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
  ASSERT_TRUE(WaitForQuestion(page, "确定要删除"));
  EXPECT_TRUE(bar.get_visible());
  EXPECT_NE(bar.Message().get_text().find("确定要删除<b>吗</b>？"), std::string::npos);
  EXPECT_EQ(bar.OkButton().get_label(), "确定");
  EXPECT_EQ(bar.CancelButton().get_label(), "取消");
  EXPECT_FALSE(other->RequestBar().Asking());
  // The other tab's page runs on meanwhile.
  EXPECT_EQ(Evaluate(other, "1 + 1"), "2");
  Click(bar.CancelButton());
  EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.answer)") == "false"; }, "confirm's answer"));

  Evaluate(page, "setTimeout(() => { window.typed = prompt('名字', '默认'); }, 0), 'later'");
  ASSERT_TRUE(WaitForQuestion(page, "名字"));
  EXPECT_EQ(bar.Input().get_text(), "默认");
  // The answer field has the keyboard, its text chosen: typing replaces it.
  EXPECT_TRUE(bar.Input().is_focus());
  TypeText("张三");
  PressKey(GDK_KEY_Return);
  EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.typed)") == "张三"; }, "prompt's answer"));

  // Another dialog right after the answer offers to block more, and then none come.
  page->Navigate(server.Url("/dialogs"));
  WaitIdle(page, "the page again");
  Evaluate(page, "setTimeout(() => { alert(1); alert(2); alert(3); alert(4); window.done = 1; }, 0), 'later'");
  for (int shown = 1; shown <= 2; ++shown) {
    ASSERT_TRUE(WaitForQuestion(page, "显示：\n" + std::to_string(shown)));
    EXPECT_EQ(bar.BlockMore().get_visible(), shown == 2);
    if (shown == 2) Click(bar.BlockMore());
    Click(bar.OkButton());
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
  ASSERT_TRUE(WaitForQuestion(page, "通知"));
  // It does not take the keyboard: a key meant for something else grants nothing.
  EXPECT_FALSE(bar.OkButton().is_focus());
  EXPECT_NE(bar.Message().get_text().find("想要向您显示通知"), std::string::npos) << bar.Message().get_text();
  EXPECT_EQ(bar.OkButton().get_label(), "允许");
  EXPECT_EQ(bar.CancelButton().get_label(), "拒绝");
  Click(bar.OkButton());
  EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.notify)") == "granted"; }, "the permission"));

  Evaluate(page,
           "navigator.geolocation.getCurrentPosition(() => { window.where = 'given'; },"
           " e => { window.where = 'denied ' + e.code; }), 'asked'");
  ASSERT_TRUE(WaitForQuestion(page, "位置"));
  EXPECT_NE(bar.Message().get_text().find("使用您的位置信息"), std::string::npos);
  Click(bar.CancelButton());
  EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.where)") == "denied 1"; }, "the refusal"));
  // Asked again, the site gets the same answer without a question.
  Evaluate(page,
           "window.where = ''; navigator.geolocation.getCurrentPosition(() => { window.where = 'given'; },"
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

TEST_F(PageRequestsTest, PressingEscapeAnswersEachQuestionTheSafeWayWhereverTheFocusIs) {
  server.AddPage("/asks", "<title>asks</title><body style='margin:0'><p style='height:400px'>asks</p>");
  Start();
  Window().OpenTabs({server.Url("/asks")});
  TWebbrowser* page = BrowserOfTab(1);
  WaitIdle(page, "the asking page");
  PageRequestBar& bar = page->RequestBar();
  enum class Focus { kBar, kPage, kAddressBox };
  const auto put_focus = [&](Focus focus) {
    switch (focus) {
      case Focus::kBar: break;  // where the question put it
      case Focus::kPage:
        Click(OnScreen(GTK_WIDGET(page->View()), 100, 200));
        EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(page->View())));
        break;
      case Focus::kAddressBox:
        Click(*Window().CmbURL.get_entry());
        EXPECT_TRUE(Window().CmbURL.get_entry()->is_focus());
        break;
    }
  };
  const std::string geolocation =
      "new Promise(done => navigator.geolocation.getCurrentPosition(() => done('given'), e => done('denied ' + "
      "e.code)))";
  struct Case {
    const char* what;
    std::string ask;  // an expression whose value (or promised value) is the answer
    const char* words;
    Focus focus;
    const char* answer;
  };
  const Case cases[] = {
      {"an alert goes on", "String(alert('警告'))", "警告", Focus::kBar, "undefined"},
      {"a prompt gives nothing", "String(prompt('名字', '默认'))", "名字", Focus::kAddressBox, "null"},
      {"a confirm is no", "String(confirm('删除吗'))", "删除吗", Focus::kPage, "false"},
      {"a permission is refused", geolocation, "位置", Focus::kPage, "denied 1"},
  };
  for (const Case& c : cases) {
    Evaluate(page, "window.answer = undefined; setTimeout(async () => { window.answer = await (" + c.ask +
                       "); }, 0), 'later'");
    ASSERT_TRUE(WaitForQuestion(page, c.words)) << c.what;
    put_focus(c.focus);
    PressKey(GDK_KEY_Escape);
    EXPECT_TRUE(RunUntil([&] { return Evaluate(page, "String(window.answer)") == c.answer; }, c.what));
    EXPECT_FALSE(bar.Asking()) << c.what;
  }

  // Escape kept no answer for the site: its next page asks again.
  page->Navigate(server.Url("/asks"));
  ASSERT_TRUE(WaitIdle(page, "the page again"));
  Evaluate(page, "navigator.geolocation.getCurrentPosition(() => {}, () => {}), 'asked'");
  ASSERT_TRUE(WaitForQuestion(page, "位置"));
  put_focus(Focus::kAddressBox);
  PressKey(GDK_KEY_Escape);
  EXPECT_TRUE(RunUntil([&] { return !bar.Asking(); }, "the question put away"));

  // Leaving the page (it has had the user's clicks) is answered by staying.
  Click(OnScreen(GTK_WIDGET(page->View()), 100, 200));
  Evaluate(page, "onbeforeunload = e => { e.preventDefault(); e.returnValue = '未保存'; }, window.kept = 'yes'");
  page->Navigate(server.Url("/title?t=away"));
  ASSERT_TRUE(WaitForQuestion(page, "离开此网页"));
  EXPECT_EQ(bar.OkButton().get_label(), "离开");
  EXPECT_EQ(bar.CancelButton().get_label(), "留下");
  put_focus(Focus::kPage);
  PressKey(GDK_KEY_Escape);
  EXPECT_TRUE(RunUntil([&] { return !bar.Asking() && !page->Busy(); }, "the page to stay"));
  EXPECT_EQ(Evaluate(page, "window.kept"), "yes");
  EXPECT_EQ(page->LocationURL(), server.Url("/asks"));
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), server.Url("/asks"));
  EXPECT_EQ(Window().BtnStopNav.Tag, 1);
  // And the page can still be left.
  page->Navigate(server.Url("/title?t=away"));
  ASSERT_TRUE(WaitForQuestion(page, "离开此网页"));
  Click(bar.OkButton());
  EXPECT_TRUE(RunUntil([&] { return !page->Busy() && page->LocationURL() == server.Url("/title?t=away"); },
                       "the page to be left"));
}

TEST_F(PageRequestsTest, EscapeOnAQuestionDuringALoadAnswersItAndTheLoadGoesOn) {
  // The frame is still loading while the page asks.
  server.AddPage("/loading",
                 "<title>loading</title><body style='margin:0'><iframe src='/slow?ms=2500&t=late'>"
                 "</iframe><script>window.answer = confirm('继续吗');</script>");
  Start();
  Window().OpenTabs({server.Url("/loading")});
  TWebbrowser* page = BrowserOfTab(1);
  ASSERT_TRUE(WaitForQuestion(page, "继续吗"));
  ASSERT_TRUE(page->Busy());
  ASSERT_EQ(Window().BtnStopNav.Tag, 0) << "Escape would stop the load";
  PressKey(GDK_KEY_Escape);
  ASSERT_TRUE(WaitIdle(page, "the whole page"));
  EXPECT_EQ(Evaluate(page, "String(window.answer)"), "false");
  EXPECT_EQ(Evaluate(page, "frames[0].document.title"), "late");
  // With no question, Escape stops a load as before.
  page->Navigate(server.Url("/slow?ms=20000"));
  ASSERT_TRUE(RunUntil([&] { return page->Busy() && Window().BtnStopNav.Tag == 0; }, "the slow load"));
  PressKey(GDK_KEY_Escape);
  EXPECT_TRUE(RunUntil([&] { return !page->Busy(); }, "the load to stop"));
  EXPECT_EQ(Evaluate(page, "document.title"), "loading");
}

TEST_F(PageRequestsTest, TheBarIsReadAsAnAlertWithItsQuestionAsItsName) {
  server.AddPage("/asks", "<title>asks</title>");
  Start();
  Window().OpenTabs({server.Url("/asks")});
  TWebbrowser* page = BrowserOfTab(1);
  WaitIdle(page, "the asking page");
  Evaluate(page, "setTimeout(() => confirm('真的吗'), 0), 'later'");
  ASSERT_TRUE(WaitForQuestion(page, "真的吗"));
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(page->RequestBar().gobj()));
  EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_ALERT);
  EXPECT_NE(std::string(atk_object_get_name(accessible)).find("真的吗"), std::string::npos);
  Click(page->RequestBar().OkButton());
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
  EXPECT_TRUE(
      RunUntil([&] { return page->LocationURL() == server.Url("/mail") && !page->Busy(); }, "the page to stay"));
  Evaluate(page, "1");  // a round trip to the page after its attempts
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace velnor::testing
