// The address box as the user edits it: the first click selects the whole
// address, typing makes it the user's until the edit ends, and Escape gives
// the page's address back.
#include "main/main_window.h"
#include "platform/base/guard.h"

namespace velnor {

bool TfrmMyBrowser::AddressBeingEdited() { return address_edited_ && CmbURL.get_entry()->is_focus(); }

void TfrmMyBrowser::SetAddressText(const std::string& text) {
  if (!AddressBeingEdited()) ForceAddressText(text);
}

void TfrmMyBrowser::ForceAddressText(const std::string& text) {
  Gtk::Entry& entry = *CmbURL.get_entry();
  setting_address_ = true;
  // The new-tab page has no address to show: the box waits for one.
  entry.set_text(IsNewTabAddress(text) ? std::string() : text);
  setting_address_ = false;
  address_edited_ = false;
  // Typing after a page changed the address replaces it, as it would have
  // replaced the address before.
  if (entry.has_focus()) entry.select_region(0, -1);
}

void TfrmMyBrowser::ConnectAddressBox() {
  Gtk::Entry& entry = *CmbURL.get_entry();
  entry.signal_activate().connect([this] { GoToAddress(); });
  entry.signal_changed().connect([this] {
    if (!setting_address_) address_edited_ = true;
  });
  // The first click into the box selects the whole address, so that what is
  // typed next replaces it; later clicks place the cursor.
  entry.signal_button_press_event().connect(
      [&entry](GdkEventButton* event) {
        if (event->button != 1 || event->type != GDK_BUTTON_PRESS || entry.has_focus()) return false;
        entry.grab_focus();
        entry.select_region(0, -1);
        return true;
      },
      false);
  // The keyboard going to another part of the window ends the edit; another
  // window taking it for a while does not. What was typed stays to be taken
  // up again; a box the person emptied shows the page's address once more.
  signal_set_focus().connect([this](Gtk::Widget* focus) {
    if (focus == CmbURL.get_entry()) return;
    const bool emptied = address_edited_ && CmbURL.get_entry()->get_text().empty();
    address_edited_ = false;
    if (emptied)
      DiscardFailures([this] {
        if (TWebbrowser* front = CurrentBrowser()) ForceAddressText(front->DisplayAddress());
      });
  });
  // Escape during an edit gives the page's address back (a second one
  // reaches the window and stops the page).
  entry.signal_key_press_event().connect(
      [this, &entry](GdkEventKey* key) {
        if (key->keyval != GDK_KEY_Escape || !address_edited_) return false;
        DiscardFailures([&] {
          TWebbrowser* front = CurrentBrowser();
          ForceAddressText(front ? front->DisplayAddress() : std::string());
          entry.select_region(0, -1);
        });
        return true;
      },
      false);
}

}  // namespace velnor
