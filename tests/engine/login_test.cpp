// A site's login (HTTP authentication) is asked in its tab's own bar, in
// Chinese: typed with the keyboard and sent with Enter, put away with
// Escape, gone with the tab's page; the password is kept nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/profile/paths.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

using LoginTest = MainWindowTest;

constexpr const char* kPassword = "mi-ma.42";

// Every file of the profile (settings, data, cache) that holds `text`.
std::vector<std::string> ProfileFilesHolding(const std::string& text) {
  std::vector<std::string> holding;
  for (const auto& root : {paths::ConfigDir(), paths::DataDir(), paths::CacheDir()}) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::ifstream file(it->path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      if (bytes.find(text) != std::string::npos) holding.push_back(it->path().string());
    }
  }
  return holding;
}

TEST_F(LoginTest, TypingAUserAndPasswordAndPressingEnterLogsIn) {
  server.RequireLogin("/secret", "zhang", kPassword, "内部 <b>文档</b>");
  Start();
  const std::string secret = server.Url("/secret");
  Window().OpenTabs({secret});
  TWebbrowser* page = BrowserOfTab(1);
  PageRequestBar& bar = page->RequestBar();
  ASSERT_TRUE(WaitForQuestion(page, "要求输入用户名和密码"));
  // The site's words are shown as they are, never as markup.
  EXPECT_NE(bar.Message().get_text().find("“内部 <b>文档</b>”"), std::string::npos) << bar.Message().get_text();
  EXPECT_NE(bar.Message().get_text().find("http://127.0.0.1:" + std::to_string(server.Port())), std::string::npos);
  EXPECT_EQ(bar.OkButton().get_label(), "登录");
  EXPECT_EQ(bar.CancelButton().get_label(), "取消");
  // What a screen reader reads: two named fields, the second a password.
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(bar.UserName().gobj()))), "用户名");
  AtkObject* password = gtk_widget_get_accessible(GTK_WIDGET(bar.Password().gobj()));
  EXPECT_STREQ(atk_object_get_name(password), "密码");
  EXPECT_EQ(atk_object_get_role(password), ATK_ROLE_PASSWORD_TEXT);
  EXPECT_TRUE(bar.UserName().is_focus());

  // A wrong password is asked again, saying so.
  TypeText("zhang");
  Click(bar.Password());
  TypeText("wrong");
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(WaitForQuestion(page, "用户名或密码不正确"));
  EXPECT_EQ(bar.Password().get_text(), "");
  TypeText("zhang");
  Click(bar.Password());
  TypeText(kPassword);
  PressKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([&] { return !page->Busy() && Evaluate(page, "document.title") == "已登录"; }, "the site"));
  EXPECT_FALSE(bar.Asking());
  EXPECT_EQ(bar.Password().get_text(), "");

  // The login holds for the rest of the run: another tab of the site asks nothing.
  Window().OpenTabs({secret});
  TWebbrowser* again = BrowserOfTab(2);
  ASSERT_TRUE(WaitIdle(again, "the site in another tab"));
  EXPECT_EQ(Evaluate(again, "document.title"), "已登录");
  EXPECT_FALSE(again->RequestBar().Asking());
  // Nothing of the browser's on disk holds the password.
  Close();
  EXPECT_EQ(ProfileFilesHolding(kPassword), std::vector<std::string>{});
  EXPECT_FALSE(ProfileFilesHolding(secret).empty()) << "the visit is in the history: the files were read";
}

TEST_F(LoginTest, EscapeCancelsTheLoginAndThePageSaysItWasRefused) {
  server.RequireLogin("/secret", "zhang", kPassword, "内部");
  Start();
  const std::string secret = server.Url("/secret");
  Window().OpenTabs({secret, server.Url("/title?t=other")});
  TWebbrowser* page = BrowserOfTab(1);
  ASSERT_TRUE(WaitIdle(BrowserOfTab(2), "the other tab"));
  PressKey(GDK_KEY_Page_Up, GDK_CONTROL_MASK);
  // The question asked while its tab was behind takes the keyboard once the tab is in front.
  ASSERT_TRUE(WaitForQuestion(page, "要求输入用户名和密码"));
  EXPECT_TRUE(page->RequestBar().UserName().is_focus());
  TypeText("zhang");
  // The window's Escape, with the keyboard in the address box.
  Click(*Window().CmbURL.get_entry());
  PressKey(GDK_KEY_Escape);
  ASSERT_TRUE(RunUntil([&] { return !page->Busy() && Evaluate(page, "document.title") == "需要登录"; }, "the refusal"));
  EXPECT_NE(Evaluate(page, "document.body.textContent").find("拒绝访问"), std::string::npos);
  EXPECT_FALSE(page->RequestBar().Asking());
  EXPECT_EQ(Window().CmbURL.get_entry()->get_text(), secret);

  // Asked again, and the tab moves on meanwhile: the question goes with the page.
  page->Navigate(secret);
  ASSERT_TRUE(WaitForQuestion(page, "要求输入用户名和密码"));
  page->Navigate(server.Url("/title?t=elsewhere"));
  ASSERT_TRUE(WaitIdle(page, "the tab elsewhere"));
  EXPECT_FALSE(page->RequestBar().Asking());
  EXPECT_FALSE(page->RequestBar().get_visible());
  // Or with the tab.
  page->Navigate(secret);
  ASSERT_TRUE(WaitForQuestion(page, "要求输入用户名和密码"));
  PressKey(GDK_KEY_w, GDK_CONTROL_MASK);
  EXPECT_TRUE(RunUntil([&] { return Window().Tabs().Count() == 2; }, "the tab to close"));
}

}  // namespace
}  // namespace velnor::testing
