// The main menu, shown through the menu tool bar, and the popup menu.
#include <gtkmm/accellabel.h>

#include "main/main_window.h"
#include "platform/base/guard.h"
#include "platform/process/product_settings.h"
#include "webbrowser/downloads_window.h"

namespace velnor {
namespace {

constexpr int kMenuButtonWidth = 67;
constexpr int kMenuButtonHeight = 23;

void Append(Gtk::Menu& menu, Gtk::MenuItem& item, const std::string& caption = "") {
  if (!caption.empty()) {
    item.set_use_underline(true);
    item.set_label(caption);
  }
  menu.append(item);
}

}  // namespace

void TfrmMyBrowser::BuildMenus() {
  MnFavori.Caption = "收藏";
  N34.Caption = "搜索";
  N41.Caption = "邮箱";
  MnHistory.Caption = "历史";
  Extras1.Caption = "工具";
  MnHelp.Caption = "帮助";

  // 搜索: the search engines, each opened like a typed address.
  Gtk::MenuItem* engines[] = {&N36, &N37, &N38, &N40, &N39};
  for (std::size_t i = 0; i < settings::kSearchEngines.size(); ++i) {
    const auto& engine = settings::kSearchEngines[i];
    Append(N34.Submenu, *engines[i], std::string(engine.caption));
    engines[i]->signal_activate().connect([this, address = engine.address] { GoToServiceAddress(address); });
  }

  // 邮箱: the web-mail services.
  for (std::size_t i = 0; i < settings::kWebMail.size(); ++i) {
    const auto& mail = settings::kWebMail[i];
    Append(N41.Submenu, MailItems[i], std::string(mail.caption));
    MailItems[i].set_use_underline(false);
    MailItems[i].signal_activate().connect([this, address = mail.address] { GoToServiceAddress(address); });
  }

  // 工具
  Append(Extras1.Submenu, N25);
  Append(Extras1.Submenu, N9, "查找文本");
  Append(Extras1.Submenu, ViewSource1, "源文件(_C)");
  Append(Extras1.Submenu, Downloads1, "下载(_D)");
  Append(Extras1.Submenu, InternetOptions1, "Internet选项(_O)");
  Extras1.Submenu.signal_show().connect([this] { Extras1Click(); });
  N9.signal_activate().connect([this] { ReportFailures([this] { N9Click(); }); });
  ViewSource1.signal_activate().connect([this] { ReportFailures([this] { C1Click(); }); });
  Downloads1.signal_activate().connect([this] { DiscardFailures([this] { Downloads().ShowOver(this); }); });
  InternetOptions1.signal_activate().connect([this] { InternetOptions1Click(); });

  // 帮助: F1 is shown beside the demonstration item but is no key of the window.
  Append(MnHelp.Submenu, MnDemo, "实例演示(_D)");
  if (auto* label = dynamic_cast<Gtk::AccelLabel*>(MnDemo.get_child()))
    label->set_accel(GDK_KEY_F1, Gdk::ModifierType(0));
  Append(MnHelp.Submenu, VumoAbout, "关于Velnor浏览器(_A)");
  Append(MnHelp.Submenu, N35);
  Append(MnHelp.Submenu, MnExit, "关闭(_C)");
  MnDemo.signal_activate().connect([this] { MnDemoClick(); });
  VumoAbout.signal_activate().connect([this] { VumoAboutClick(); });
  MnExit.signal_activate().connect([this] { MnExitClick(); });

  // The popup menu of the tab strip and the menu tool bar.
  Append(PmApp, OpenApplicationPath1, "打开所在的文件夹");
  OpenApplicationPath1.signal_activate().connect([this] { OpenApplicationPath1Click(); });

  for (TTopMenuItem* top : {&MnFavori, &N34, &N41, &MnHistory, &Extras1, &MnHelp}) top->Submenu.show_all();
  PmApp.show_all();
}

void TfrmMyBrowser::BindToolBarMenu() {
  // Each button takes its caption from its menu item once, here.
  for (TTopMenuItem* top : {&MnFavori, &N34, &N41, &MnHistory, &Extras1, &MnHelp}) {
    auto* button = Gtk::make_managed<Gtk::MenuButton>();
    button->set_label(top->Caption);
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_size_request(kMenuButtonWidth, kMenuButtonHeight);
    button->get_style_context()->add_class("velnor-flat");
    button->set_focus_on_click(false);
    button->set_popup(top->Submenu);
    if (auto* arrow = button->get_image()) arrow->hide();
    ToolBarMenu.pack_start(*button, Gtk::PACK_SHRINK);
    ToolBarMenuButtons.push_back(button);
    button->show();
  }
  // A right click on the menu tool bar, on a button or beside them, shows the popup menu.
  const auto popup = [this](GdkEventButton* event) {
    if (event->type != GDK_BUTTON_PRESS || event->button != 3) return false;
    PmApp.popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
    return true;
  };
  CoolBar1.add_events(Gdk::BUTTON_PRESS_MASK);
  CoolBar1.signal_button_press_event().connect(popup, false);
  for (Gtk::MenuButton* button : ToolBarMenuButtons) button->signal_button_press_event().connect(popup, false);
}

}  // namespace velnor
