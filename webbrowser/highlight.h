#pragma once
#include <functional>
#include <string>

namespace velnor {

class BrowserControl;

// Removes the marks of the previous pass, then marks every occurrence of
// `text` in the browser's page with a yellow, bold span and scrolls to the
// last one; an empty text only removes the marks. Does nothing while the
// page is loading or without a document. The text is only ever data to the
// page. `done`, when given, receives the number of marks made (or -1
// when the pass did not run) once the page has finished the pass.
void WBSearchAndHighlight(BrowserControl* browser, const std::string& text,
                          std::function<void(int marks)> done = nullptr);

}  // namespace velnor
