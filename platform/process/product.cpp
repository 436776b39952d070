/*
 * Owns the version and the caption table, and fills the table in two steps under one guard. An
 * exception in the first step therefore skips the second too.
 */
#include "platform/process/product.h"

#include <cstdio>

#include "platform/base/guard.h"
#include "platform/process/product_settings.h"

namespace velnor {

float AppVersion = 0.0f;
TCaptionTable CaptionTable;

namespace {

void AssignAboutTexts(TCaptionTable& t) {
  t.AboutWord = "关于";
  t.VersionLabelText = "版本号：";
  t.AuthorLineText = std::string("作者：") + std::string(settings::kAuthorName);
  t.HomePageLineText = std::string("官方主页：") + std::string(settings::kMakerSite);
  t.AboutHintText = "鼠标右键可查看最新Vumo软件";
}

void AssignProductTexts(TCaptionTable& t) {
  // The path brings its own leading slash and the site has no trailing one, so plain joining gives
  // a well-formed address.
  t.HomePageUrl = std::string(settings::kMakerSite) + std::string(settings::kProductPagePath);
  t.ProductName = "Velnor浏览器";
  t.HighlightCaption = "高亮查找";
  t.BackCaption = "后退";
  t.AddressCaption = "地址";
  t.InternetOptionsCaption = "Internet 选项(&O)";
  t.DemoCaption = "实例演示(&D)";
  t.AboutCaption = "关于Velnor浏览器(&A)";
  t.ExitCaption = "关闭(&C)";
  t.AddFavoritesCaption = "添加到收藏夹(&A)";
  t.OrganizeFavoritesCaption = "整理收藏夹(&O)";
  t.NoPageSelectedMessage = "没有选择任何网页";
}

}  // namespace

void FillCaptionTable() {
  DiscardFailures([] {
    AssignAboutTexts(CaptionTable);
    AssignProductTexts(CaptionTable);
  });
}

std::string FormatVersion(float version) {
  char text[32];
  // 1.1f widens to about 1.10000002 as a double; one decimal hides that and prints "1.1".
  std::snprintf(text, sizeof text, "%1.1f", static_cast<double>(version));
  return text;
}

}  // namespace velnor
