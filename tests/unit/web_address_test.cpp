// How the browser reads an address: its host, the site and origin it belongs
// to, the host the history files it under, the name messages show for it and
// what kind of scheme it has.
#include "platform/address/web_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velnor::platform::address {
namespace {

constexpr std::nullopt_t kNoHost = std::nullopt;
constexpr std::nullopt_t kNoSite = std::nullopt;

struct Case {
  std::string address;
  SchemeKind kind;
  std::optional<std::string> host;  // as parsed
  std::string shown;                // "正在连接 …", the error pages
  std::string origin;               // the bars that name who asks
  std::optional<std::string> site;  // process sharing, zoom per site
  std::string history_host;         // the history's folders
};

std::string LongAddress() {
  std::string address = "http://";
  for (int i = 0; i < 300; ++i) address += "a.";
  return address + "example.com/" + std::string(5000, 'x');
}

std::string LongHost() {
  std::string host;
  for (int i = 0; i < 300; ++i) host += "a.";
  return host + "example.com";
}

TEST(WebAddressTest, EachAddressHasItsHostSiteOriginAndShownName) {
  const Case cases[] = {
      {"http://www.example.com/a?b#c", SchemeKind::kWeb, "www.example.com", "www.example.com", "http://www.example.com",
       "http://example.com", "www.example.com"},
      // The letter case of the host stays where it is shown, not in keys.
      {"HTTP://User:Pass@WWW.Example.COM:8080/x", SchemeKind::kWeb, "WWW.Example.COM", "WWW.Example.COM",
       "http://WWW.Example.COM:8080", "http://example.com", "www.example.com"},
      {"HtTpS://EXAMPLE.com", SchemeKind::kWeb, "EXAMPLE.com", "EXAMPLE.com", "https://EXAMPLE.com",
       "https://example.com", "example.com"},
      {"http://www.bbc.co.uk:80/", SchemeKind::kWeb, "www.bbc.co.uk", "www.bbc.co.uk", "http://www.bbc.co.uk:80",
       "http://bbc.co.uk", "www.bbc.co.uk"},
      {"http://127.0.0.1:8000/x", SchemeKind::kWeb, "127.0.0.1", "127.0.0.1", "http://127.0.0.1:8000",
       "http://127.0.0.1", "127.0.0.1"},
      {"http://localhost/", SchemeKind::kWeb, "localhost", "localhost", "http://localhost", "http://localhost",
       "localhost"},
      // An IPv6 origin keeps its brackets, as the engine writes origins.
      {"https://[::1]:8443/", SchemeKind::kWeb, "::1", "::1", "https://[::1]:8443", "https://::1", "::1"},
      {"http://[2001:db8::7]/", SchemeKind::kWeb, "2001:db8::7", "2001:db8::7", "http://[2001:db8::7]",
       "http://2001:db8::7", "2001:db8::7"},
      {"http://[fe80::1%25eth0]/", SchemeKind::kWeb, "fe80::1%eth0", "fe80::1%eth0", "http://[fe80::1%eth0]",
       "http://fe80::1%eth0", "fe80::1%eth0"},
      // Hosts in Chinese are read as the punycode the engine sends.
      {"http://www.例子.中国/", SchemeKind::kWeb, "www.xn--fsqu00a.xn--fiqs8s", "www.xn--fsqu00a.xn--fiqs8s",
       "http://www.xn--fsqu00a.xn--fiqs8s", "http://xn--fsqu00a.xn--fiqs8s", "www.xn--fsqu00a.xn--fiqs8s"},
      {"http://xn--fiqs8s.xn--fiqs8s/", SchemeKind::kWeb, "xn--fiqs8s.xn--fiqs8s", "xn--fiqs8s.xn--fiqs8s",
       "http://xn--fiqs8s.xn--fiqs8s", "http://xn--fiqs8s.xn--fiqs8s", "xn--fiqs8s.xn--fiqs8s"},
      {"http://%E4%BE%8B.com/", SchemeKind::kWeb, "xn--fsq.com", "xn--fsq.com", "http://xn--fsq.com",
       "http://xn--fsq.com", "xn--fsq.com"},
      {"http://exa%6Dple.com/%7Euser", SchemeKind::kWeb, "example.com", "example.com", "http://example.com",
       "http://example.com", "example.com"},
      // Escapes of another encoding than UTF-8 (a GBK query), a lone "%" (the
      // engine keeps both) and blanks do not make the address unreadable.
      {"http://www.baidu.com/s?wd=%C4%E3%BA%C3", SchemeKind::kWeb, "www.baidu.com", "www.baidu.com",
       "http://www.baidu.com", "http://baidu.com", "www.baidu.com"},
      {"http://example.com/100%", SchemeKind::kWeb, "example.com", "example.com", "http://example.com",
       "http://example.com", "example.com"},
      {"http://example.com/a b", SchemeKind::kWeb, "example.com", "example.com", "http://example.com",
       "http://example.com", "example.com"},
      {" http://example.com/ ", SchemeKind::kNone, "example.com", "example.com", "http://example.com",
       "http://example.com", "example.com"},
      // A control character decoded into the host is shown as its escape.
      {"http://a%01b.com/", SchemeKind::kWeb,
       "a\x01"
       "b.com",
       "a%01b.com", "http://a%01b.com",
       "http://a\x01"
       "b.com",
       "a\x01"
       "b.com"},
      // A ":" decoded into a name is no port: the origin writes it escaped again.
      {"http://a%3Ab.com/", SchemeKind::kWeb, "a:b.com", "a:b.com", "http://a%3Ab.com", "http://a:b.com", "a:b.com"},
      {"http://user@/x", SchemeKind::kWeb, "", "http://user@/x", "http://", kNoSite, ""},
      {"http:example.com", SchemeKind::kWeb, kNoHost, "http:example.com", "http", kNoSite, ""},
      // A port out of range leaves nothing readable but the scheme.
      {"http://a.com:99999/", SchemeKind::kWeb, kNoHost, "http://a.com:99999/", "http://a.com:99999/", kNoSite, ""},
      {LongAddress(), SchemeKind::kWeb, LongHost(), LongHost(), "http://" + LongHost(), "http://example.com",
       LongHost()},
      {"file:///home/user/a.html", SchemeKind::kFile, "", "file:///home/user/a.html", "file://", "file:", ""},
      {"FILE://server/share", SchemeKind::kFile, "server", "server", "file://server", "file:", ""},
      // Blanks before it make it no less a file address to the history.
      {" FILE://server/x", SchemeKind::kNone, "server", "server", "file://server", "file:", ""},
      {"about:blank", SchemeKind::kMade, kNoHost, "about:blank", "about", "", ""},
      {"about:config", SchemeKind::kMade, kNoHost, "about:config", "about", kNoSite, ""},
      // The browser's own new-tab page is made, not fetched: it has no site.
      {"velnor://newtab/", SchemeKind::kMade, "newtab", "newtab", "velnor://newtab", kNoSite, "newtab"},
      {"data:text/html,<p>x</p>", SchemeKind::kMade, kNoHost, "data:text/html,<p>x</p>", "data", kNoSite, ""},
      {"blob:https://example.com/1", SchemeKind::kMade, kNoHost, "blob:https://example.com/1", "blob", kNoSite, ""},
      {"javascript:alert(1)", SchemeKind::kScript, kNoHost, "javascript:alert(1)", "javascript", kNoSite, ""},
      {"ftp://files.example/a.zip", SchemeKind::kRetired, "files.example", "files.example", "ftp://files.example",
       kNoSite, "files.example"},
      {"view-source:http://x/", SchemeKind::kEngineOwn, kNoHost, "view-source:http://x/", "view-source", kNoSite, ""},
      {"ws://example.com/socket", SchemeKind::kEngineOwn, "example.com", "example.com", "ws://example.com", kNoSite,
       "example.com"},
      {"mailto:someone@example.com", SchemeKind::kOtherProgram, kNoHost, "mailto:someone@example.com", "mailto",
       kNoSite, ""},
      {"tel:+86 10 1234", SchemeKind::kOtherProgram, kNoHost, "tel:+86 10 1234", "tel", kNoSite, ""},
      {"", SchemeKind::kNone, kNoHost, "", "", "", ""},
      {"   ", SchemeKind::kNone, kNoHost, "   ", "   ", kNoSite, ""},
      {"not an address", SchemeKind::kNone, kNoHost, "not an address", "not an address", kNoSite, ""},
      {"mailto:\x01\x7f", SchemeKind::kOtherProgram, kNoHost, "mailto:%01%7F", "mailto", kNoSite, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.substr(0, 80));
    EXPECT_EQ(SchemeKindOf(c.address), c.kind);
    EXPECT_EQ(WebAddress::Parse(c.address).host, c.host);
    EXPECT_EQ(ShownHost(c.address), c.shown);
    EXPECT_EQ(OriginOf(c.address), c.origin);
    EXPECT_EQ(SiteOf(c.address), c.site);
    EXPECT_EQ(HistoryHostOf(c.address), c.history_host);
  }
}

TEST(WebAddressTest, ATypedSchemeIgnoresTabsAndLineBreaksAsTheEngineDoes) {
  struct SchemeCase {
    const char* text;
    const char* scheme;
    const char* typed;
  };
  const SchemeCase cases[] = {
      {"HTTP://x", "http", "http"},
      {"ht\ttp://x", "", "http"},
      {"java\nscript:1", "", "javascript"},
      {"view-source:x", "view-source", "view-source"},
      {" http://x", "", ""},
      {"1ab:x", "", "1ab"},
      {"no scheme", "", ""},
      {"", "", ""},
      {"c:\\windows", "c", "c"},
  };
  for (const SchemeCase& c : cases) {
    EXPECT_EQ(SchemeOf(c.text), c.scheme) << c.text;
    EXPECT_EQ(TypedSchemeOf(c.text), c.typed) << c.text;
  }
}

TEST(WebAddressTest, EachKindOfSchemeOpensWhereItShould) {
  struct Rule {
    SchemeKind kind;
    bool opens_as_typed;
    bool has_sites;
    bool leads_somewhere;
  };
  const Rule rules[] = {
      {SchemeKind::kNone, false, false, true},      {SchemeKind::kWeb, true, true, true},
      {SchemeKind::kFile, true, true, true},        {SchemeKind::kMade, true, false, false},
      {SchemeKind::kRetired, true, false, true},    {SchemeKind::kScript, false, false, false},
      {SchemeKind::kEngineOwn, false, false, true}, {SchemeKind::kOtherProgram, false, false, true},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(static_cast<int>(rule.kind));
    EXPECT_EQ(OpensAsTyped(rule.kind), rule.opens_as_typed);
    EXPECT_EQ(HasSites(rule.kind), rule.has_sites);
    EXPECT_EQ(LeadsSomewhere(rule.kind), rule.leads_somewhere);
  }
  for (const char* scheme : {"http", "https"}) EXPECT_EQ(KindOfScheme(scheme), SchemeKind::kWeb) << scheme;
  for (const char* scheme : {"about", "data", "blob"}) EXPECT_EQ(KindOfScheme(scheme), SchemeKind::kMade) << scheme;
  for (const char* scheme : {"view-source", "ws", "wss", "resource", "webkit"})
    EXPECT_EQ(KindOfScheme(scheme), SchemeKind::kEngineOwn) << scheme;
  for (const char* scheme : {"mailto", "tel", "magnet", "irc", "httpx", "HTTP"})
    EXPECT_EQ(KindOfScheme(scheme), SchemeKind::kOtherProgram) << scheme;  // lower case in, as SchemeOf gives
}

}  // namespace
}  // namespace velnor::platform::address
