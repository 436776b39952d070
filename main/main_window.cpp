#include "main/main_window.h"

#include <gtkmm/stylecontext.h>

#include <utility>

#include "main/address_suggestions.h"
#include "main/browser_text.h"
#include "main/session_keeper.h"
#include "main/window_style.h"
#include "platform/base/guard.h"
#include "platform/process/application.h"
#include "platform/process/fpu.h"
#include "platform/process/product.h"
#include "platform/profile/history_store.h"
#include "platform/registry/browser_settings.h"
#include "platform/registry/registry.h"
#include "shell/menu_caption.h"
#include "system/bitmap_resources.h"
#include "system/mute_web_sound.h"
#include "webbrowser/downloads_window.h"
#include "webbrowser/page_text.h"
#include "webbrowser/wb_funcs.h"
#include "webbrowser/web_context.h"

namespace velnor {

TfrmMyBrowser* frmMyBrowser = nullptr;
RefPtr<TDocument> CurrentDocument;

namespace {

constexpr int kDesignWidth = 958;
constexpr int kDesignHeight = 749;

void SetItemCaption(Gtk::MenuItem& item, const std::string& caption) {
  item.set_use_underline(true);
  item.set_label(Mnemonic(caption));
}

}  // namespace

// ---------------------------------------------------------------- window

TfrmMyBrowser::TfrmMyBrowser(bool tabs_follow) : tabs_follow_(tabs_follow) {
  frmMyBrowser = this;
  set_title("Velnor浏览器");
  set_default_size(kDesignWidth, kDesignHeight);
  set_position(Gtk::WIN_POS_CENTER);
  get_style_context()->add_class("velnor-main");
  InstallWindowStyle();
  BuildLayout();
  WatchFullScreen();
  BuildMenus();
  LoadGlyphs();
  show_all_children();
  maximize();
  BindToolBarMenu();

  // Key preview: the window sees shortcut keys before the focused control.
  signal_key_press_event().connect([this](GdkEventKey* key) { return FormShortCut(key->keyval); }, false);
  signal_key_press_event().connect([this](GdkEventKey* key) { return KeyPressed(key); }, false);
  UrlArea.signal_size_allocate().connect([this](Gtk::Allocation&) { FormResize(); }, true);
  signal_show().connect([this] { FormShow(); });
  // The window's close button asks the pages first.
  signal_delete_event().connect(
      [this](GdkEventAny*) {
        DiscardFailures([this] { CloseWindow(); });
        return true;
      },
      false);
  property_is_active().signal_changed().connect([this] { ActivationChanged(is_active(), nullptr); });
  ServeNewTabPages();
  FormCreate();
}

TfrmMyBrowser::~TfrmMyBrowser() {
  // First: it reads the tabs one last time.
  StopKeepingSession();
  // New-tab pages opened from now on show nothing of this window's.
  ServeNewTabPage(SharedWebContext(), {});
  zoom_note_.disconnect();
  FormDestroy();
  // Before the menu it fills and the pages it points into.
  FFavoritesMenu.reset();
  // The notebook switches pages as its pages go; that ends no full screen.
  page_full_screen_ = false;
  if (frmMyBrowser == this) frmMyBrowser = nullptr;
}

void TfrmMyBrowser::FormCreate() {
  // The toolkit double-buffers every widget already.
  Application::Instance().SetHintHidePause(5000);
  DiscardFailures([this] {
    FillCaptionTable();
    ApplyCaptions();
    SetFloatingPointControl();
    // The first page starts loading before the menus are built. A blank one
    // behind tabs that are about to open costs nothing until it is shown.
    FActiveBrowser = WebBrowser1;
    const std::string home = BrowserControl::HomeAddress();
    home_waits_ = tabs_follow_ && (home == "about:blank" || IsNewTabAddress(home));
    if (!home_waits_) WebBrowser1->GoHome();
    // A waiting new-tab page is named as it will be once shown.
    if (home_waits_ && IsNewTabAddress(home) && TabSheet1) TabSheet1->SetCaption(std::string(kNewTabTitle));
    if (auto store = platform::HistoryStore::Default()) {
      // A damaged store was moved aside when it opened: that is said once, here.
      store->SetProblemListener([this](platform::HistoryStore::Problem problem, const std::string& text) {
        if (problem == platform::HistoryStore::Problem::MovedAside) {
          ShowMessage(text);
        } else {
          TellWriteFailure(text);
        }
      });
      // Visits older than the days to keep go before the menu lists them.
      store->ExpireOlderThan(browser_settings::ReadHistoryDays());
    }
    FHistoryMenu = std::make_unique<THistoryMenu>();
    FHistoryMenu->HistoryRootItem = &MnHistory.Submenu;
    FHistoryMenu->BuildMenu();
    FHistoryMenu->OnURLSelected = [this](Gtk::Widget* sender, const std::string& url) {
      HistoryUrlSelected(sender, url);
    };
    FFavoritesMenu = std::make_unique<TFavoritesMenu>(this);
    FFavoritesMenu->OnURLSelected = [this](Gtk::Widget* sender, const std::string& url) {
      FavoriteUrlSelected(sender, url);
    };
    FFavoritesMenu->Webbrowser = WebBrowser1;
    FFavoritesMenu->FavoritesRootItem = &MnFavori.Submenu;
    FFavoritesMenu->BuildMenu();
    LoadTypedUrls([this](const std::string& address) { CmbURL.append(address); });
    MuteNavigationSound();
  });
}

void TfrmMyBrowser::ApplyCaptions() {
  SetCaption(FormatMainCaption(get_title(), CaptionTable.ProductName, AppVersion));
  LblHightLight.set_text(CaptionTable.HighlightCaption);
  btnBack.SetCaption(CaptionTable.BackCaption);
  LblAdress.set_text(CaptionTable.AddressCaption);
  SetItemCaption(InternetOptions1, CaptionTable.InternetOptionsCaption);
  SetItemCaption(MnDemo, CaptionTable.DemoCaption);
  SetItemCaption(VumoAbout, CaptionTable.AboutCaption);
  SetItemCaption(MnExit, CaptionTable.ExitCaption);
}

void TfrmMyBrowser::FormShow() { FormResize(); }

// The destructor calls this too, so destroyed_ makes a second call do nothing. It undoes what
// FormCreate set up outside the window: the navigation sound and the store's listener, which would
// otherwise call into a window that is gone.
void TfrmMyBrowser::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  DiscardFailures([this] {
    RestoreNavigationSound();
    FHistoryMenu.reset();
    if (auto store = platform::HistoryStore::Default()) store->SetProblemListener(nullptr);
  });
}

void TfrmMyBrowser::SetCaption(const std::string& caption) { set_title(caption); }

void TfrmMyBrowser::TellWriteFailure(const std::string& text) {
  StatusBar1.SetPanelText(text);
  // exchange returns the old value and sets the flag in one step: the first failure finds false
  // and goes on to the box, later ones find true and stop at the status bar.
  if (std::exchange(write_failure_shown_, true)) return;
  ShowMessage(text);
}

// Does not wait for an answer: the box is modal, but the call returns as soon as it is shown.
// There is one box at a time, and a new message destroys the one before. The text is shown as
// plain text, not markup.
void TfrmMyBrowser::ShowMessage(const std::string& text) {
  message_box_ = std::make_unique<Gtk::MessageDialog>(*this, text, false, Gtk::MESSAGE_WARNING, Gtk::BUTTONS_OK, true);
  message_box_->set_title(CaptionTable.ProductName);
  // The box is only hidden, because destroying it inside its own signal would delete the object
  // still emitting it. It lives on until the next message or the end of the window.
  message_box_->signal_response().connect([this](int) { message_box_->hide(); });
  message_box_->show();
}

}  // namespace velnor
