#pragma once
// The main window: tool strips, address strip, the tab strip of browsers and
// the status bar, with every handler the window runs.
#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/layout.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/notebook.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/window.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "main/browser_text.h"
#include "main/closed_tabs.h"
#include "main/key_bindings.h"
#include "main/session_bridge.h"
#include "main/speed_button.h"
#include "main/status_bar.h"
#include "main/tab_strip.h"
#include "main/zoom.h"
#include "platform/base/lifetime.h"
#include "platform/base/ref_counted.h"
#include "platform/profile/session_file.h"
#include "shell/favorites_menu.h"
#include "shell/history_menu.h"
#include "webbrowser/browser_control.h"
#include "webbrowser/document.h"
#include "webbrowser/new_tab_page.h"

namespace velnor {

class TfrmMyBrowser;

// The browser of one tab: the control plus what the tab remembers of it, so
// that the window can show it again whenever the tab comes to the front.
class TWebbrowser : public BrowserControl {
 public:
  explicit TWebbrowser(TfrmMyBrowser& owner);
  bool FCanGoForward = false;
  bool FCanGoBack = false;
  std::string FTitle;
  bool FCanStop = false;        // a load is under way that the stop button may stop
  bool FOpenedForPage = false;  // the tab was made to show one page (typed, a link, a new window)
  std::string FStatusText;      // the status bar's text while this tab is in front
  // Made for a page that turned out a download: the tab goes once that load is over.
  bool FGoesAfterItsDownload = false;

  // A page closing its own window closes its own tab.
  void CloseRequested() override;

 private:
  TfrmMyBrowser& owner_;
};

class CloseVote;
class SessionKeeper;
class AddressSuggestions;
class DownloadsWindow;

// A top-level item of the main menu, shown as a button of the menu tool bar.
struct TTopMenuItem {
  std::string Caption;
  Gtk::Menu Submenu;
};

// Calls one method of the main window when the document calls it with the
// default member id. Holds the window weakly: documents may outlive it.
class TEventObject final : public IDispatch {
 public:
  using Method = void (TfrmMyBrowser::*)();
  TEventObject(TfrmMyBrowser& window, Method method);
  HRESULT GetTypeInfoCount(unsigned* count) override;
  HRESULT GetTypeInfo(unsigned index, void** info) override;
  HRESULT GetIDsOfNames(const char* const* names, unsigned count, DISPID* ids) override;
  HRESULT Invoke(DISPID member, std::uint16_t flags, void* params, void* result) override;

 private:
  WeakRef<TfrmMyBrowser> window_;
  Method method_;
};

// The document that carries the window's mouse-over sink.
extern RefPtr<TDocument> CurrentDocument;

class TfrmMyBrowser : public Gtk::Window {
 public:
  // `tabs_follow`: pages are about to open in tabs of their own (addresses
  // given at start); a blank home page then loads only once its tab is shown.
  explicit TfrmMyBrowser(bool tabs_follow = false);
  ~TfrmMyBrowser() override;

  const LifetimeToken& Lifetime() const { return lifetime_; }

  // --- start-up and shutdown ---
  void FormCreate();
  void FormShow();
  void FormResize();
  void FormDestroy();
  void ApplyCaptions();

  // --- tabs ---
  TWebbrowser* CurrentBrowser();
  TTabSheet* OpenTab(const std::string& url, const std::string& caption);
  // Opens each address in a tab of its own, in order after the active tab,
  // without waiting for any of them: they load side by side, and the last
  // one ends in front.
  void OpenTabs(const std::vector<std::string>& addresses);
  // How many web processes the tabs of one site may have before they share
  // (see WebProcessesPerSite).
  void SetProcessesPerSite(unsigned processes) { processes_per_site_ = processes; }
  // Opens the tabs of an earlier run after the active tab, with the one that
  // was in front in front.
  void ReopenTabs(const SessionTabs& tabs);
  // Opens `kept` after the tab in front, none in front and none loading yet.
  void OpenKeptTabs(const SessionTabs& kept);
  // Ctrl+Shift+T: the tab closed last comes back with its history.
  void ReopenClosedTab();
  // The open tabs as a session keeps them.
  SessionTabs SessionTabsNow();
  // Keeps the open tabs in `folder` from now on, and offers or reopens the
  // tabs of the run before as `start` says.
  void KeepSession(const std::filesystem::path& folder, const SessionStart& start);
  // Null unless the tabs are kept.
  SessionKeeper* Session() { return session_.get(); }
  // The window of this run's downloads, made when first needed.
  DownloadsWindow& Downloads();
  bool HasDownloadsWindow() const { return downloads_window_ != nullptr; }
  // What the last print dialog chose, for the next one of any tab.
  PrintChoices& Printing() { return *print_choices_; }
  // The drop-down of suggestions under the address box.
  AddressSuggestions& Suggestions() { return *suggestions_; }
  void CloseTab1Click(Gtk::Widget* sender);
  // Closes one tab once its page agrees (its leave-page question, answered
  // by the user): the first tab stays and shows a blank page; when the tab
  // in front goes, the one before it comes to the front.
  void CloseTab(TTabSheet& sheet);
  // The same without asking the page (it closes itself, or shows nothing).
  void CloseTabNow(TTabSheet& sheet);
  // Closing the window (its close button, 退出): every page is asked as a
  // tab's close asks it; once all agree the run ends. A page whose user
  // stays keeps the window, and every tab, open.
  void CloseWindow();
  bool Closing() const { return window_close_ != nullptr; }
  void PageControlChange();
  void PageControlDrawTab(const Cairo::RefPtr<Cairo::Context>& cr, int tab_index, const Gdk::Rectangle& rect,
                          bool active);
  // A press on the tab strip at (x, y) in its coordinates. button: 1 left,
  // 2 middle, 3 right; double: the press is a double click. Returns whether
  // the press was taken; the rest (selecting a tab, the scroll arrows) is
  // left to the strip.
  bool PageControlMouseDown(unsigned button, bool double_click, int x, int y);
  // The rectangle of a tab in the tab strip's coordinates.
  Gdk::Rectangle TabRect(int tab_index) { return PageTabs.TabRect(tab_index); }
  // The tab of `browser`, or null.
  TTabSheet* SheetOf(const BrowserControl& browser);

  // --- the tabs' faces and the tab menu (tab_faces.cpp) ---
  // The page's icon, sound or loading changed: its tab shows it.
  void WebBrowser1FaceChange(BrowserControl& sender);
  // Gives `sheet` the icon known for `address` while its page has given none
  // (a tab whose page has not loaded yet).
  void ShowKnownIcon(TTabSheet& sheet, const std::string& address);
  // Mutes the page of `sheet`, or lets it be heard again.
  void ToggleTabSound(TTabSheet& sheet);
  // The tab menu of a right press on `sheet`; it acts on that tab.
  void ShowTabMenu(TTabSheet& sheet);
  Gtk::Menu* TabMenu() const { return tab_menu_.get(); }
  // 关闭其他标签页 (`others`) or 关闭右侧标签页 for `sheet`: each tab the
  // strip's rules name is closed as CloseTab closes it.
  void CloseTabsByCommand(TTabSheet& sheet, bool others);
  // A new tab right after `sheet` (after the pinned tabs for a pinned one),
  // in front, showing the page of `sheet`. What else a copy takes of its
  // tab goes here.
  TTabSheet* DuplicateTab(TTabSheet& sheet);

  // --- navigation ---
  void GoToAddress();
  void CmbURLDropDown();
  void btnBackClick();
  void BtnForwardClick();
  void BtnStopNavClick();
  void ToolBtnRefreshClick();
  void ToolBtnHomeClick();
  void SetBackEnabled(bool available);
  void SetForwardEnabled(bool available);
  void HistoryUrlSelected(Gtk::Widget* sender, const std::string& url);
  void FavoriteUrlSelected(Gtk::Widget* sender, const std::string& url);

  // --- browser events ---
  void WebBrowser1TitleChange(BrowserControl& sender, const std::string& title);
  void WebBrowser1StatusTextChange(BrowserControl& sender, const std::string& text);
  void WebBrowser1CommandStateChange(BrowserControl& sender, int command, bool enabled);
  void WebBrowser1DownloadComplete(BrowserControl& sender);
  void WebBrowser1BeforeNavigate2(BrowserControl& sender, const void* browser, const std::string& url, bool& cancel);
  void WebBrowser1DocumentComplete(BrowserControl& sender, const void* browser, const std::string& url);
  void WebBrowser1NewWindow2(BrowserControl& sender, BrowserControl*& new_browser, bool& cancel);
  void WebBrowser1AddressChange(BrowserControl& sender, const std::string& address);
  // A tab made to show one page whose page turned out a download goes: no
  // empty tab is left behind.
  void CloseTabMadeForADownload(BrowserControl& sender);
  void DocumentMouseOver();

  // --- keys and activation ---
  // A key of the shortcut table: taken when the focused control does not use it.
  bool KeyPressed(GdkEventKey* key);
  void RunKeyCommand(const BoundCommand& bound);
  // Escape has something to do in the tab in front (a load to stop, a
  // question to answer) before the page may have it.
  bool EscapeHasWork();
  // Brings tab `index` to the front as a click on it would.
  void ShowTab(int index);
  // A link opened in a new tab: right after the tab of `sender`, behind it
  // unless `to_front`; the address box and the focus stay where they are.
  void OpenLinkInNewTab(BrowserControl& sender, const std::string& uri, bool to_front);
  // A new tab after the one in front, in front, loading `address`.
  TTabSheet* OpenNewTab(const std::string& address, bool focus_address);
  // --- the new-tab page (new_tab.cpp) ---
  // Where the page's search box sends its words (the configured engine
  // unless set; tests point it at their own server).
  void SetNewTabSearchPrefix(std::string prefix) { new_tab_search_prefix_ = std::move(prefix); }
  // The addresses of closed tabs, the last closed last.
  const std::vector<std::string>& ClosedTabs() const { return closed_tabs_.Addresses(); }
  // Zooms the page of `browser` `steps` levels (0: back to 100%); the site
  // keeps the level for the rest of the run.
  void Zoom(TWebbrowser& browser, int steps);
  double ZoomOf(TWebbrowser& browser);
  // The zoom a page at `address` opens with: its site's.
  double ZoomForAddress(const std::string& address);
  // --- a page's full screen ---
  // A page shows one of its elements full screen: the window is full screen
  // with nothing but that page in it.
  bool PageFullScreen() const { return page_full_screen_; }
  // Everything comes back, and the page is told its full screen is over.
  void LeavePageFullScreen();

  // Returns whether the key was handled (F5 never is).
  bool FormShortCut(guint keyval);
  // The window went active or inactive; `other` is the window taking the
  // activation when known (else the active window of this process is used).
  void ActivationChanged(bool active, Gtk::Window* other);
  void CloseBrowserErrorWindow(Gtk::Window& window);

  // --- tools, help, highlight ---
  void Extras1Click();
  void N9Click();
  void C1Click();
  void InternetOptions1Click();
  void EnableIfDocument(BrowserControl* browser, Gtk::MenuItem& item);
  void btnSearchAndHighlightClick();
  bool edSearchAndHighlightKeyDown(guint keyval);
  void MnExitClick();
  void VumoAboutClick();
  void MnDemoClick();
  void OpenApplicationPath1Click();
  // A message to the user in a box of its own over the window.
  void ShowMessage(const std::string& text);
  Gtk::MessageDialog* MessageBox() const { return message_box_.get(); }
  // Something the user asked to keep (a typed address, a visit) could not be
  // written: said in the status bar every time, and in a box the first time
  // in a run, so that a full disk is noticed.
  void TellWriteFailure(const std::string& text);

  // --- what the window shows (for tests and assistive technology) ---
  TWebbrowser* WebBrowser1 = nullptr;
  WeakRef<TWebbrowser> FActiveBrowser;

  Gtk::ScrolledWindow ScrollBox1;
  Gtk::Fixed SbTooBar;
  Gtk::EventBox CoolBar1;
  Gtk::Box ToolBarMenu{Gtk::ORIENTATION_HORIZONTAL};
  TSpeedButton btnBack{67, 28};
  TSpeedButton BtnForward{26, 26};
  TSpeedButton BtnStopNav{20, 28};
  TSpeedButton BtnRefresh{22, 29};
  TSpeedButton BtnHome{27, 27};
  Gtk::Label LblHightLight;
  Gtk::Entry edSearchAndHighlight;
  TSpeedButton btnSearchAndHighlight{22, 26};
  Gtk::Box SbURL{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Layout UrlArea;
  Gtk::Label LblAdress;
  Gtk::ComboBoxText CmbURL{true};
  Gtk::Box Panel1{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button btnGo;
  Gtk::Box SbMain{Gtk::ORIENTATION_VERTICAL};
  // The tabs, shown by the strip's notebook.
  TabStrip PageTabs{StripHandlers()};
  Gtk::Notebook& PageControl = PageTabs.Notebook();
  TTabSheet* TabSheet1 = nullptr;
  TStatusBar StatusBar1;

  // The main menu, shown through the menu tool bar's buttons.
  TTopMenuItem MnFavori, N34, N41, MnHistory, Extras1, MnHelp;
  std::vector<Gtk::MenuButton*> ToolBarMenuButtons;
  Gtk::MenuItem N36, N37, N38, N40, N39;
  std::array<Gtk::MenuItem, 8> MailItems;
  Gtk::SeparatorMenuItem N25;
  Gtk::MenuItem N9, ViewSource1, InternetOptions1, Downloads1;
  Gtk::MenuItem MnDemo, VumoAbout;
  Gtk::SeparatorMenuItem N35;
  Gtk::MenuItem MnExit;
  Gtk::Menu PmApp;
  Gtk::MenuItem OpenApplicationPath1;
  Glib::RefPtr<Gdk::Pixbuf> ImageList1;  // the tab close glyph

  // The menus filled from the History and Favorites folders. Their items
  // live in MnHistory and MnFavori, so they go before those menus.
  std::unique_ptr<THistoryMenu> FHistoryMenu;
  std::unique_ptr<TFavoritesMenu> FFavoritesMenu;

  // The tab strip and its pages.
  TabStrip& Tabs() { return PageTabs; }
  TTabSheet* SheetOfTab(int index) { return PageTabs.At(index); }

 private:
  void BuildLayout();
  void LoadGlyphs();
  void BuildMenus();
  void BindToolBarMenu();
  void ApplyStyle();
  void ConnectBrowser(TWebbrowser& browser);
  void InstallMouseOverSink(BrowserControl& browser);
  // Shows what the tab in front remembers: its captions, address, buttons
  // and status; the browser references follow it. The address replaces an
  // edit in the box only when `end_address_edit`.
  void ShowFrontTab(bool end_address_edit = false);
  // `browser` is the browser of the tab in front.
  bool IsFront(const BrowserControl& browser) { return CurrentBrowser() == &browser; }
  void SetStatusOf(TWebbrowser& browser, const std::string& text);
  void SetStopOf(TWebbrowser& browser, bool can_stop);
  void ActivatePage(int index) { PageTabs.Activate(index); }
  void RemovePage(TTabSheet& sheet);
  TabStrip::Handlers StripHandlers();
  // A new page with its browser after page `after`, not brought to the front
  // and not loading yet; null when it could not be made.
  // `make_view` false: the tab's browser makes its view only once it loads.
  TTabSheet* AddTab(int after, const std::string& url, const std::string& caption, bool make_view = true);
  // A tab of the kept session or the closed tabs: its caption, title and
  // pin as kept; it loads its page (its history, or else its address) once
  // it is shown.
  TTabSheet* AddKeptTab(int after, const std::string& address, const TabDetails& details);
  TabDetails DetailsOfTab(int index);
  // An open tab whose web process a new tab opening `url` may share, or null.
  TWebbrowser* ProcessHostFor(const std::string& url);
  void SetCaption(const std::string& caption);
  // Shows `text` in the address box unless the user is editing it there.
  void SetAddressText(const std::string& text);
  // Shows `text` in the address box whatever it holds (the user's own choice).
  void ForceAddressText(const std::string& text);
  // The user has typed into the address box, and the edit is not over.
  bool AddressBeingEdited();
  // The edit is over (gone to, or reverted): the box follows the tab again.
  void EndAddressEdit() { address_edited_ = false; }
  void ConnectAddressBox();
  // A tab whose browser shows nothing yet: no page, no history, no load.
  bool HoldsNothingYet(TWebbrowser& browser);
  void GoToServiceAddress(std::string_view address);
  void LoadInCurrentBrowser(const std::string& url);

  void PageFullScreenChange(BrowserControl& sender, bool entering);
  // Hides the strips and makes the window full screen, or brings them back.
  void ShowPageFullScreen(bool on);
  // The page shown full screen must be the one in front, in its tab.
  void WatchFullScreen();

  // The open tabs changed: the session (if kept) is written soon.
  void SessionChanged();
  // What the session bridge reads of the tabs and asks of them.
  SessionBridge::Tabs SessionHandlers();
  // The offer bar leaves the window before its keeper goes.
  void StopKeepingSession();
  // Tabs left in the background for the set time give their views back
  // (sleeping_tabs.cpp): looked for now and then, once the window shows a tab.
  void WatchForTabsToSleep(int sleep_after_seconds);
  // The setting: how long a tab stays behind before it sleeps, in seconds.
  static int SleepAfterSeconds();
  void LookForTabsToSleep();
  // Whether the page of `sheet` may sleep: a tab behind, not pinned, awake.
  bool TabMaySleep(const TTabSheet& sheet);
  // Gives the page of `browser` its site's zoom.
  void ApplySiteZoom(TWebbrowser& browser);
  // What the new-tab page shows: the most visited sites, the top-level favorites.
  NewTabContent NewTabPageContent();
  void ServeNewTabPages();
  // What holds up the tabs' pages changed: their bars follow once the main
  // loop is idle (see held_pages.h).
  void HoldsChanged();
  // Each tab's hold bar says what holds up its page now; false: once.
  bool ShowHolds();
  // The user asks to go to the tab whose dialog holds up another.
  void GoToHolder(BrowserControl& holder);

  LifetimeToken lifetime_;
  sigc::connection sleep_watch_;
  std::unordered_map<const BrowserControl*, gint64> behind_since_;  // monotonic time each tab behind went there
  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box top_strip_{Gtk::ORIENTATION_HORIZONTAL};
  bool destroyed_ = false;
  bool tabs_follow_ = false;
  bool home_waits_ = false;  // the blank home page loads once its tab is shown
  unsigned processes_per_site_ = WebProcessesPerSiteHere();
  std::string new_tab_search_prefix_ = SearchQueryPrefix();
  bool address_edited_ = false;   // the user typed into the address box
  bool setting_address_ = false;  // the window itself puts text in the box
  StripPresses strip_presses_;
  std::unique_ptr<Gtk::Menu> tab_menu_;  // the last tab menu shown
  // A close of the window under way, while the pages answer.
  std::shared_ptr<CloseVote> window_close_;
  std::unique_ptr<Gtk::MessageDialog> message_box_;
  bool write_failure_shown_ = false;
  ClosedTabList closed_tabs_;
  WeakRef<TWebbrowser> full_screen_page_;
  bool page_full_screen_ = false;
  bool window_was_full_screen_ = false;  // before the page's full screen: left so after it
  SiteZoom site_zoom_;
  std::shared_ptr<PrintChoices> print_choices_ = std::make_shared<PrintChoices>();
  sigc::connection zoom_note_;
  bool holds_due_ = false;  // the tabs' hold bars are to be brought up to date
  // After the widgets they work on, so that they go before them.
  std::unique_ptr<AddressSuggestions> suggestions_;
  std::unique_ptr<DownloadsWindow> downloads_window_;
  std::unique_ptr<SessionKeeper> session_;
  SessionBridge session_tabs_{SessionHandlers()};
};

// The one main window of the process; null before it is made and after it
// is gone.
extern TfrmMyBrowser* frmMyBrowser;

// Appends the typed addresses, in the order the registry keeps them. A value
// that cannot be read as text ends the list with a failure.
void LoadTypedUrls(const std::function<void(const std::string&)>& append);

// Browser commands run through the document's command target.
void ExecFind(BrowserControl* browser);
void ExecViewSource(BrowserControl* browser);

}  // namespace velnor
