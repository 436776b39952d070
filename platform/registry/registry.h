#pragma once
// The per-user registry: a hive of keys and typed values kept in one text file
// in .reg syntax ($XDG_CONFIG_HOME/velnor/user.reg), plus the read-only
// HKEY_CLASSES_ROOT table of type names.
//
//  * Key names match without regard to case; the spelling first written is kept.
//  * Values keep their order (the enumeration order) and any type; values of
//    types this program never writes are written back byte for byte.
//  * Only string values (REG_SZ, REG_EXPAND_SZ) read as text.
//  * Every open reads the current file, so two running programs see each
//    other's writes; every change rewrites the file atomically under a lock.
//  * A damaged hive file is never replaced: reads see an empty hive, writes
//    fail, the damage is reported once on standard error.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::platform {

// Value types, numbered as the .reg format numbers them in hex(N).
enum RegistryValueType : std::uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
  REG_DWORD_BIG_ENDIAN = 5,
  REG_LINK = 6,
  REG_MULTI_SZ = 7,
  REG_QWORD = 11,
};

// A value holds its data in one of two forms, as the file spells it:
//  * `text`: a REG_SZ value written as "text" (UTF-8); `data` is then empty;
//  * `data`: a value written as dword: or hex(N): bytes, of any type. REG_EXPAND_SZ
//    (and REG_SZ in hex(1) form) stay here as UTF-16LE bytes, so they are
//    written back unchanged; AsString() reads them as text. `text` is empty.
struct RegistryValue {
  std::string name;  // empty for the default value ("@")
  std::uint32_t type = REG_SZ;
  std::string text;                // REG_SZ in text form, UTF-8
  std::vector<std::uint8_t> data;  // every value in byte form: the raw bytes

  // The text of a string value (REG_SZ, REG_EXPAND_SZ); nullopt for other types.
  std::optional<std::string> AsString() const;
  bool operator==(const RegistryValue&) const = default;
};

struct RegistryKey {
  std::string path;  // full path as first written, e.g. "HKEY_CURRENT_USER\Software\X"
  std::vector<RegistryValue> values;
  bool operator==(const RegistryKey&) const = default;
};

// Raised for a failed read or write. `what()` names the key or value.
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  RegistryError(const std::string& what, int system_error) : std::runtime_error(what), system_error_(system_error) {}
  // The errno of a failed file operation (ENOSPC: the disk is full); 0 when
  // no system call failed.
  int SystemError() const { return system_error_; }

 private:
  int system_error_ = 0;
};

// Parsing and writing of .reg text. Pure functions, fuzzed.
struct HiveDocument {
  std::vector<RegistryKey> keys;  // file order
  bool operator==(const HiveDocument&) const = default;
};
// Throws RegistryError (with the line number) on malformed text. A key or
// value name given twice (in any letter case) is one key or value: the first
// spelling and place are kept, the last data wins.
HiveDocument ParseHive(std::string_view text);
// Throws RegistryError for a document that could not be read back as it is
// (a bad key path or value name, a key or value name given twice, text with
// a line break, a value holding both forms); for every other document
// ParseHive(FormatHive(doc)) == doc.
std::string FormatHive(const HiveDocument& hive);

// The file operations an atomic rewrite goes through; tests replace them to
// make a write fail at any step.
struct HiveFileOps {
  std::function<bool(int fd, const char* data, std::size_t size)> write_all;
  std::function<bool(int fd)> sync;
  std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)> rename;
  static HiveFileOps Real();
};

// One hive file. Reads take the file as it is now (parsed again only when it
// changed); writes lock, re-read, apply, and replace the file atomically.
class Hive {
 public:
  explicit Hive(std::filesystem::path file, HiveFileOps ops = HiveFileOps::Real());
  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  const std::filesystem::path& File() const { return file_; }

  // The current contents; empty when the file is missing or damaged.
  HiveDocument Read();
  // True when the file exists but cannot be parsed.
  bool Damaged();

  // Applies `change` to the current contents and writes the result.
  // Throws RegistryError when the file is damaged or the write fails; the
  // file on disk is then unchanged.
  void Modify(const std::function<void(HiveDocument&)>& change);

  // The hive of the current user, at $XDG_CONFIG_HOME/velnor/user.reg as it
  // is when first asked for.
  static Hive& CurrentUser();

 private:
  struct Cache;
  std::filesystem::path file_;
  HiveFileOps ops_;
  std::unique_ptr<Cache> cache_;
};

enum class RootKey { CurrentUser, ClassesRoot };
inline constexpr RootKey HKEY_CURRENT_USER = RootKey::CurrentUser;
inline constexpr RootKey HKEY_CLASSES_ROOT = RootKey::ClassesRoot;

// Access to one open key, in the manner of the classic registry wrapper:
// open a key, read or write its values, close it.
class TRegistry {
 public:
  explicit TRegistry(RootKey root = HKEY_CURRENT_USER);
  // For tests: a registry over another hive file.
  TRegistry(RootKey root, Hive& hive);
  ~TRegistry();

  // Opens `key` (a path below the root, "\"-separated, never relative to the
  // key already open). Without `can_create` a missing key fails (false); with
  // it the key is created and written. Creating a key of HKEY_CLASSES_ROOT, or
  // a key whose name holds a control character, throws RegistryError.
  bool OpenKey(std::string_view key, bool can_create);
  bool OpenKeyReadOnly(std::string_view key);
  bool KeyExists(std::string_view key);
  void CloseKey();
  bool HasCurrentKey() const;

  // Value operations need an open key (RegistryError without one); value
  // names match without regard to case.

  // Value names of the open key in enumeration order.
  std::vector<std::string> GetValueNames();
  bool ValueExists(std::string_view name);
  std::optional<RegistryValue> ReadValue(std::string_view name);

  // The value as text; "" when the value does not exist. Throws RegistryError
  // when the value is not a string value.
  std::string ReadString(std::string_view name);
  // Writes a REG_SZ value, keeping its place (and the spelling of its name)
  // when it exists; text with a line break is stored in hex(1) form. Throws
  // RegistryError when the key is read-only, the text is not UTF-8, or the
  // write fails.
  void WriteString(std::string_view name, std::string_view value);
  void WriteValue(const RegistryValue& value);
  bool DeleteValue(std::string_view name);
  // Replaces every value of the open key with `values`, in this order, in
  // one write: the key is never seen half-rewritten.
  void ReplaceValues(const std::vector<RegistryValue>& values);
  // Reads and rewrites the values of the open key in one locked update of
  // the hive: `change` gets them, in order, as the file holds them at that
  // moment, and what it leaves becomes the key's values. No write by another
  // handle or process falls between the read and the write, so a change that
  // depends on what is there (a list that grows, a value saved and replaced)
  // loses nothing. Throws RegistryError as ReplaceValues does; what `change`
  // throws leaves the file unchanged.
  void Update(const std::function<void(std::vector<RegistryValue>&)>& change);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The built-in table of shell type names, shared by HKEY_CLASSES_ROOT and the
// shell folders.
struct TypeNames {
  static constexpr const char* kInternetShortcutClass = "InternetShortcut";
  static constexpr const char* kChannelShortcutClass = "ChannelShortcut";
  static const std::string& InternetShortcut();  // type name of .url files
  static const std::string& ChannelShortcut();   // type name of channel folders
  static const std::string& ShellLink();         // type name of .lnk files
  static const std::string& Folder();            // type name of file folders
  // Type name of a file by its extension (with the dot, any case), e.g.
  // ".url"; a generic "<EXT> 文件" for unknown extensions.
  static std::string ForExtension(std::string_view extension);
};

}  // namespace velnor::platform
