#pragma once
// A tab's back/forward list as the engine serialises it (a GVariant), read
// before it is handed back to the engine: the kept session is outside input.
#include <string_view>

namespace velnor {

// Whether `serialised` is a back/forward list of the engine's format in its
// normal form, and every page in it (each entry and its frames) is one the
// browser may open again from a kept session: http, https, file or a blank
// page. Anything else (scripts, data: pages, another format) is refused whole.
bool IsReopenableHistory(std::string_view serialised);

}  // namespace velnor
