#pragma once
// Messages in Simplified Chinese whatever the session's locale. The toolkit's
// own dialogs (file chooser, print), GLib's and the engine's texts come from
// gettext, which follows the process's message locale: under a C or POSIX
// locale (or one that is not generated, which leaves the whole process in
// C) they come in English, and LANGUAGE is not even looked at. So at start
// the process gets a message locale that honours LANGUAGE, LANGUAGE=zh_CN,
// and a character set that can hold Chinese (the C library converts its own
// messages into that of LC_CTYPE: under C they come as question marks). The
// rest of the user's locale stays where it is usable. The changes go into
// the environment, so the engine's web and network processes follow.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/start_environment.h"

namespace velnor {

// What a locale name gives on this machine.
struct LocaleTraits {
  bool usable = false;  // the C library has it (generated, or built in)
  bool utf8 = false;    // its character set is UTF-8
};
using LocaleLookup = std::function<LocaleTraits(const std::string& name)>;
// A variable of the environment: its value, or none when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The changes that give Chinese messages to a process started with
// `environment`, in the order they are to be made.
std::vector<EnvironmentChange> ChineseMessageChanges(const EnvironmentLookup& environment, const LocaleLookup& locales);

// What the C library of this machine says of a locale name.
LocaleTraits LookUpLocale(const std::string& name);

// Makes the changes for this process and sets its locale from them. Call
// first in main, before the toolkit, the engine or any thread starts.
void UseChineseMessages();

}  // namespace velnor
