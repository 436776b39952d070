#pragma once
// Fixed web addresses of the product and the services its menus open.
// Change them here; nothing else spells them out.
#include <array>
#include <string_view>

namespace velnor::settings {

// The maker's web site: the product page lives at /vn/, the demonstration at /demo/vn.
inline constexpr std::string_view kMakerSite = "https://www.velnor.cn";
inline constexpr std::string_view kProductPagePath = "/vn/";
inline constexpr std::string_view kDemoPagePath = "/demo/vn";
inline constexpr std::string_view kAuthorName = "Velnor 开发组";

struct Service {
  std::string_view caption;
  std::string_view address;
};

// The search menu, in menu order.
inline constexpr std::array<Service, 5> kSearchEngines{{
    {"百度搜索", "https://www.baidu.com/"},
    {"谷歌搜索", "https://www.google.com.hk/"},
    {"必应搜索", "https://www.bing.com/"},
    {"搜狗搜索", "https://www.sogou.com/"},
    {"soso搜搜", "https://www.soso.com/"},
}};

// Words typed into the address box are searched with the first engine:
// this prefix, then the words in UTF-8, percent-encoded.
inline constexpr std::string_view kSearchQueryPrefix = "https://www.baidu.com/s?wd=";

// The web-mail menu, in menu order: "@" and the provider's mail domain.
inline constexpr std::array<Service, 8> kWebMail{{
    {"@163.com", "https://mail.163.com/"},
    {"@126.com", "https://mail.126.com/"},
    {"@sina.com", "https://mail.sina.com.cn/"},
    {"@sohu.com", "https://mail.sohu.com/"},
    {"@qq.com", "https://mail.qq.com/"},
    {"@gmail.com", "https://mail.google.com/"},
    {"@hotmail.com", "https://outlook.live.com/"},
    {"@yahoo.com.cn", "https://mail.yahoo.com/"},
}};

}  // namespace velnor::settings
