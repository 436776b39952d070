// Which locale variables the browser sets at start so that gettext speaks
// Simplified Chinese, whatever the session's locale.
#include "platform/process/message_locale.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace velnor {

// GoogleTest finds this through the namespace of its argument, so it has to stay outside the
// unnamed namespace below; inside it, failures would no longer print as LANG=C.UTF-8 or "LC_ALL
// unset".
void PrintTo(const EnvironmentChange& change, std::ostream* out) {
  *out << change.name << (change.value ? "=" + *change.value : " unset");
}

namespace {

// The locales of a machine like this project's (C, POSIX and C.UTF-8 only)
// with a few more generated.
LocaleTraits Machine(const std::string& name) {
  // The first flag says whether the locale is usable, the second whether its character set is
  // UTF-8.
  static const std::map<std::string, LocaleTraits> generated{{"C", {true, false}},
                                                             {"POSIX", {true, false}},
                                                             {"C.UTF-8", {true, true}},
                                                             {"en_US.UTF-8", {true, true}},
                                                             {"de_DE.ISO-8859-1", {true, false}},
                                                             {"zh_CN.GB18030", {true, false}}};
  const auto found = generated.find(name);
  // A name that is absent gets default traits, which stand for a locale that was not generated.
  return found == generated.end() ? LocaleTraits{} : found->second;
}

TEST(MessageLocaleTest, MessagesGetALocaleThatHonoursLanguageAndTheRestStaysWhereUsable) {
  using Environment = std::map<std::string, std::string>;
  using Changes = std::vector<EnvironmentChange>;
  // The expected changes are compared as vectors, so their order counts as well: LC_ALL, LANG, the
  // categories, then LANGUAGE.
  const EnvironmentChange chinese{"LANGUAGE", "zh_CN"};
  const EnvironmentChange utf8_messages{"LC_MESSAGES", "C.UTF-8"};
  const EnvironmentChange utf8_characters{"LC_CTYPE", "C.UTF-8"};
  struct Case {
    const char* what;
    Environment environment;
    Changes changes;
  };
  // gettext ignores LANGUAGE while messages are in the plain C or POSIX locale, hence the moves to
  // C.UTF-8. A missing fr_FR.UTF-8 in LANG is replaced there once, and the categories inherit it.
  // LC_ALL outranks every category, so it has to be unset before LC_MESSAGES can take effect; its
  // value moves to LANG. In the de_DE case LC_TIME is overwritten with that value too, because
  // LC_ALL was already overriding the user's en_US.
  const Case cases[] = {
      {"no locale at all (a CI runner)", {}, {utf8_characters, utf8_messages, chinese}},
      {"empty values count as unset", {{"LANG", ""}, {"LC_ALL", ""}}, {utf8_characters, utf8_messages, chinese}},
      {"C.UTF-8 honours LANGUAGE already", {{"LANG", "C.UTF-8"}}, {chinese}},
      {"nothing left to do", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "zh_CN"}}, {}},
      {"the user's own languages give way", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "en:fr"}}, {chinese}},
      {"POSIX messages ignore LANGUAGE", {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "POSIX"}}, {utf8_messages, chinese}},
      {"a locale that is not generated would leave the whole process in C",
       {{"LANG", "fr_FR.UTF-8"}},
       {{"LANG", "C.UTF-8"}, chinese}},
      {"one category that is not generated",
       {{"LANG", "en_US.UTF-8"}, {"LC_TIME", "fr_FR.UTF-8"}},
       {{"LC_TIME", "C.UTF-8"}, chinese}},
      {"a legacy character set cannot hold the C library's Chinese",
       {{"LANG", "zh_CN.GB18030"}},
       {utf8_characters, utf8_messages, chinese}},
      {"LC_ALL becomes the default and still overrides the categories the user set",
       {{"LC_ALL", "de_DE.ISO-8859-1"}, {"LC_TIME", "en_US.UTF-8"}, {"LANG", "C.UTF-8"}},
       {{"LC_ALL", std::nullopt},
        {"LANG", "de_DE.ISO-8859-1"},
        utf8_characters,
        {"LC_TIME", "de_DE.ISO-8859-1"},
        utf8_messages,
        chinese}},
      {"LC_ALL of C.UTF-8",
       {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "zh_CN"}},
       {{"LC_ALL", std::nullopt}, {"LANG", "C.UTF-8"}}},
  };
  for (const Case& c : cases) {
    // Passes an empty value on as it is, distinct from an absent one, so treating both alike is
    // left to the function under test.
    const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? std::nullopt : std::optional(found->second);
    };
    // Both lookups are passed in, so the outcome does not depend on the environment or locales of
    // the machine running the test.
    EXPECT_EQ(ChineseMessageChanges(lookup, Machine), c.changes) << c.what;
  }
}

// Asks the real C library, unlike the table above, so C.UTF-8 has to exist wherever this runs.
TEST(MessageLocaleTest, TheCLibraryKnowsItsBuiltInLocalesAndNotAMadeUpOne) {
  EXPECT_TRUE(LookUpLocale("C").usable);
  EXPECT_FALSE(LookUpLocale("C").utf8);
  EXPECT_TRUE(LookUpLocale("C.UTF-8").usable);
  EXPECT_TRUE(LookUpLocale("C.UTF-8").utf8);
  EXPECT_FALSE(LookUpLocale("xx_NOWHERE.UTF-8").usable);
}

}  // namespace
}  // namespace velnor
