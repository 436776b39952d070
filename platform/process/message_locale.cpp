#include "platform/process/message_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace velnor {
namespace {

// What every usable-but-wrong choice falls back to: built into the C
// library, UTF-8, and (unlike C) it honours LANGUAGE.
constexpr const char* kFallback = "C.UTF-8";
constexpr const char* kLanguage = "zh_CN";

constexpr std::array<const char*, 12> kCategories = {
    "LC_CTYPE", "LC_NUMERIC", "LC_TIME",    "LC_COLLATE",   "LC_MONETARY",    "LC_MESSAGES",
    "LC_PAPER", "LC_NAME",    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

// An empty variable counts as unset, as the C library takes it.
std::optional<std::string> Set(const EnvironmentLookup& environment, const std::string& name) {
  auto value = environment(name);
  if (value && value->empty()) value.reset();
  return value;
}

// Gettext looks past LANGUAGE under exactly these names.
bool IsPlainC(const std::string& name) { return name == "C" || name == "POSIX"; }

// The locale `category` should have, from what the user's gives.
std::string Wanted(const std::string& category, const std::string& users, const LocaleLookup& locales) {
  const LocaleTraits traits = locales(users);
  if (!traits.usable) return kFallback;
  if (category == "LC_CTYPE" && !traits.utf8) return kFallback;
  if (category == "LC_MESSAGES" && (!traits.utf8 || IsPlainC(users))) return kFallback;
  return users;
}

}  // namespace

std::vector<EnvironmentChange> ChineseMessageChanges(const EnvironmentLookup& environment,
                                                     const LocaleLookup& locales) {
  std::vector<EnvironmentChange> changes;
  const auto all = Set(environment, "LC_ALL");
  const auto lang = Set(environment, "LANG");
  // LC_ALL would override the message locale: it becomes the default (LANG)
  // that each category falls back to, which is what it gave them before.
  std::string base = all.value_or(lang.value_or("C"));
  if (!locales(base).usable) base = kFallback;
  if (all) changes.push_back({"LC_ALL", std::nullopt});
  if (base != lang.value_or("C")) changes.push_back({"LANG", base});
  for (const char* category : kCategories) {
    const auto own = Set(environment, category);
    const std::string users = all.value_or(own.value_or(lang.value_or("C")));
    const std::string wanted = Wanted(category, users, locales);
    // What the category gets once LC_ALL is gone and LANG is `base`.
    const std::string given = own.value_or(base);
    if (wanted != given) changes.push_back({category, wanted});
  }
  if (Set(environment, "LANGUAGE") != kLanguage) changes.push_back({"LANGUAGE", kLanguage});
  return changes;
}

LocaleTraits LookUpLocale(const std::string& name) {
  locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  if (!locale) return {};
  const LocaleTraits traits{true, std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0};
  freelocale(locale);
  return traits;
}

void UseChineseMessages() {
  const auto changes = ChineseMessageChanges(
      [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
      },
      LookUpLocale);
  for (const EnvironmentChange& change : changes) ChangeEnvironmentAtStart(change);
  setlocale(LC_ALL, "");
}

}  // namespace velnor
