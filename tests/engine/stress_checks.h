#pragma once
// What the stress run checks the window against.
#include <gtkmm/menuitem.h>

#include <string>

#include "main/main_window.h"

namespace velnor::testing::stress {

// Whether a person sees the whole item: a menu taller than the screen
// scrolls, and its arrows cover its ends.
bool InSight(Gtk::MenuItem& item);
// The caption a tab shows for what its browser shows now.
std::string ExpectedCaption(TWebbrowser& browser, const std::string& caption);
// Every tab's load is over and its caption follows its page.
bool Settled(TfrmMyBrowser& window);
// The tabs as they stand, for a failure's message.
std::string TabsNow(TfrmMyBrowser& window);
// No window and no page view lives on that is not one of an open tab's.
void CheckNothingLeftOfClosedTabs(TfrmMyBrowser& window, const std::string& replay);

}  // namespace velnor::testing::stress
