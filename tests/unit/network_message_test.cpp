// What the engine's network process says in English is said again in the
// browser's language from the same catalogues.
#include "webbrowser/network_message.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace velnor {
namespace {

// Catalogues with the translations this machine's zh_CN ones hold, and one
// that puts its arguments the other way round.
std::string Catalogue(const char* domain, const std::string& message) {
  static const std::map<std::pair<std::string, std::string>, std::string> known{
      {{"glib20", "Error resolving “%s”: %s"}, "解析“%s”时出错：%s"},
      {{"glib20", "Could not connect to %s: "}, "无法连接到 %s："},
      {{"glib20", "Temporarily unable to resolve “%s”"}, "%1$s？暂时无法解析“%1$s”"},
      {{"glib20", "Socket I/O timed out"}, "套接字 I/O 超时"},
      {{"libc", "Name or service not known"}, "未知的名称或服务"},
      {{"libc", "Connection refused"}, "拒绝连接"},
      {{"WebKitGTK-4.1", "Load request cancelled"}, "加载请求已取消"},
  };
  const auto found = known.find({domain, message});
  return found == known.end() ? message : found->second;
}

TEST(NetworkMessageTest, TheNetworkProcesssEnglishIsSaidAgainFromTheCatalogues) {
  const std::pair<const char*, const char*> cases[] = {
      {"Error resolving “nosuchhost.invalid”: Name or service not known",
       "解析“nosuchhost.invalid”时出错：未知的名称或服务"},
      // The C library's text after GLib's prefix.
      {"Could not connect to 127.0.0.1: Connection refused", "无法连接到 127.0.0.1：拒绝连接"},
      // A system text the C library has no translation for stays as it came.
      {"Error resolving “x.test”: Something new", "解析“x.test”时出错：Something new"},
      // Numbered arguments, used twice.
      {"Temporarily unable to resolve “x.test”", "x.test？暂时无法解析“x.test”"},
      // Whole messages of the engine and of GLib.
      {"Load request cancelled", "加载请求已取消"},
      {"Socket I/O timed out", "套接字 I/O 超时"},
      // Nothing known: as it came.
      {"Some failure nobody translated", "Some failure nobody translated"},
      {"Error resolving “x.test” differently", "Error resolving “x.test” differently"},
      {"", ""},
  };
  for (const auto& [english, said] : cases) EXPECT_EQ(LocalizedNetworkMessage(english, Catalogue), said) << english;
}

TEST(NetworkMessageTest, ATranslationWithAConversionItCannotFillLeavesTheMessageAsItCame) {
  const auto odd = [](const char* domain, const std::string& message) -> std::string {
    if (std::string(domain) == "glib20" && message == "Error resolving “%s”: %s") return "%d 解析“%s”：%3$s";
    return message;
  };
  const std::string english = "Error resolving “x.test”: Name or service not known";
  EXPECT_EQ(LocalizedNetworkMessage(english, odd), english);
}

}  // namespace
}  // namespace velnor
