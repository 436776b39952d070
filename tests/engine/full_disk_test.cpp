// The profile and the download folder on a small disk that fills up: every
// save that cannot be written says so in Chinese where the user looks, none
// is reported as done, and what was saved before stays whole.
//
// Needs to mount a tmpfs (root or CAP_SYS_ADMIN): without that the test
// fails and says why. It must run in a process of its own (as ctest runs
// each test), because the history store opens once per process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/profile/history_store.h"
#include "platform/profile/paths.h"
#include "platform/registry/browser_settings.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "shell/add_favorite_dialog.h"
#include "shell/favorites_files.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"
#include "tests/fixtures/temp_home.h"
#include "webbrowser/downloads.h"
#include "webbrowser/downloads_window.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDiskFull = "磁盘空间已满，请删除一些文件后再试";

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every name in `folder`, hidden ones too.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class FullDiskTest : public MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(fs::exists(platform::HistoryStore::DefaultFile()))
        << "the history store was opened before the disk was mounted: run this test in a process of its own";
    disk_ = UseTemporaryHome() / "small-disk";
    fs::create_directories(disk_);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m,mode=0700") != 0) {
      const int error = errno;
      FAIL() << "cannot mount a 2 MiB tmpfs at " << disk_ << ": " << std::strerror(error)
             << (error == EPERM ? " (mounting needs root or CAP_SYS_ADMIN)" : "");
    }
    mounts_.push_back(disk_);
    // The settings, the profile's data and the download folder all on it.
    const std::pair<const char*, fs::path> parts[] = {
        {"config", paths::ConfigDir()}, {"data", paths::DataDir()}, {"downloads", DownloadFolder()}};
    for (const auto& [name, target] : parts) {
      fs::create_directories(disk_ / name);
      fs::create_directories(target);
      if (::mount((disk_ / name).c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
        FAIL() << "cannot bind " << target << " to the small disk: " << std::strerror(errno);
      mounts_.push_back(target);
    }
    MainWindowTest::SetUp();
  }

  void TearDown() override {
    MainWindowTest::TearDown();
    // Detached even while the history store still holds its file open.
    for (auto mount = mounts_.rbegin(); mount != mounts_.rend(); ++mount)
      if (::umount2(mount->c_str(), MNT_DETACH) != 0)
        ADD_FAILURE() << "cannot unmount " << *mount << ": " << std::strerror(errno);
  }

  // Writes a file until the disk takes not one byte more.
  void FillDisk() {
    const int fd = ::open((disk_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(64 * 1024, 'f');
    for (std::size_t size = block.size(); size > 0; size /= 2)
      while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
      }
    ::close(fd);
    const int more = ::open((disk_ / "one more").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const ssize_t wrote = ::write(more, "x", 1);
    const int error = errno;
    ::close(more);
    ASSERT_EQ(wrote, -1);
    ASSERT_EQ(error, ENOSPC);
  }

  fs::path disk_;
  std::vector<fs::path> mounts_;
};

TEST_F(FullDiskTest, EverySaveThatFailsSaysSoInChineseAndLeavesWhatWasSavedWhole) {
  // What the user saved while there was room.
  const fs::path favorites = platform::FileSystemFolder::FavoritesDirectory();
  fs::create_directories(favorites);
  ASSERT_TRUE(platform::AddUrlFavorite(favorites, "Before", "http://before.example/").ok());
  browser_settings::RecordTypedUrl("http://before.example/");
  auto history = platform::HistoryStore::Default();
  ASSERT_TRUE(history->RecordVisit("http://before.example/", "before", std::chrono::system_clock::now()));
  std::ofstream(DownloadFolder() / "older.bin", std::ios::binary) << "older download";
  server.AddPage("/file.bin", std::string(300000, 'x'), "application/x-velnor-test");
  server.AddPage("/get",
                 "<title>get</title><body style='margin:0'>"
                 "<a href='/file.bin' style='display:block;width:300px;height:60px'>get</a>");
  Start();
  const fs::path hive = paths::ConfigDir() / "user.reg";
  const std::string hive_before = Bytes(hive);
  ASSERT_NE(hive_before.find("http://before.example/"), std::string::npos);
  const std::string favorite_before = Bytes(favorites / "Before.url");
  const std::set<std::string> favorites_before = Names(favorites);
  FillDisk();

  // The status bar's texts as they show, each once.
  auto* panel = dynamic_cast<Gtk::Label*>(Window().StatusBar1.get_children().front());
  ASSERT_TRUE(panel && panel->get_text() == Window().StatusBar1.PanelText()) << "no status text panel";
  std::vector<std::string> statuses;
  panel->property_label().signal_changed().connect([&] { statuses.push_back(panel->get_text()); });
  const auto said = [&](const std::string& text) {
    return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
  };

  // A favorite: the dialog says why and stays open; nothing is written.
  platform::AddFavoriteDialog add(&Window(), favorites);
  std::optional<bool> added;
  add.Open("Full", server.Url("/get"), [&](bool done) { added = done; });
  ASSERT_TRUE(WaitUntilReady(add, "the add-favorite dialog"));
  Click(*add.get_widget_for_response(Gtk::RESPONSE_OK));
  EXPECT_EQ(add.StatusText(), std::string("无法保存收藏“Full.url”：") + kDiskFull + "。");
  EXPECT_TRUE(add.get_visible());
  EXPECT_FALSE(added.has_value()) << "reported as " << *added;
  // Given up on, it is told as not added.
  Click(*add.get_widget_for_response(Gtk::RESPONSE_CANCEL));
  EXPECT_TRUE(RunUntil([&] { return !add.get_visible(); }, "the dialog to close"));
  EXPECT_EQ(added, std::optional<bool>(false));

  // A typed address: the page opens, and the address not being kept is said
  // in the status bar and, as the first such failure, in a box.
  ASSERT_TRUE(WaitUntilReady(Window(), "the main window"));
  Click(*Window().CmbURL.get_entry());
  TypeText(server.Url("/get"));
  PressKey(GDK_KEY_Return);
  const std::string not_kept = std::string("未能记住输入的地址：") + kDiskFull + "。";
  EXPECT_TRUE(RunUntil([&] { return said(not_kept); }, "the typed address not being kept to be told"));
  ASSERT_TRUE(RunUntil([&] { return Window().MessageBox() && Window().MessageBox()->get_visible(); }, "the box"));
  EXPECT_EQ(Window().MessageBox()->property_text().get_value(), not_kept);
  ASSERT_TRUE(WaitUntilReady(*Window().MessageBox(), "the message box"));
  Click(*Window().MessageBox()->get_widget_for_response(Gtk::RESPONSE_OK));
  EXPECT_TRUE(RunUntil([&] { return !Window().MessageBox()->get_visible(); }, "the box to close"));

  // Its visit cannot be recorded: said once the page has completed.
  const std::string no_history = std::string("无法保存浏览历史记录：") + kDiskFull + "。";
  EXPECT_TRUE(RunUntil([&] { return said(no_history); }, "the failed visit to be told"))
      << Window().StatusBar1.PanelText();
  EXPECT_LT(std::find(statuses.begin(), statuses.end(), not_kept) - statuses.begin(),
            std::find(statuses.begin(), statuses.end(), no_history) - statuses.begin());
  EXPECT_FALSE(Window().MessageBox()->get_visible()) << "one box a run is enough";

  // A download: the downloads window says the disk is full.
  TWebbrowser* page = Window().CurrentBrowser();
  ASSERT_TRUE(WaitIdle(page, "the typed page"));
  Click(OnScreen(GTK_WIDGET(page->View()), 50, 30));
  ASSERT_TRUE(RunUntil([&] { return Window().HasDownloadsWindow() && !Window().Downloads().Rows().empty(); },
                       "the downloads window"));
  const DownloadsWindow::Row& row = *Window().Downloads().Rows().front();
  ASSERT_TRUE(RunUntil([&] { return !row.state.empty(); }, "the download to end"));
  EXPECT_EQ(row.state, std::string("失败：") + kDiskFull);
  EXPECT_NE(row.size.get_text().find(row.state), std::string::npos) << row.size.get_text();

  // What was there before is whole.
  EXPECT_EQ(Bytes(hive), hive_before);
  EXPECT_EQ(Bytes(favorites / "Before.url"), favorite_before);
  EXPECT_EQ(Names(favorites), favorites_before);
  EXPECT_EQ(Bytes(DownloadFolder() / "older.bin"), "older download");
  EXPECT_EQ(history->VisitCount(), 1);
  EXPECT_EQ(history->Suggest("before", 5).size(), 1u);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(platform::HistoryStore::DefaultFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  std::string integrity;
  sqlite3_exec(
      db, "PRAGMA integrity_check",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += values[0] ? values[0] : "";
        return 0;
      },
      &integrity, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(integrity, "ok");
}

}  // namespace
}  // namespace velnor::testing
