/*
 * Turns the contents of a shell folder into menu items and keeps the records behind them.
 * CollectEntries and SortEntries prepare the records, and Append stores them and builds the items.
 * An item knows its record only by its tag, an index into records_, so sorting has to come before
 * Append, and the records must stay as long as items refer to them. Long lists continue in nested
 * submenus that are filled on first opening.
 */
#include "shell/shell_menu_items.h"

#include <algorithm>
#include <new>

#include "platform/shell_namespace/shell_info.h"

namespace velnor {

using platform::ShellIconList;

namespace {
constexpr int kIconSize = ShellIconList::kSmallIconSize;
constexpr int kIconGap = 6;
}  // namespace

TShellMenuItem::TShellMenuItem(const std::string& caption, GdkPixbuf* icon, int image_index, int tag)
    : icon_(GObjectRef<GdkPixbuf>::Share(icon)),  // shared with every item of the same icon, never copied
      label_(gtk_label_new(caption.c_str())),
      caption_(caption),
      image_index_(image_index),
      tag_(tag) {
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  // Room for the icon, which on_draw paints.
  gtk_widget_set_margin_start(label_, kIconSize + kIconGap);
  // The minimum height keeps the painted icon from being cut off when the font is smaller than it;
  // -1 leaves the width to the text.
  gtk_widget_set_size_request(label_, -1, kIconSize);
  gtk_container_add(GTK_CONTAINER(gobj()), label_);
  gtk_widget_show(label_);
}

void TShellMenuItem::SetIcon(GdkPixbuf* icon) {
  if (!icon) return;
  icon_ = GObjectRef<GdkPixbuf>::Share(icon);
  site_icon_ = true;
  queue_draw();
}

Gdk::Rectangle TShellMenuItem::IconRect() const {
  GtkAllocation item;
  GtkAllocation label;
  gtk_widget_get_allocation(GTK_WIDGET(const_cast<GtkMenuItem*>(gobj())), &item);
  gtk_widget_get_allocation(label_, &label);
  // Both allocations are measured from the same origin, so their difference is the label's place
  // within the item. Stepping back by the icon and the gap lands in the margin the constructor
  // reserved. Vertically the icon is centred: a 16 pixel icon in a 24 pixel item would start at 4.
  return Gdk::Rectangle(label.x - item.x - kIconSize - kIconGap, (item.height - kIconSize) / 2, kIconSize, kIconSize);
}

bool TShellMenuItem::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The base class draws first, so that the highlight and label do not cover the icon.
  const bool handled = Gtk::MenuItem::on_draw(cr);
  if (icon_) {
    const Gdk::Rectangle at = IconRect();
    const double x = at.get_x();
    const double y = at.get_y();
    cr->save();
    gdk_cairo_set_source_pixbuf(cr->cobj(), icon_.get(), x, y);
    cr->rectangle(x, y, kIconSize, kIconSize);
    cr->fill();
    cr->restore();
  }
  return handled;
}

void TShellMenuItem::SetHint(std::string hint) {
  hint_ = std::move(hint);
  if (hint_.empty()) {
    set_has_tooltip(false);
  } else {
    set_tooltip_text(hint_);
  }
}

TShellMenuEntry* TShellMenuEntries::Find(int tag) {
  if (tag < 0 || tag >= NextTag()) return nullptr;
  // The pointer leads into a vector, so it holds only until the next Append or Clear.
  return &records_[static_cast<std::size_t>(tag)];
}

std::string MoreEntriesCaption(std::size_t count) { return "更多 (" + std::to_string(count) + " 项)"; }

void TShellMenuEntries::Append(Gtk::MenuShell& parent, std::vector<TEntryItem> entries) {
  auto texts = std::make_shared<TItemTexts>();
  texts->first_tag = NextTag();
  texts->caption_and_hint.reserve(entries.size());
  for (TEntryItem& entry : entries) {
    records_.push_back(std::move(entry.Entry));
    texts->caption_and_hint.emplace_back(std::move(entry.Caption), std::move(entry.Hint));
  }
  AppendFrom(parent, texts, 0);
}

void TShellMenuEntries::AppendFrom(Gtk::MenuShell& menu, const std::shared_ptr<const TItemTexts>& texts,
                                   std::size_t begin) {
  const std::size_t count = texts->caption_and_hint.size();
  // The "更多" item takes one of the places. 500 entries all fit; 501 give 499 items and a submenu
  // of 2. For 1200 the menus start at entries 0, 499 and 998.
  const std::size_t end = count - begin > kMaxEntriesPerMenu ? begin + kMaxEntriesPerMenu - 1 : count;
  // The toolkit appends by walking its whole list of children, which would
  // make a long folder cost the square of its length: the items go in back
  // to front, all at the place where the first one belongs.
  const int position = static_cast<int>(menu.get_children().size());
  for (std::size_t i = end; i-- > begin;) {
    const auto& [caption, hint] = texts->caption_and_hint[i];
    TShellMenuItem& item = MakeItem(texts->first_tag + static_cast<int>(i), caption, hint);
    menu.insert(item, position);
    item.show();
  }
  if (end == count) return;
  auto* more = Gtk::make_managed<Gtk::MenuItem>(MoreEntriesCaption(count - end));
  auto* rest = Gtk::make_managed<Gtk::Menu>();
  more->set_submenu(*rest);
  menu.append(*more);
  more->show();
  // The signal comes at each opening, so the check for children makes the fill happen once. The
  // captured texts keep captions alive until then; the records must still be in place too.
  rest->signal_show().connect([this, rest, texts, end] {
    if (rest->get_children().empty()) AppendFrom(*rest, texts, end);
  });
}

TShellMenuItem& TShellMenuEntries::MakeItem(int tag, const std::string& caption, const std::string& hint) {
  // This reference is used again after ItemMade, so that handler must not add or clear records.
  const TShellMenuEntry& record = records_[static_cast<std::size_t>(tag)];
  const int image_index = GetSmallIconIndex(record.AbsolutePidl.get());
  GdkPixbuf* icon = ImageList ? ImageList->SmallIcon(image_index) : nullptr;
  auto* item = Gtk::make_managed<TShellMenuItem>(caption, icon, image_index, tag);
  if (!hint.empty()) item->SetHint(hint);
  if (ItemMade) ItemMade(*item, record);
  if (record.IsFolder) {
    // The handler runs at each opening of the submenu; record.Expanded is there to tell whether it
    // was already filled.
    AddPlaceholder(*item).signal_show().connect([this, item] { on_click_(*item); });
  } else {
    item->signal_activate().connect([this, item] { on_click_(*item); });
  }
  return *item;
}

std::vector<TShellMenuEntry> CollectEntries(IShellFolder& folder, LPCITEMIDLIST folder_pidl, std::uint32_t flags,
                                            const TEntryRules& rules) {
  std::vector<PidlPtr> items = folder.EnumObjects(flags);
  std::vector<TShellMenuEntry> entries;
  entries.reserve(items.size());
  for (PidlPtr& item : items) {
    if (rules.skip && rules.skip(item.get())) continue;
    TShellMenuEntry entry;
    entry.AbsolutePidl = PidlConcat(folder_pidl, item.get());
    if (!entry.AbsolutePidl) throw std::bad_alloc();
    // Has to be asked before the list is moved into the record below, which leaves item null.
    entry.IsFolder = rules.is_folder(folder, item.get());
    // The enumerated list itself becomes the record's relative list.
    entry.RelativePidl = std::move(item);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void SortEntries(IShellFolder& folder, std::vector<TShellMenuEntry>& entries) {
  // A merge sort: it stays inside the list even if a folder's order were
  // not consistent.
  std::stable_sort(entries.begin(), entries.end(), [&folder](const TShellMenuEntry& a, const TShellMenuEntry& b) {
    // A negative order puts a first: a low word of 0xFFFF reads as -1, while 0 means equal.
    return platform::CompareResultOrder(folder.CompareIDs(0, a.RelativePidl.get(), b.RelativePidl.get())) < 0;
  });
}

Gtk::Menu& AddPlaceholder(Gtk::MenuItem& item) {
  auto* submenu = Gtk::make_managed<Gtk::Menu>();
  auto* placeholder = Gtk::make_managed<Gtk::MenuItem>();
  // Keeps a show_all on the menu from revealing the placeholder.
  placeholder->set_no_show_all(true);
  placeholder->hide();
  submenu->append(*placeholder);
  item.set_submenu(*submenu);
  return *submenu;
}

void AddEmptyItem(Gtk::MenuShell& parent) {
  auto* empty = Gtk::make_managed<Gtk::MenuItem>(kEmptyFolderCaption);
  empty->set_sensitive(false);
  parent.append(*empty);
  empty->show();
}

void RemoveAllItems(Gtk::MenuShell& menu) {
  // get_children returns a separate vector, so destroying children does not disturb the loop.
  // Records are untouched; TShellMenuEntries::Clear frees those.
  for (Gtk::Widget* child : menu.get_children()) gtk_widget_destroy(child->gobj());
}

std::vector<TShellMenuItem*> EntryItems(Gtk::MenuShell& menu) {
  std::vector<TShellMenuItem*> items;
  for (Gtk::Widget* child : menu.get_children())
    if (auto* item = dynamic_cast<TShellMenuItem*>(child)) items.push_back(item);
  return items;
}

}  // namespace velnor
