// The icon files favorites keep: named from a hash, never from page text,
// and read back only from where the browser writes them.
#include "webbrowser/site_icons.h"

#include <gdkmm/wrap_init.h>
#include <glibmm/init.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/unit/scratch_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

Glib::RefPtr<Gdk::Pixbuf> Solid(guint32 rgba) {
  // The wrappers of gdkmm, without a display.
  static const bool wrapped = (Glib::init(), Gdk::wrap_init(), true);
  (void)wrapped;
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, 16, 16);
  pixbuf->fill(rgba);
  return pixbuf;
}

TEST(SiteIconFiles, AnIconIsWrittenUnderAHashOfItsAddressAndReadBack) {
  velnor::testing::ScratchDir();  // the temporary home
  const std::string hostile = "http://x/../../\"<script>/\n.png";
  const fs::path path = site_icons::SaveIconFile(Solid(0xff0000ff), hostile);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.parent_path(), site_icons::IconFilesDir());
  EXPECT_EQ(path.filename().string().size(), 64u + 4u) << path;
  auto read = site_icons::LoadIconFile(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->get_pixels()[0], 255);
  EXPECT_EQ(read->get_pixels()[1], 0);
  // The same address gets the same file, replaced whole; another its own.
  EXPECT_EQ(site_icons::SaveIconFile(Solid(0x00ff00ff), hostile), path);
  EXPECT_EQ(site_icons::LoadIconFile(path)->get_pixels()[1], 255);
  EXPECT_NE(site_icons::SaveIconFile(Solid(0x00ff00ff), "http://other/"), path);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(site_icons::IconFilesDir())) ++files;
  EXPECT_EQ(files, 2) << "no temporary file is left behind";
  EXPECT_TRUE(site_icons::SaveIconFile({}, hostile).empty());
}

TEST(SiteIconFiles, AShortcutsIconFileIsReadOnlyFromTheBrowsersOwnFolder) {
  const fs::path dir = velnor::testing::ScratchDir();
  const fs::path own = site_icons::SaveIconFile(Solid(0xff0000ff), "http://own/");
  ASSERT_FALSE(own.empty());
  // The same picture elsewhere, or under another name, is not read.
  const fs::path elsewhere = dir / own.filename();
  fs::copy_file(own, elsewhere);
  const fs::path renamed = site_icons::IconFilesDir() / "icon.png";
  fs::copy_file(own, renamed, fs::copy_options::overwrite_existing);
  for (const fs::path& path : {elsewhere, renamed, site_icons::IconFilesDir() / ".." / "icons" / own.filename(),
                               fs::path(), fs::path("/etc/passwd")})
    EXPECT_FALSE(site_icons::LoadIconFile(path)) << path;
  fs::remove(renamed);
}

}  // namespace
}  // namespace velnor
