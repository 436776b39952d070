#pragma once
// The browser control: one WebKitWebView behind the members and events the
// window uses (document, address, busy and ready state, back, forward, home,
// stop, refresh, navigate; status text, title, command state, download
// complete, before navigate, document complete, new window, close request).
//
// The engine view is made on first use, so that a control handed back for a
// new window can make its view related to the opener's, as the engine needs.
// The state of its loads (and lost loads), titles, stand-in pages, gesture
// allowances, web process and closing is kept by parts of its own (the
// headers below); the members here are its face and delegate to them.
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/gobject_ref.h"
#include "platform/base/lifetime.h"
#include "platform/base/ref_counted.h"
#include "webbrowser/close_question.h"
#include "webbrowser/displayed_address.h"
#include "webbrowser/document.h"
#include "webbrowser/engine_requests.h"
#include "webbrowser/gesture_allowance.h"
#include "webbrowser/load_state.h"
#include "webbrowser/lost_load.h"
#include "webbrowser/page_host.h"
#include "webbrowser/page_process.h"
#include "webbrowser/page_requests.h"
#include "webbrowser/page_title.h"
#include "webbrowser/stand_in_pages.h"
#include "webbrowser/visit_title_writer.h"
#include "webbrowser/windows/page_printing.h"

namespace velnor {

inline constexpr int CSC_NAVIGATEFORWARD = 1;
inline constexpr int CSC_NAVIGATEBACK = 2;

inline constexpr int REFRESH_NORMAL = 0;
inline constexpr int REFRESH_COMPLETELY = 3;

class BrowserWindows;

class BrowserControl : public Gtk::Box, public PageHost {
 public:
  BrowserControl();
  ~BrowserControl() override;
  BrowserControl(const BrowserControl&) = delete;
  BrowserControl& operator=(const BrowserControl&) = delete;

  // --- properties ---
  // The object handed back from a new-window request to receive the window.
  BrowserControl* Application() { return this; }
  // The current page's document; null while nothing has been loaded.
  RefPtr<TDocument> Document() const override { return document_; }
  std::string LocationURL() const override;
  // The address to show for the page: what the user asked for until it
  // commits, then the committed address (see DisplayedAddress).
  const std::string& DisplayAddress() const { return address_.Shown(); }
  bool Busy() const;
  // A load was asked for and is not over: waiting for the engine to start
  // it, loading (with or without a document yet), or finishing.
  bool LoadUnderWay() const { return Busy() || requests_.Waiting(); }
  int ReadyState() const;
  bool Silent() const { return silent_; }
  void SetSilent(bool silent) { silent_ = silent; }
  bool Visible() const { return get_visible(); }
  void SetVisible(bool visible) { set_visible(visible); }

  // --- methods ---
  void GoBack();
  void GoForward();
  // Goes to the home page of the options ("about:blank" when none is set).
  void GoHome();
  static std::string HomeAddress();
  void Stop();
  void Refresh();
  void Refresh2(int level);
  // Loads an absolute URI, or a local absolute path as a file: URI.
  void Navigate(const std::string& url);
  // What Navigate asks the engine to load for `url`.
  static std::string UriToLoad(const std::string& url);

  // --- events; the sender comes first ---
  sigc::signal<void(BrowserControl&, const std::string&)> OnStatusTextChange;
  sigc::signal<void(BrowserControl&, const std::string&)> OnTitleChange;
  sigc::signal<void(BrowserControl&, int, bool)> OnCommandStateChange;
  sigc::signal<void(BrowserControl&)> OnDownloadComplete;
  // (sender, browser of the navigating frame, address, cancel)
  sigc::signal<void(BrowserControl&, const void*, const std::string&, bool&)> OnBeforeNavigate2;
  // (sender, browser of the completed document, address): the browser is the
  // sender's Application() only for the top-level document.
  sigc::signal<void(BrowserControl&, const void*, const std::string&)> OnDocumentComplete;
  // (sender, new browser out, cancel): a page asks for a new window.
  sigc::signal<void(BrowserControl&, BrowserControl*&, bool&)> OnNewWindow2;
  // (sender, address): the address to show for the page changed.
  sigc::signal<void(BrowserControl&, const std::string&)> OnAddressChange;
  // (sender, address, to front): a link the user asked to open in a new tab
  // (middle click, Ctrl+click, the context menu); Shift brings it to the front.
  sigc::signal<void(BrowserControl&, const std::string&, bool)> OnOpenInNewTab;
  // (sender, download): a download the page started goes ahead.
  sigc::signal<void(BrowserControl&, WebKitDownload*)> OnDownloadStarted;
  // (sender): the page's icon, its sound, its muting or whether it loads
  // changed; read them from View().
  sigc::signal<void(BrowserControl&)> OnFaceChange;
  // (sender, steps): Ctrl and the wheel over the page; up is positive.
  sigc::signal<void(BrowserControl&, int)> OnZoomRequest;
  // Opens an address of another program's scheme (mailto:, tel: ...) with
  // that program. The default asks the desktop; tests put in their own.
  void SetOpenElsewhere(std::function<void(const std::string&)> open) { open_elsewhere_ = std::move(open); }
  // (sender, entering): the page shows one of its elements over the whole
  // window (element.requestFullscreen()), or that ended. The control never
  // changes the window itself: the window decides how to show it.
  sigc::signal<void(BrowserControl&, bool)> OnFullScreenChange;
  bool ShowsFullScreen() const { return full_screen_; }
  // Ends the page's full screen: the control says so at once, and the page
  // is told (a page that does not answer cannot hold it).
  void LeaveFullScreen();
  // The bar of what the page asks of the user (dialogs, permissions, logins).
  PageRequestBar& RequestBar() { return request_bar_; }
  // The user asks to print the page (Ctrl+P): the print dialog, over the
  // window and not modal; one at a time, closed when the tab goes or moves on.
  void Print();
  // The print dialog while it is open, else null.
  GtkWindow* PrintDialog() const { return printing_.Dialog(); }
  // Where the choices of the last print dialog are kept for the next one
  // (every tab of a window shares them).
  void SetPrintChoices(std::shared_ptr<PrintChoices> choices) { print_choices_ = std::move(choices); }
  // The zoom each page gets as it commits, by its address.
  void SetZoomRule(std::function<double(const std::string&)> rule) { zoom_rule_ = std::move(rule); }

  // Shows a text of the control's own (download progress) as its status text.
  void ShowStatus(const std::string& text) override { EmitStatus(text); }

  // The page asked to close its window. The default does nothing.
  virtual void CloseRequested() {}

  // The user asks to close the page: the page's leave-page question comes
  // first, and `answer` gets whether it may close (false: the user stayed).
  // `asking` is told when the question shows. A page that shows nothing, or
  // cannot answer, may close at once.
  void AskToClose(std::function<void(bool agreed)> answer, std::function<void()> asking);
  bool ClosePending() const { return close_.Pending(); }

  // Whether a download the page starts now may go ahead: one download per
  // user gesture (a press or a key in the page), so a page cannot start
  // downloads in a loop on its own. Counts the download when it may.
  bool TakeDownloadAllowance() override { return allowances_.downloads.Take(); }

  // The command target behind the document (find, source, options).
  HRESULT ExecBrowserCommand(unsigned id) override;
  // The control's own windows; null until a command first shows one.
  BrowserWindows* Windows() const { return windows_.get(); }

  const LifetimeToken& Lifetime() const override { return lifetime_; }

  // Whether the control has shown a page of its own (a load committed).
  bool HasShownAPage() const { return !last_location_.empty() && last_location_ != "about:blank"; }

  // Whether the page that says the page stopped working is up (until the
  // next load starts).
  bool ShowsCrashPage() const { return stand_ins_.ShowsCrashPage(); }

  // The engine view, made on first use.
  WebKitWebView* View() override;
  bool HasView() const override { return view_ != nullptr; }

  // Whether a new tab opening a page of `site` (see SiteOf) may run in this
  // control's web process: it serves that site, or nothing but blank pages yet.
  bool CanShareProcessFor(const std::optional<std::string>& site) const { return view_ && process_.Serves(site); }
  // Makes the view of a tab about to open `uri`: in `host`'s web process
  // when given, else in a process of its own; either way that process now
  // serves the site of `uri`. Only before the view exists.
  void ChooseProcess(BrowserControl* host, const std::string& uri);
  // The web process this control's view runs in, as far as the browser
  // knows, and how many controls share it.
  const ProcessGroup& Process() const { return process_.Group(); }
  long ProcessShareCount() const { return process_.ShareCount(); }

  // Runs a function in the top frame, in the browser's own script world,
  // with `arguments` (a GVariant a{sv} of strings, numbers and booleans,
  // floating or owned; may be null) as its named arguments. Results are
  // ignored.
  void RunPageFunction(const char* body, GVariant* arguments) override;
  // The same, handing the function's result to `done`: a string (s), a
  // number (d) or a boolean (b), or null for any other value and on failure.
  // `done` runs even when the browser is gone by then; it must not assume
  // the browser still exists.
  using PageResult = std::function<void(GVariant* result)>;
  void RunPageFunction(const char* body, GVariant* arguments, PageResult done);
  // Moves the keyboard focus into the page.
  void FocusPage() override;

  // --- the page's history, kept apart from its view (browser_control_history.cpp) ---
  // The engine's serialised back/forward list of the page (each entry with
  // its scroll position); the kept one while the control waits to load;
  // "" when there is none yet.
  std::string HistoryState() const;
  // The control shows nothing and loads nothing until LoadKept: then it
  // brings back `history` (when it is one the browser may open again, see
  // page_history.h), else it opens `address`. Only before the view exists.
  void KeepForLater(const std::string& address, std::string history);
  bool WaitsToLoad() const { return kept_page_.has_value(); }
  // Makes the view, in `process_host`'s web process when given, and brings
  // the kept page back where it was.
  void LoadKept(BrowserControl* process_host);
  // Whether the page may give its view back now: it shows a page, is not
  // loading, plays no sound, uses no camera or microphone, shows nothing
  // full screen, and nothing of it waits for the user (a question, a close,
  // a print dialog).
  bool MaySleep() const;
  // Asks the page whether it holds typed form text; `answer` gets it (true
  // also when the page cannot say) and runs even when the control is gone.
  void AskHoldsTypedText(std::function<void(bool holds)> answer);
  // Gives the view and its web process back, keeping the page's history
  // (its scroll position too): the control then waits to load as after
  // KeepForLater. False, with nothing done, when the page may not sleep.
  bool Sleep();

 private:
  class Engine;
  friend class Engine;
  // --- what the windows, the document and the downloads need (page_host.h) ---
  Gtk::Window* TopWindow() override;
  WebKitWebsiteDataManager* SiteData() override;
  void DownloadStarted(WebKitDownload* download) override;

  void MakeView(WebKitWebView* related);
  // A view of its own web process, for a tab about to open `uri`.
  void MakeUnrelatedView(const std::string& uri);
  // Makes `made` (a view that no control has yet) this control's view.
  void AttachView(GObject* made);
  // Puts `history` in the view and loads its current entry; false when it
  // is no history the browser may open again.
  bool RestoreHistory(const std::string& history);
  // The view leaves the control (and is destroyed once the engine is off the
  // stack); the control holds no view after it.
  void ReleaseView();
  void NewDocument();
  void ReportTitle(const std::string& title);
  // The top-level page is complete: history, status, document complete.
  void Complete(const std::string& uri);
  void EmitStatus(const std::string& text);
  void EmitCommandState();
  // The web process behind the page went away: its tab says so, with a
  // button that loads the page again.
  void ShowCrashPage(WebKitWebProcessTerminationReason reason);
  void ShowAddress(bool changed);
  // Presses and keys in the page count as gestures; Ctrl and the wheel zoom.
  void ConnectInput();
  // --- what the page asks of the user (see page_requests.h) ---
  void ConnectPageRequests();
  void ConnectFullScreen();
  // The page's full screen is over (it ended it, left the page, or went away).
  void FullScreenEnded();
  // The user answered one of the page's dialogs (or print dialogs) now.
  void DialogAnswered(bool block_more);
  // Asked whether to leave the page, the user stayed.
  void StayedOnPage();
  // The page calls print(): the dialog, or, soon after the last one or
  // while the tab is behind, a question in the bar first.
  void PageAsksToPrint(WebKitPrintOperation* operation);
  void OpenPrintDialog(const GObjectRef<WebKitPrintOperation>& operation);
  // Shows the page that says why `uri` could not be loaded, in its place.
  void ShowErrorPage(LoadProblem problem, const std::string& uri, const std::string& detail);
  // The engine refuses a port without a word: a load of it commits a blank
  // page instead (measured), and a link to it does nothing. True when the
  // commit of `committed_uri` was that; the tab then says why.
  bool RefusedPortCommitted(const std::string& committed_uri);
  // The page observer's report of a link the user followed.
  void LinkFollowed(GVariant* report);
  // A navigation to another program's scheme: opened by that program after a
  // user's gesture, once per gesture, never without one. True when taken.
  bool OpenElsewhere(const std::string& uri, bool user_gesture);
  void OpenElsewhereNow(const std::string& uri);
  // A link clicked with the middle button or with Ctrl goes to a new tab.
  bool OpenInNewTab(WebKitNavigationAction* action, const std::string& uri);
  // Loads `uri` in the view, as the page's own load (see lost_load.h).
  void LoadUri(const std::string& uri);
  // Watches for a load the engine dropped without a word (see lost_load.h).
  void WatchForLostLoads();
  void RecoverLostLoad();
  // The page's address changed without a load (pushState, a #fragment): the
  // address, and the title of a page known by its address, follow.
  void WatchSameDocumentMoves();
  void CheckForSameDocumentMove();
  // The same, at once.
  void LookForSameDocumentMove();
  // Runs a load, reload or history step of the engine's: what its address
  // becomes meanwhile is the browser's own request.
  void AskEngine(const std::function<void()>& call);
  // Completes load `generation` once its title is known (the page's answer,
  // or the engine's title when the page did not answer in time).
  void FinishWithTitle(int generation, const std::string& uri, const std::string& title);

  LifetimeToken lifetime_;
  std::function<double(const std::string&)> zoom_rule_;
  std::function<void(const std::string&)> open_elsewhere_;
  PageRequestBar request_bar_;
  CloseQuestion close_;  // closes the user asked for, waiting for the page
  DialogFlood dialog_flood_;
  bool dialogs_blocked_ = false;  // the user blocked the page's dialogs (and print requests)
  bool full_screen_ = false;      // the page shows an element full screen
  PagePrinting printing_{[this] { DialogAnswered(false); },
                         [this](const std::string& why) { EmitStatus("无法打印：" + why); }};
  std::shared_ptr<PrintChoices> print_choices_ = std::make_shared<PrintChoices>();
  GestureAllowances allowances_;
  WebKitWebView* view_ = nullptr;       // this box's child
  GObjectRef<WebKitWebView> view_ref_;  // keeps it until the engine is done with it
  RefPtr<TDocument> document_;
  std::unique_ptr<BrowserWindows> windows_;
  PageProcess process_;
  GObjectRef<WebKitWebView> process_starter_;  // see MakeUnrelatedView
  std::string adopted_uri_;                    // the page a view taken over loads, until Navigate
  StandInPages stand_ins_;
  LoadState load_;
  PageTitle title_;
  std::string last_location_;  // kept when the web process goes away
  LostLoad lost_load_;
  DisplayedAddress address_;
  EngineRequests requests_;
  sigc::connection title_deadline_;  // a title question that is not answered
  sigc::connection same_document_check_;
  int asking_engine_ = 0;          // inside AskEngine
  std::string asked_address_;      // the view's address from an engine request not started yet
  VisitTitleWriter title_writer_;  // late titles to the history, spaced
  bool silent_ = false;
  struct KeptPage {
    std::string address;
    std::string history;
  };
  std::optional<KeptPage> kept_page_;  // see KeepForLater
  sigc::connection reload_on_show_;    // made with the first view, kept across views
  char frame_identity_ = 0;            // the "browser" of frame events: never this
};

}  // namespace velnor
