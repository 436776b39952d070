// TRegistry: keys and values over the per-user hive, and the built-in table
// of type names.
#include "platform/registry/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/unit/file_stamp.h"
#include "tests/unit/hive_test_files.h"

namespace velnor::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::FileStamp;
using testing::KeyPaths;
using testing::kHeader;
using testing::ReadFile;
using testing::StampOf;
using testing::TempFolder;
using testing::WriteFile;

// Drives TRegistry over a hive file in a temporary folder, and over the built-in class table,
// checking results both through the registry and by parsing the file again. A key must be opened
// before its values can be used, and values then belong to the key opened last. Where a call has
// nothing to change, file stamps taken around it show that it did not write.
class RegistryTest : public ::testing::Test {
 protected:
  // The members are initialised in the order written here: the path needs the folder, the hive the
  // path, and the registry the hive.
  TempFolder temp;
  fs::path file = temp.path() / "user.reg";
  Hive hive{file};
  TRegistry registry{HKEY_CURRENT_USER, hive};

  // Parses the file anew on each call, so it shows what was really written and not what an open
  // registry object remembers.
  HiveDocument OnDisk() const { return ParseHive(ReadFile(file)); }
};

TEST_F(RegistryTest, OpeningAMissingKeyCreatesItOnlyWhenAsked) {
  // Without the create flag a missing key gives false, not an exception, and the hive file is not
  // created either.
  EXPECT_FALSE(registry.OpenKey("Software\\Velnor\\Main", false));
  EXPECT_FALSE(registry.HasCurrentKey());
  EXPECT_FALSE(fs::exists(file));

  ASSERT_TRUE(registry.OpenKey("Software\\Velnor\\Main", true));
  EXPECT_TRUE(registry.HasCurrentKey());
  // One entry is stored for the whole path; the keys above it are implied by its name.
  EXPECT_THAT(KeyPaths(OnDisk()), ElementsAre("HKEY_CURRENT_USER\\Software\\Velnor\\Main"));

  // Keys above a written key exist too; a name that merely starts alike does not.
  EXPECT_TRUE(registry.KeyExists("\\Software\\Velnor"));
  EXPECT_FALSE(registry.KeyExists("\\Software\\Vel"));
  TRegistry other(HKEY_CURRENT_USER, hive);
  EXPECT_TRUE(other.OpenKey("Software\\Velnor", false));
  EXPECT_TRUE(other.GetValueNames().empty());

  // Opening an existing key to create it writes nothing.
  const FileStamp stamp = StampOf(file);
  // The create flag is set, yet \Software already exists through the key written below it, so
  // there is nothing to add.
  EXPECT_TRUE(other.OpenKey("\\Software", true));
  EXPECT_EQ(StampOf(file), stamp);
}

TEST_F(RegistryTest, KeyNamesIgnoreCaseAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(registry.OpenKey("Software\\Ünïcode\\Main", true));
  registry.WriteString("Name", "1");
  ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\üNÏCODE\\MAIN", false));
  EXPECT_EQ(registry.ReadString("NAME"), "1");
  registry.WriteString("NAME", "2");
  // Adds a child below a parent spelled differently from the stored one; the new path takes over
  // the parent's first spelling.
  ASSERT_TRUE(registry.OpenKey("\\software\\ÜNÏCODE\\Child", true));

  const HiveDocument doc = OnDisk();
  EXPECT_THAT(KeyPaths(doc),
              ElementsAre("HKEY_CURRENT_USER\\Software\\Ünïcode\\Main", "HKEY_CURRENT_USER\\Software\\Ünïcode\\Child"));
  // Writing NAME replaced the text of Name but left the name as first written, with no second
  // value.
  EXPECT_THAT(doc.keys[0].values, ElementsAre(RegistryValue{"Name", REG_SZ, "2", {}}));
}

TEST_F(RegistryTest, PathsStartAtTheRootWhateverKeyIsOpen) {
  ASSERT_TRUE(registry.OpenKey("Software", true));
  // Has no leading backslash, yet it is still looked up from the root and not below Software,
  // which is the key open at this point.
  ASSERT_TRUE(registry.OpenKey("Velnor", true));
  registry.WriteString("where", "below the root");
  EXPECT_TRUE(registry.KeyExists("\\Velnor"));
  EXPECT_FALSE(registry.KeyExists("Software\\Velnor"));
}

TEST_F(RegistryTest, ValuesKeepTheirEnumerationOrderAndPlace) {
  ASSERT_TRUE(registry.OpenKey("Software\\Microsoft\\Internet Explorer\\TypedURLs", true));
  registry.WriteString("url2", "http://b/");
  registry.WriteString("url10", "http://c/");
  registry.WriteString("url1", "http://a/");
  // Matches url10 without regard to case, so it changes that value in its second place and keeps
  // the lower-case name.
  registry.WriteString("URL10", "http://changed/");
  // The order is that of writing; sorting by name would put url1 first.
  EXPECT_THAT(registry.GetValueNames(), ElementsAre("url2", "url10", "url1"));
  EXPECT_EQ(registry.ReadString("url10"), "http://changed/");
  EXPECT_TRUE(registry.ValueExists("URL1"));

  EXPECT_TRUE(registry.DeleteValue("Url2"));
  EXPECT_THAT(registry.GetValueNames(), ElementsAre("url10", "url1"));
  const FileStamp stamp = StampOf(file);
  EXPECT_FALSE(registry.DeleteValue("url2"));
  EXPECT_EQ(StampOf(file), stamp);
}

TEST_F(RegistryTest, ReplacingAllValuesIsOneWriteThatFailsWhole) {
  ASSERT_TRUE(registry.OpenKey("Software\\Microsoft\\Internet Explorer\\TypedURLs", true));
  registry.WriteString("url1", "http://old/");
  registry.WriteString("url2", "http://older/");
  registry.ReplaceValues(
      {RegistryValue{"url1", REG_SZ, "http://new/", {}}, RegistryValue{"url2", REG_SZ, "http://old/", {}}});
  EXPECT_THAT(registry.GetValueNames(), ElementsAre("url1", "url2"));
  EXPECT_EQ(registry.ReadString("url1"), "http://new/");

  // A write that cannot finish leaves every value as it was.
  const std::string before = ReadFile(file);
  HiveFileOps ops = HiveFileOps::Real();
  // The rename always reports failure, so the new content cannot take the place of the old file.
  ops.rename = [](const fs::path&, const fs::path&) { return false; };
  Hive failing(file, ops);
  TRegistry broken(HKEY_CURRENT_USER, failing);
  ASSERT_TRUE(broken.OpenKey("Software\\Microsoft\\Internet Explorer\\TypedURLs", false));
  // An empty list asks for every value to go, so even a partly applied write would show in the
  // file.
  EXPECT_THROW(broken.ReplaceValues({}), RegistryError);
  EXPECT_EQ(ReadFile(file), before);
}

TEST_F(RegistryTest, OnlyStringValuesReadAsText) {
  WriteFile(file, std::string(kHeader) +
                      "[HKEY_CURRENT_USER\\Types]\n"
                      "\"sz\"=\"plain\"\n"
                      "\"expand\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,2f,00,87,65,00,00\n"
                      "\"sz bytes\"=hex(1):3d,d8,00,de,00,00,41,00\n"
                      "\"dword\"=dword:00000001\n"
                      "\"binary\"=hex:41,00\n"
                      "\"multi\"=hex(7):61,00,00,00,00,00\n"
                      "\"qword\"=hex(b):01,00,00,00,00,00,00,00\n");
  ASSERT_TRUE(registry.OpenKey("Types", false));
  EXPECT_EQ(registry.ReadString("sz"), "plain");
  // The variable in the text is returned as it stands, not expanded.
  EXPECT_EQ(registry.ReadString("EXPAND"), "%HOME%/文");
  EXPECT_EQ(registry.ReadString("sz bytes"), "😀");  // up to the first NUL
  // With a key open, a missing value reads as empty text; the exception is kept for values of the
  // wrong type.
  EXPECT_EQ(registry.ReadString("missing"), "");
  // Catches the exception by hand, because the message has to name the value as well as be thrown.
  for (const char* name : {"dword", "binary", "multi", "qword"}) {
    SCOPED_TRACE(name);
    try {
      registry.ReadString(name);
      // Reached only when ReadString returned, that is, when a value that is not text was
      // accepted.
      ADD_FAILURE() << "read as text";
    } catch (const RegistryError& e) {
      EXPECT_EQ(e.what(), "Invalid data type for '" + std::string(name) + "'");
    }
  }

  // A string over a number takes its place; text with line breaks reads back whole.
  registry.WriteString("dword", "now text");
  registry.WriteString("lines", "one\ntwo\r\n");
  EXPECT_EQ(registry.ReadString("dword"), "now text");
  EXPECT_EQ(registry.ReadString("lines"), "one\ntwo\r\n");
  // dword stays in fourth place although its type changed, and the new value lines goes to the
  // end.
  EXPECT_THAT(registry.GetValueNames(),
              ElementsAre("sz", "expand", "sz bytes", "dword", "binary", "multi", "qword", "lines"));
  // Counts the bytes of expand, which was read but not rewritten while its neighbours changed:
  // eight characters and a closing NUL, at two bytes each, make 18.
  EXPECT_EQ(OnDisk().keys[0].values[1].data.size(), 18u);  // untouched values keep their bytes
}

TEST_F(RegistryTest, ValuesNeedAnOpenWritableKey) {
  // With no key open even reading throws, unlike reading a missing value in an open key.
  EXPECT_THROW(registry.ReadString("a"), RegistryError);
  EXPECT_THROW(registry.WriteString("a", "b"), RegistryError);

  ASSERT_TRUE(registry.OpenKey("Software\\Velnor", true));
  registry.WriteString("a", "b");
  const std::string before = ReadFile(file);
  // Replaces the writable opening on the same object, so the writes below fail although the same
  // key took one a moment ago.
  ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\Velnor"));
  EXPECT_EQ(registry.ReadString("a"), "b");
  EXPECT_THROW(registry.WriteString("a", "c"), RegistryError);
  EXPECT_THROW(registry.DeleteValue("a"), RegistryError);
  EXPECT_THROW(registry.WriteValue({"bad\x01name", REG_SZ, "x", {}}), RegistryError);
  EXPECT_EQ(ReadFile(file), before);

  registry.CloseKey();
  EXPECT_FALSE(registry.HasCurrentKey());
  EXPECT_THROW(registry.GetValueNames(), RegistryError);
}

TEST(ClassesRoot, IsTheBuiltInReadOnlyTableOfTypeNames) {
  // Takes no hive: this root is answered from the table in the program, not from the user's file.
  TRegistry classes(HKEY_CLASSES_ROOT);
  const std::vector<std::pair<std::string, std::string>> table = {
      {"InternetShortcut", TypeNames::InternetShortcut()},
      {"channelshortcut", TypeNames::ChannelShortcut()},
      {".url", "InternetShortcut"},
      {".LNK", "lnkfile"},
      {"lnkfile", TypeNames::ShellLink()},
      {"Folder", TypeNames::Folder()},
  };
  for (const auto& [key, default_value] : table) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(classes.OpenKey(key, false));
    EXPECT_EQ(classes.ReadString(""), default_value);
  }
  // An extension leads to the same type name the shell folders show.
  for (const char* extension : {".url", ".lnk"}) {
    ASSERT_TRUE(classes.OpenKeyReadOnly(extension));
    // The default value of an extension is the name of another key. It is read before
    // OpenKeyReadOnly changes the current key, so .lnk leads to lnkfile and then to its type name.
    ASSERT_TRUE(classes.OpenKeyReadOnly("\\" + classes.ReadString("")));
    EXPECT_EQ(classes.ReadString(""), TypeNames::ForExtension(extension));
  }

  EXPECT_FALSE(classes.OpenKey("NoSuchClass", false));
  // Asking to create a missing class throws, where the plain lookup above gives false, since the
  // table cannot grow.
  EXPECT_THROW(classes.OpenKey("NoSuchClass", true), RegistryError);
  // The create flag does no harm on a class that exists, but it does not make the key writable
  // either.
  ASSERT_TRUE(classes.OpenKey("InternetShortcut", true));
  EXPECT_THROW(classes.WriteString("", "changed"), RegistryError);
  EXPECT_THROW(classes.DeleteValue(""), RegistryError);
  EXPECT_EQ(classes.ReadString(""), TypeNames::InternetShortcut());
}

}  // namespace
}  // namespace velnor::platform
