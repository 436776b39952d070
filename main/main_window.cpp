#include "main/main_window.h"

#include <glibmm/markup.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/image.h>
#include <gtkmm/stylecontext.h>

#include <utility>

#include "main/address_suggestions.h"
#include "main/browser_text.h"
#include "main/session_keeper.h"
#include "webbrowser/downloads_window.h"
#include "webbrowser/page_text.h"
#include "platform/process/application.h"
#include "platform/registry/browser_settings.h"
#include "platform/process/fpu.h"
#include "platform/base/guard.h"
#include "platform/profile/history_store.h"
#include "platform/process/product.h"
#include "platform/registry/registry.h"
#include "shell/menu_caption.h"
#include "system/bitmap_resources.h"
#include "system/mute_web_sound.h"
#include "webbrowser/wb_funcs.h"
#include "webbrowser/web_context.h"

namespace velnor {

TfrmMyBrowser* frmMyBrowser = nullptr;
RefPtr<TDocument> CurrentDocument;

namespace {

constexpr int kDesignWidth = 958;
constexpr int kDesignHeight = 749;
constexpr int kToolStripHeight = 33;
constexpr int kAddressStripHeight = 41;
constexpr int kStatusBarHeight = 19;
constexpr int kToolBarWidth = 481;
constexpr int kAddressBoxLeft = 72;
constexpr int kAddressBoxMargin = 150;
constexpr int kGoPanelWidth = 68;
constexpr int kHighlightMaxLength = 300;

// The window's look: the background colour FEFAF5 (blue-green-red), the
// Song face at 15 pixels, flat buttons and flat owner-drawn tabs.
constexpr const char* kStyle = R"CSS(
.velnor-main, .velnor-main *, menu, menu * {
  font-family: "宋体", "SimSun", "AR PL UMing CN", "AR PL UMing TW", serif;
  font-size: 15px;
}
.velnor-main, .velnor-strip, .velnor-status { background-color: #F5FAFE; }
.velnor-status-notice { color: #B00000; font-weight: bold; }
.velnor-highlight-label { color: #555555; }
.velnor-main entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; }
button.velnor-flat {
  padding: 0; margin: 0; min-height: 0; min-width: 0;
  border: 1px solid transparent; border-radius: 2px;
  background: transparent; box-shadow: none; text-shadow: none;
}
button.velnor-flat:hover { border-color: #B8CCE4; background-color: #E3EEFB; }
button.velnor-flat:active, button.velnor-flat:checked { background-color: #CFE0F5; }
notebook.velnor-tabs > header { background-color: #F5FAFE; padding: 0; border: none; }
notebook.velnor-tabs > header > tabs > tab {
  padding: 0; margin: 0 1px 0 0; min-height: 0; min-width: 0;
  border: none; background: transparent; box-shadow: none; outline: none;
}
notebook.velnor-tabs > stack { background-color: #FFFFFF; }
)CSS";

void InstallStyleOnce() {
  static bool installed = false;
  if (installed) return;
  auto screen = Gdk::Screen::get_default();
  if (!screen) return;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kStyle);
  Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  installed = true;
}

void SetItemCaption(Gtk::MenuItem& item, const std::string& caption) {
  item.set_use_underline(true);
  item.set_label(Mnemonic(caption));
}

}  // namespace

// ---------------------------------------------------------------- parts

TSpeedButton::TSpeedButton(int width, int height) {
  set_relief(Gtk::RELIEF_NONE);
  set_size_request(width, height);
  set_focus_on_click(false);
  get_style_context()->add_class("velnor-flat");
  content_.set_halign(Gtk::ALIGN_CENTER);
  content_.pack_start(image_, Gtk::PACK_SHRINK);
  content_.pack_start(caption_, Gtk::PACK_SHRINK);
  caption_.set_no_show_all(true);
  add(content_);
  content_.show();
  image_.show();
}

void TSpeedButton::SetGlyph(const Glib::RefPtr<Gdk::Pixbuf>& glyph) {
  glyph_ = glyph;
  if (glyph) {
    image_.set(glyph);
  } else {
    image_.clear();
  }
}

void TSpeedButton::SetCaption(const std::string& caption) {
  ShowCaption(caption);
  caption_.set_visible(!caption.empty());
  set_tooltip_text(caption);
}

void TSpeedButton::SetCaptionColor(const std::string& css_colour) {
  caption_colour_ = css_colour;
  ShowCaption(caption_.get_text());
}

void TSpeedButton::ShowCaption(const std::string& caption) {
  caption_.set_markup("<span foreground=\"" + caption_colour_ + "\">" + Glib::Markup::escape_text(caption) +
                      "</span>");
}

TStatusBar::TStatusBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  set_size_request(-1, kStatusBarHeight);
  get_style_context()->add_class("velnor-status");
  panel_.set_xalign(0);
  panel_.set_size_request(100, -1);
  panel_.set_ellipsize(Pango::ELLIPSIZE_END);
  panel_.set_margin_start(3);
  panel_.set_single_line_mode(true);
  pack_start(panel_, Gtk::PACK_EXPAND_WIDGET);
  // Page texts come and go in the panel; the notice stays beside it.
  notice_.set_no_show_all(true);
  notice_.set_margin_end(6);
  notice_.get_style_context()->add_class("velnor-status-notice");
  pack_end(notice_, Gtk::PACK_SHRINK);
}

// What a page puts there (a link's raw address) shows as one line of text.
void TStatusBar::SetPanelText(const std::string& text) { panel_.set_text(OneLineText(text, kMaxStatusChars)); }
std::string TStatusBar::PanelText() const { return panel_.get_text(); }

void TStatusBar::SetNotice(const std::string& text) {
  notice_.set_text(text);
  notice_.set_visible(!text.empty());
}

// ---------------------------------------------------------------- window

TfrmMyBrowser::TfrmMyBrowser(bool tabs_follow) : tabs_follow_(tabs_follow) {
  frmMyBrowser = this;
  set_title("Velnor浏览器");
  set_default_size(kDesignWidth, kDesignHeight);
  set_position(Gtk::WIN_POS_CENTER);
  get_style_context()->add_class("velnor-main");
  InstallStyleOnce();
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
  FormCreate();
}

TfrmMyBrowser::~TfrmMyBrowser() {
  // First: it reads the tabs one last time.
  session_.reset();
  zoom_note_.disconnect();
  FormDestroy();
  // Before the menu it fills and the pages it points into.
  FFavoritesMenu.reset();
  // The notebook switches pages as its pages go; that ends no full screen.
  page_full_screen_ = false;
  if (frmMyBrowser == this) frmMyBrowser = nullptr;
}

void TfrmMyBrowser::BuildLayout() {
  add(root_);

  // Top strip: navigation buttons and highlight box on the left, the menu tool bar after them.
  // It scrolls rather than holding the window wide.
  ScrollBox1.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
  ScrollBox1.set_shadow_type(Gtk::SHADOW_NONE);
  ScrollBox1.set_size_request(-1, kToolStripHeight);
  ScrollBox1.get_style_context()->add_class("velnor-strip");
  top_strip_.get_style_context()->add_class("velnor-strip");
  SbTooBar.set_size_request(kToolBarWidth, kToolStripHeight);
  SbTooBar.put(btnBack, 2, 2);
  SbTooBar.put(BtnForward, 71, 3);
  SbTooBar.put(BtnStopNav, 99, 2);
  SbTooBar.put(BtnRefresh, 121, 2);
  SbTooBar.put(BtnHome, 145, 3);
  LblHightLight.set_xalign(1.0);
  LblHightLight.set_size_request(70, 24);
  LblHightLight.get_style_context()->add_class("velnor-highlight-label");
  SbTooBar.put(LblHightLight, 176, 5);
  edSearchAndHighlight.set_max_length(kHighlightMaxLength);
  edSearchAndHighlight.set_size_request(208, 24);
  edSearchAndHighlight.set_width_chars(1);
  SbTooBar.put(edSearchAndHighlight, 249, 4);
  SbTooBar.put(btnSearchAndHighlight, 459, 3);
  top_strip_.pack_start(SbTooBar, Gtk::PACK_SHRINK);
  CoolBar1.get_style_context()->add_class("velnor-strip");
  ToolBarMenu.set_valign(Gtk::ALIGN_CENTER);
  CoolBar1.add(ToolBarMenu);
  ToolBarMenu.set_halign(Gtk::ALIGN_START);
  top_strip_.pack_start(CoolBar1, Gtk::PACK_EXPAND_WIDGET);
  ScrollBox1.add(top_strip_);
  root_.pack_start(ScrollBox1, Gtk::PACK_SHRINK);

  // Address strip: label, address box from x = 72, the Go button on a panel at the right.
  SbURL.set_size_request(-1, kAddressStripHeight);
  SbURL.get_style_context()->add_class("velnor-strip");
  UrlArea.set_size_request(kAddressBoxLeft + 10, kAddressStripHeight);
  UrlArea.get_style_context()->add_class("velnor-strip");
  LblAdress.set_xalign(1.0);
  LblAdress.set_size_request(kAddressBoxLeft - 6, 26);
  UrlArea.put(LblAdress, 0, 8);
  // The address box's width is set by FormResize, not by its own request.
  CmbURL.set_size_request(1, 26);
  UrlArea.put(CmbURL, kAddressBoxLeft, 7);
  SbURL.pack_start(UrlArea, Gtk::PACK_EXPAND_WIDGET);
  Panel1.set_size_request(kGoPanelWidth, kAddressStripHeight);
  Panel1.get_style_context()->add_class("velnor-strip");
  btnGo.set_label("转到");
  btnGo.set_relief(Gtk::RELIEF_NONE);
  // As in every browser, the keyboard stays where it was: in the box.
  btnGo.set_focus_on_click(false);
  btnGo.get_style_context()->add_class("velnor-flat");
  btnGo.set_valign(Gtk::ALIGN_CENTER);
  btnGo.set_halign(Gtk::ALIGN_CENTER);
  btnGo.set_size_request(56, 26);
  Panel1.pack_start(btnGo, Gtk::PACK_EXPAND_WIDGET);
  SbURL.pack_end(Panel1, Gtk::PACK_SHRINK);
  root_.pack_start(SbURL, Gtk::PACK_SHRINK);

  // Client area: the tab strip with the designed first page.
  SbMain.pack_start(PageControl, Gtk::PACK_EXPAND_WIDGET);
  root_.pack_start(SbMain, Gtk::PACK_EXPAND_WIDGET);
  root_.pack_start(StatusBar1, Gtk::PACK_SHRINK);
  StatusBar1.SetNotice(WebSandboxNotice());

  TabSheet1 = &PageTabs.AddFirst();
  WebBrowser1 = Gtk::make_managed<TWebbrowser>(*this);
  TabSheet1->SetBrowser(*WebBrowser1);
  ConnectBrowser(*WebBrowser1);
  WebBrowser1->set_has_tooltip(true);

  // Navigation and highlight.
  btnGo.signal_clicked().connect([this] { GoToAddress(); });
  // The suggestions see the box's keys first: Escape closes them before it
  // gives the page's address back.
  suggestions_ = std::make_unique<AddressSuggestions>(
      *CmbURL.get_entry(), [this] { return AddressBeingEdited(); },
      [this](const std::string& url) {
        CmbURL.get_entry()->set_text(url);
        GoToAddress();
      });
  ConnectAddressBox();
  CmbURL.property_popup_shown().signal_changed().connect([this] {
    if (CmbURL.property_popup_shown().get_value()) ReportFailures([this] { CmbURLDropDown(); });
  });
  btnBack.signal_clicked().connect([this] { btnBackClick(); });
  BtnForward.signal_clicked().connect([this] { BtnForwardClick(); });
  BtnStopNav.signal_clicked().connect([this] { BtnStopNavClick(); });
  BtnRefresh.signal_clicked().connect([this] { ToolBtnRefreshClick(); });
  BtnHome.signal_clicked().connect([this] { ToolBtnHomeClick(); });
  edSearchAndHighlight.signal_changed().connect([this] { btnSearchAndHighlightClick(); });
  edSearchAndHighlight.signal_key_press_event().connect(
      [this](GdkEventKey* key) { return edSearchAndHighlightKeyDown(key->keyval); }, false);
  btnSearchAndHighlight.signal_clicked().connect([this] { btnSearchAndHighlightClick(); });

}

void TfrmMyBrowser::LoadGlyphs() {
  BtnStopNav.SetGlyph(LoadGlyph(glyphs::kStop));
  BtnRefresh.SetGlyph(LoadGlyph(glyphs::kRefresh));
  BtnHome.SetGlyph(LoadGlyph(glyphs::kHome));
  btnSearchAndHighlight.SetGlyph(LoadGlyph(glyphs::kHighlightSearch));
  if (auto go = LoadGlyph(glyphs::kGo)) {
    btnGo.set_image(*Gtk::make_managed<Gtk::Image>(go));
    btnGo.set_always_show_image(true);
  }
  ImageList1 = LoadGlyph(glyphs::kTabClose);
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
  for (auto name : {glyphs::kAppIcon16, glyphs::kAppIcon32, glyphs::kAppIcon48, glyphs::kAppIcon128})
    if (auto icon = LoadGlyph(name)) icons.push_back(icon);
  set_icon_list(icons);
  // Going back and forward is not possible before the first page.
  SetBackEnabled(false);
  SetForwardEnabled(false);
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
    home_waits_ = tabs_follow_ && BrowserControl::HomeAddress() == "about:blank";
    if (!home_waits_) WebBrowser1->GoHome();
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

void TfrmMyBrowser::FormResize() {
  const int width = get_allocated_width();
  if (width <= 1 || !UrlArea.get_realized()) return;
  int minimum = 0;
  int natural = 0;
  CmbURL.get_preferred_height(minimum, natural);
  Gtk::Allocation box(kAddressBoxLeft, (kAddressStripHeight - natural) / 2, std::max(1, width - kAddressBoxMargin),
                      natural);
  CmbURL.size_allocate(box);
}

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
  if (std::exchange(write_failure_shown_, true)) return;
  ShowMessage(text);
}

void TfrmMyBrowser::ShowMessage(const std::string& text) {
  message_box_ = std::make_unique<Gtk::MessageDialog>(*this, text, false, Gtk::MESSAGE_WARNING, Gtk::BUTTONS_OK, true);
  message_box_->set_title(CaptionTable.ProductName);
  message_box_->signal_response().connect([this](int) { message_box_->hide(); });
  message_box_->show();
}

}  // namespace velnor
