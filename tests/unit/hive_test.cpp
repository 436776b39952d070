// The .reg text of the hive, and the hive file (atomic, locked, shared
// between processes, damage left alone).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/unit/file_stamp.h"
#include "tests/unit/hive_test_files.h"

namespace velnor::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::KeyPaths;
using testing::kHeader;
using testing::ReadFile;
using testing::StampOf;
using testing::TempFolder;
using testing::WriteFile;

// Exercises the hive at two levels: first the text, through ParseHive and FormatHive on strings in
// memory, then the file, through Hive objects and TRegistry on a real folder. The file tests make
// a hive, write or read through a registry opened on it, then compare the file's bytes and the
// folder's entries. Failures are staged either by swapping single operations in HiveFileOps or by
// ending a forked child in the middle of a write. Processes share nothing but the files, so a
// child opens its own Hive instead of using the copy that fork gave it.
std::set<std::string> FolderEntries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Runs `body` in a forked child and gives its exit status.
int RunInChild(const std::function<int()>& body) {
  // The child works on a copy of memory, so what `body` changes in captured variables is lost;
  // only files and the exit status get back. It leaves through _exit, so it neither goes on with
  // the remaining tests nor runs the parent's destructors.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Stays 99 when `body` throws, which keeps an escaped exception apart from the small codes the
    // bodies return.
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // WEXITSTATUS means something only after a normal exit, so a child killed by a signal gives -1,
  // which no exit status can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// --- the .reg text ---

// Every form a value can take, as the writer spells it.
constexpr std::string_view kEveryValueType =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Velnor\\Types]\n"
    "@=\"default\"\n"
    "\"quoted\"=\"C:\\\\Program Files\\\\\\\"x\\\"\"\n"
    "\"empty\"=\"\"\n"
    "\"名字\"=\"值\twith a tab\"\n"
    "\"dword\"=dword:8000002a\n"
    "\"binary\"=hex:00,ff,10\n"
    "\"none\"=hex(0):\n"
    "\"expand\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\n"
    "\"link\"=hex(6):5c,00,3f,00\n"
    "\"multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
    "\"qword\"=hex(b):2a,00,00,00,00,00,00,00\n"
    "\"big endian\"=hex(5):00,00,00,2a\n"
    "\"sz as bytes\"=hex(1):41,00,00,00\n"
    "\"short dword\"=hex(4):01,02\n"
    "\"own type\"=hex(ffff0001):01\n"
    "\"long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\n"
    "  2f,30\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Velnor\\Empty]\n";

// Formatting must give back the very text that was parsed, so this pins escapes, the choice
// between dword: and hex(4):, and the line wrap. In the long value both cut lines come to 78
// columns: 11 + 22 * 3 + 1 for the first, 2 + 25 * 3 + 1 for the second, the last 1 being the
// backslash.
TEST(HiveText, EveryValueTypeSurvivesByteForByte) {
  const HiveDocument doc = ParseHive(kEveryValueType);
  EXPECT_EQ(FormatHive(doc), kEveryValueType);
  EXPECT_EQ(ParseHive(FormatHive(doc)), doc);

  ASSERT_EQ(doc.keys.size(), 2u);
  const auto& values = doc.keys[0].values;
  ASSERT_EQ(values.size(), 16u);
  EXPECT_EQ(values[1].text, "C:\\Program Files\\\"x\"");
  EXPECT_EQ(values[4].type, REG_DWORD);
  // The text gives the number and the data holds its bytes lowest first: 8000002a becomes 2a 00 00
  // 80.
  EXPECT_EQ(values[4].data, (std::vector<std::uint8_t>{0x2a, 0x00, 0x00, 0x80}));
  EXPECT_EQ(values[7].type, REG_EXPAND_SZ);
  // The bytes are UTF-16, low byte first, and the closing 00,00 is not part of the string.
  EXPECT_EQ(values[7].AsString(), "%HOME%");
  EXPECT_EQ(values[10].type, REG_QWORD);
  EXPECT_EQ(values[10].AsString(), std::nullopt);
  EXPECT_EQ(values[12].type, REG_SZ);
  EXPECT_EQ(values[12].AsString(), "A");
  EXPECT_EQ(values[14].type, 0xffff0001u);
  EXPECT_EQ(values[15].data.size(), 49u);
}

// Reading is lenient, writing has one form. The loose text has a byte order mark, CRLF ends,
// indents, blanks around signs, upper-case type words and a short dword; 2a comes out as 0000002a.
// The comment line ends in a backslash but must not swallow the key line after it.
TEST(HiveText, AcceptsWhatHandsAndOtherToolsWrite) {
  const std::string loose =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00  \r\n"
      "\r\n"
      "; a comment \\\r\n"
      "   [HKEY_CURRENT_USER\\A]   \r\n"
      "\"n\" = \"v\"\r\n"
      "\"d\"=DWORD:2a\r\n"
      "\"h\"=HEX(2):41,00,\\\r\n"
      "    42, 00\r\n"
      "\t@=\"def\"\r\n";
  const std::string tidy = std::string(kHeader) +
                           "\n[HKEY_CURRENT_USER\\A]\n"
                           "\"n\"=\"v\"\n"
                           "\"d\"=dword:0000002a\n"
                           "\"h\"=hex(2):41,00,42,00\n"
                           "@=\"def\"\n";
  EXPECT_EQ(FormatHive(ParseHive(loose)), tidy);
  // Empty input, with or without a byte order mark, is a hive without keys, although any other
  // text needs the header.
  EXPECT_TRUE(ParseHive("").keys.empty());
  EXPECT_TRUE(ParseHive("\xEF\xBB\xBF").keys.empty());
}

// The first spelling and position stay while the last type and data win: "Name" remains first
// under that name but turns from the string 1 into a dword of 2, with its text emptied. The key
// pair shows that case is folded beyond ASCII too, Ü with ü and Ï with ï.
TEST(HiveText, KeysAndValuesGivenTwiceMergeWithoutRegardToCase) {
  const HiveDocument doc = ParseHive(std::string(kHeader) +
                                     "[HKEY_CURRENT_USER\\Software\\Ünï]\n"
                                     "\"Name\"=\"1\"\n"
                                     "\"Other\"=\"x\"\n"
                                     "[HKEY_CURRENT_USER\\B]\n"
                                     "[hkey_current_user\\SOFTWARE\\üNÏ]\n"
                                     "\"NAME\"=dword:00000002\n"
                                     "\"new\"=\"3\"\n");
  EXPECT_THAT(KeyPaths(doc), ElementsAre("HKEY_CURRENT_USER\\Software\\Ünï", "HKEY_CURRENT_USER\\B"));
  EXPECT_THAT(doc.keys[0].values,
              ElementsAre(RegistryValue{"Name", REG_DWORD, "", {2, 0, 0, 0}}, RegistryValue{"Other", REG_SZ, "x", {}},
                          RegistryValue{"new", REG_SZ, "3", {}}));
}

TEST(HiveText, RefusesMalformedTextNamingTheLine) {
  const std::string key = std::string(kHeader) + "[HKEY_CURRENT_USER\\A]\n";  // value lines start at 3
  struct Case {
    std::string text;
    int line;
  };
  // The case with a NUL passes its length, 8, because a string built from the bare literal would
  // end at the NUL and test an unclosed quote instead.
  const std::vector<Case> cases = {
      {"REGEDIT4\n", 1},
      {"Windows Registry Editor Version 5.0\n", 1},
      {std::string(kHeader) + "\"a\"=\"b\"\n", 2},
      {std::string(kHeader) + "[HKEY_CURRENT_USER\\A\n", 2},
      {std::string(kHeader) + "[HKEY_CURRENT_USER\\\\A]\n", 2},
      {std::string(kHeader) + "[HKEY_CURRENT_USER\\A\\]\n", 2},
      {std::string(kHeader) + "[Software\\A]\n", 2},
      {std::string(kHeader) + "[-HKEY_CURRENT_USER\\A]\n", 2},
      {std::string(kHeader) + "[HKEY_CURRENT_USER\\A\x01]\n", 2},
      {key + "\"a\"=\"b\n", 3},
      {key + "\"a\"=\"\\n\"\n", 3},
      {key + "\"a\"=\"b\" x\n", 3},
      {key + "\"a\"\"b\"\n", 3},
      {key + "\"a\"=-\n", 3},
      {key + "\"a\"=qword:1\n", 3},
      {key + "\"a\"=dword:\n", 3},
      {key + "\"a\"=dword:123456789\n", 3},
      {key + "\"a\"=dword:12g\n", 3},
      {key + "\"a\"=hex:0g\n", 3},
      {key + "\"a\"=hex:123\n", 3},
      {key + "\"a\"=hex:01,\n", 3},
      {key + "\"a\"=hex:01 02\n", 3},
      {key + "\"a\"=hex(2:01\n", 3},
      {key + "\"a\"=hex(2)01\n", 3},
      {key + "\"a\"=hex(123456789):01\n", 3},
      {key + "\"a\x02\"=\"b\"\n", 3},
      {key + "a=\"b\"\n", 3},
      {key + "\"a\"=\"\xff\"\n", 3},
      {key + std::string("\"a\"=\"\0\"\n", 8), 3},
      {key + "\n\"a\"=hex:01,\\\n  zz\n", 4},  // a continued line is named by its first line
      {key + "\"a\"=hex:01,\\\n  \xc3\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseHive(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const RegistryError& e) {
      EXPECT_THAT(e.what(), HasSubstr("line " + std::to_string(c.line) + ":"));
    }
  }
}

// Each document breaks a rule the reader relies on: a raw line break, bytes that are not UTF-8,
// text and data set together, text in a dword, a path without a root or with an empty last part.
// Names differing only in case are refused as well, since the reader would merge them and one
// would vanish.
TEST(HiveText, RefusesToWriteWhatCouldNotBeReadBack) {
  auto with_value = [](RegistryValue value) {
    return HiveDocument{{RegistryKey{"HKEY_CURRENT_USER\\A", {std::move(value)}}}};
  };
  const std::vector<HiveDocument> cases = {
      with_value({"a", REG_SZ, "two\nlines", {}}),
      with_value({"a", REG_SZ, "\xff", {}}),
      with_value({"a\n", REG_SZ, "b", {}}),
      with_value({"a", REG_SZ, "text", {0x41, 0}}),
      with_value({"a", REG_DWORD, "text", {}}),
      HiveDocument{{RegistryKey{"Software\\A", {}}}},
      HiveDocument{{RegistryKey{"HKEY_CURRENT_USER\\A\\", {}}}},
      HiveDocument{{RegistryKey{"HKEY_CURRENT_USER\\Ä", {}}, RegistryKey{"HKEY_CURRENT_USER\\ä", {}}}},
      HiveDocument{{RegistryKey{"HKEY_CURRENT_USER\\A", {{"x", REG_SZ, "1", {}}, {"X", REG_SZ, "2", {}}}}}},
  };
  for (const HiveDocument& doc : cases) {
    SCOPED_TRACE(doc.keys[0].path);
    EXPECT_THROW(FormatHive(doc), RegistryError);
  }
}

// --- the hive file ---

class HiveFileTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, and each path is built from the one
  // before, so this order must stay. The folder "velnor" does not exist yet: tests that put a file
  // there themselves create it first.
  TempFolder temp;
  fs::path folder = temp.path() / "velnor";
  fs::path file = folder / "user.reg";

  // A hive holding HKEY_CURRENT_USER\Software\Velnor "value" = `value`.
  void WriteValueThrough(Hive& hive, std::string_view value) {
    // On a new hive this makes two writes, one creating the key and one setting the value. Errors
    // from the hive pass through as exceptions, which callers rely on in EXPECT_THROW.
    TRegistry registry(HKEY_CURRENT_USER, hive);
    ASSERT_TRUE(registry.OpenKey("Software\\Velnor", true));
    registry.WriteString("value", value);
  }
  // A missing key gives a marker, so it can't be confused with an empty value.
  static std::string ValueIn(Hive& hive) {
    TRegistry registry(HKEY_CURRENT_USER, hive);
    return registry.OpenKeyReadOnly("Software\\Velnor") ? registry.ReadString("value") : "<no key>";
  }
};

TEST_F(HiveFileTest, WritesAnOwnerOnlyFileInAnOwnerOnlyFolder) {
  Hive hive(file);
  WriteValueThrough(hive, "first");
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFile(file), std::string(kHeader) + "\n[HKEY_CURRENT_USER\\Software\\Velnor]\n\"value\"=\"first\"\n");
  // Comparing the whole set also proves that no temporary file stays behind; the lock file is
  // meant to remain.
  EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"user.reg", "user.reg.lock"}));
}

// The sync operation gets only a descriptor and is called for the file and for its folder, so the
// replacements need this to fail just one of them.
bool IsFolder(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(HiveFileTest, AWriteFailingAtAnyStepLeavesThePreviousFile) {
  struct Step {
    const char* name;
    std::function<void(HiveFileOps&)> break_it;
  };
  const std::vector<Step> steps = {
      {"write (half written, then the disk is full)",
       [](HiveFileOps& ops) {
         // Half of the data really reaches the file before the failure is reported, so there is a
         // partial file to clean up.
         ops.write_all = [](int fd, const char* data, std::size_t size) {
           [[maybe_unused]] const ssize_t wrote = ::write(fd, data, size / 2);
           return false;
         };
       }},
      {"flush of the new file",
       [](HiveFileOps& ops) { ops.sync = [](int fd) { return IsFolder(fd) && ::fsync(fd) == 0; }; }},
      {"rename over the hive",
       [](HiveFileOps& ops) { ops.rename = [](const fs::path&, const fs::path&) { return false; }; }},
  };
  {
    Hive setup(file);
    WriteValueThrough(setup, "before");
  }
  const std::string before = ReadFile(file);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    HiveFileOps ops = HiveFileOps::Real();
    step.break_it(ops);
    Hive hive(file, ops);
    // Reading first makes this hive hold the old content; the same check after the failed write
    // shows that the refused value did not stay in memory.
    EXPECT_EQ(ValueIn(hive), "before");
    EXPECT_THROW(WriteValueThrough(hive, "after"), RegistryError);
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"user.reg", "user.reg.lock"}));
    EXPECT_EQ(ValueIn(hive), "before");
  }
}

TEST_F(HiveFileTest, AFolderThatCannotBeFlushedKeepsTheCompletedWrite) {
  int folder_syncs = 0;
  HiveFileOps ops = HiveFileOps::Real();
  // The counter is captured by reference, so it counts whichever copy of `ops` the hive calls.
  ops.sync = [&](int fd) {
    if (!IsFolder(fd)) return ::fsync(fd) == 0;
    ++folder_syncs;
    return false;
  };
  Hive hive(file, ops);
  EXPECT_NO_THROW(WriteValueThrough(hive, "kept"));
  EXPECT_EQ(folder_syncs, 2);  // the new key, then its value
  // A second hive with the real operations has to take the value from disk, not from the first
  // one's memory.
  Hive reader(file);
  EXPECT_EQ(ValueIn(reader), "kept");
  EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"user.reg", "user.reg.lock"}));
}

TEST_F(HiveFileTest, TheNextWriteRemovesWhatAWriterKilledMidWriteLeft) {
  {
    Hive setup(file);
    WriteValueThrough(setup, "before");
  }
  // A writer dies holding the lock, its temporary file half written.
  EXPECT_EQ(RunInChild([&] {
              HiveFileOps ops = HiveFileOps::Real();
              // The return type must be spelled out: the body never returns, so it would be
              // deduced as void and not fit the operation. Leaving by _exit runs no destructor or
              // handler, so nothing tidies the partial file.
              ops.write_all = [](int fd, const char* data, std::size_t size) -> bool {
                [[maybe_unused]] const ssize_t wrote = ::write(fd, data, size / 2);
                ::_exit(7);
              };
              Hive dying(file, ops);
              WriteValueThrough(dying, "never written");
              return 0;
            }),
            7);
  // Names that only look alike are somebody else's.
  for (const char* other : {"user.reg.tmp-notes.txt", "other.reg.tmp-AbC123", "user.reg.tmp-"})
    std::ofstream(folder / other) << "keep";
  const std::set<std::string> left = FolderEntries(folder);
  ASSERT_EQ(left.size(), 6u);  // the hive, its lock, three look-alikes and the dead writer's file

  Hive hive(file);
  EXPECT_EQ(ValueIn(hive), "before");
  WriteValueThrough(hive, "after");
  EXPECT_EQ(ValueIn(hive), "after");
  EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"user.reg", "user.reg.lock", "user.reg.tmp-notes.txt",
                                                          "other.reg.tmp-AbC123", "user.reg.tmp-"}));
}

// Moves on by one character after a hit, so overlapping matches count: "aa" occurs twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Nothing may be reported before the capture starts, so building the hive and the registry must
// stay silent and the first access must speak. Five accesses then share one report, which names
// the file and line but not the value's text. Reads see no keys, while anything that would write
// throws.
TEST_F(HiveFileTest, ADamagedFileIsReportedOnceReadsEmptyAndIsNeverWritten) {
  fs::create_directories(folder);
  const std::string damaged = std::string(kHeader) +
                              "[HKEY_CURRENT_USER\\Software\\Velnor]\n"
                              "\"password\"=\"hunter2\" trailing\n";
  WriteFile(file, damaged);
  Hive hive(file);
  TRegistry registry(HKEY_CURRENT_USER, hive);

  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(hive.Damaged());
  EXPECT_TRUE(hive.Read().keys.empty());
  EXPECT_FALSE(registry.OpenKey("Software\\Velnor", false));
  EXPECT_THROW(registry.OpenKey("Software\\Other", true), RegistryError);
  EXPECT_THROW(hive.Modify([](HiveDocument& doc) { doc.keys.clear(); }), RegistryError);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(said, file.string()), 1) << said;
  EXPECT_THAT(said, HasSubstr("line 3"));
  EXPECT_THAT(said, ::testing::Not(HasSubstr("hunter2")));
  EXPECT_EQ(ReadFile(file), damaged);
  EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"user.reg", "user.reg.lock"}));

  // Repaired, it is used again; damaged anew, it is reported anew.
  WriteFile(file, std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\Velnor]\n\"value\"=\"mended\"\n");
  // The same Hive object notices the repair, without being made anew.
  EXPECT_FALSE(hive.Damaged());
  EXPECT_EQ(ValueIn(hive), "mended");
  WriteFile(file, "not a hive at all");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ValueIn(hive), "<no key>");
  EXPECT_TRUE(hive.Damaged());
  EXPECT_EQ(Occurrences(::testing::internal::GetCapturedStderr(), file.string()), 1);
}

// Opening a FIFO to read normally blocks until a writer comes, so a hive that opened it plainly
// would hang this test rather than fail it. The last check shows that the refused write did not
// replace it either.
TEST_F(HiveFileTest, SomethingOtherThanAFileIsDamagedAndNeverWaitedOn) {
  fs::create_directories(folder);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  Hive hive(file);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(hive.Damaged());
  EXPECT_THROW(WriteValueThrough(hive, "x"), RegistryError);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("not a regular file"));
  EXPECT_TRUE(fs::is_fifo(file));
}

TEST_F(HiveFileTest, ReadsSeeAnEditMadeInPlace) {
  fs::create_directories(folder);
  WriteFile(file, std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\Velnor]\n\"value\"=\"1\"\n");
  Hive hive(file);
  EXPECT_EQ(ValueIn(hive), "1");
  // Same inode, same size: only the modification time tells.
  const ino_t inode = StampOf(file).inode;
  WriteFile(file, std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\Velnor]\n\"value\"=\"2\"\n");
  // Leaves the access time alone and sets the modification time to 1,000,000,000 seconds and 5
  // nanoseconds, a moment in 2001. That is older than the time it replaces, so the hive must look
  // for a different stamp, not a newer one. Setting it by hand also avoids two writes falling
  // within one clock tick.
  const struct timespec later[2] = {{0, UTIME_OMIT}, {1'000'000'000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
  // A new inode would give the edit away by itself, so the test holds only if the file was
  // rewritten in place.
  ASSERT_EQ(StampOf(file).inode, inode);
  EXPECT_EQ(ValueIn(hive), "2");
}

TEST_F(HiveFileTest, TwoProcessesSeeEachOthersWrites) {
  Hive hive(file);
  TRegistry registry(HKEY_CURRENT_USER, hive);
  ASSERT_TRUE(registry.OpenKey("Software\\Shared", true));
  registry.WriteString("from", "parent");

  EXPECT_EQ(RunInChild([&] {
              // Its own hive makes the child read the file; the inherited one could answer from
              // memory copied at the fork.
              Hive own(file);
              TRegistry child(HKEY_CURRENT_USER, own);
              // Each failure has its own exit code, since that is all the parent gets to see. The
              // lower-case path also checks that case is ignored across processes.
              if (!child.OpenKey("software\\shared", false)) return 1;
              if (child.ReadString("from") != "parent") return 2;
              child.WriteString("from", "child");
              child.WriteString("only the child", "yes");
              return 0;
            }),
            0);
  // The parent's key stayed open all along.
  EXPECT_EQ(registry.ReadString("from"), "child");
  // Overwriting "from" keeps its place, and the child's new value comes after it.
  EXPECT_THAT(registry.GetValueNames(), ElementsAre("from", "only the child"));

  registry.WriteString("from", "parent again");
  EXPECT_EQ(RunInChild([&] {
              Hive own(file);
              TRegistry child(HKEY_CURRENT_USER, own);
              return child.OpenKeyReadOnly("Software\\Shared") && child.ReadString("from") == "parent again" ? 0 : 1;
            }),
            0);
}

TEST_F(HiveFileTest, WritersInTwoProcessesLoseNothing) {
  constexpr int kWrites = 30;
  // Each writer has its own hive and its own names, child0 to child29 and parent0 to parent29, so
  // no write replaces another.
  auto write_many = [&](const std::string& who) {
    Hive own(file);
    TRegistry registry(HKEY_CURRENT_USER, own);
    registry.OpenKey("Software\\Busy", true);
    for (int i = 0; i < kWrites; ++i) registry.WriteString(who + std::to_string(i), "x");
  };
  // Forks directly because RunInChild waits for the child to end, and then the two writers would
  // never overlap.
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 0;
    try {
      write_many("child");
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  write_many("parent");
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Hive hive(file);
  TRegistry registry(HKEY_CURRENT_USER, hive);
  ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\Busy"));
  // All 60 names must be there. A writer that stored a copy read before the other's last write
  // would wipe out that write and leave fewer.
  EXPECT_EQ(registry.GetValueNames().size(), 2u * kWrites);
}

}  // namespace
}  // namespace velnor::platform
