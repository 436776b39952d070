// TRegistry: one open key of HKEY_CURRENT_USER (the hive file) or of the
// built-in HKEY_CLASSES_ROOT table.
#include "platform/registry/registry.h"

#include <algorithm>

#include "platform/base/utf8_text.h"
#include "platform/registry/registry_text.h"

namespace velnor::platform {
namespace {

using registry_text::FoldCase;

constexpr std::string_view kCurrentUserName = "HKEY_CURRENT_USER";
constexpr std::string_view kClassesRootName = "HKEY_CLASSES_ROOT";

// The shell's type names, as the classes root gives them out.
HiveDocument ClassesRootTable() {
  // Built anew on each call, so callers may change or move from what they get.
  HiveDocument table;
  auto add = [&](std::string_view key, std::string default_value) {
    // The value with the empty name is the key's default value.
    table.keys.push_back(RegistryKey{std::string(kClassesRootName) + "\\" + std::string(key),
                                     {RegistryValue{"", REG_SZ, std::move(default_value), {}}}});
  };
  add(TypeNames::kInternetShortcutClass, TypeNames::InternetShortcut());
  add(TypeNames::kChannelShortcutClass, TypeNames::ChannelShortcut());
  // An extension leads to its type name in two steps: the default value of ".url" names a class
  // key, and the default value of that key is the name shown. ".lnk" goes through "lnkfile" in the
  // same way.
  add(".url", TypeNames::kInternetShortcutClass);
  add(".lnk", "lnkfile");
  add("lnkfile", TypeNames::ShellLink());
  add("Folder", TypeNames::Folder());
  return table;
}

// The first argument must already be folded; only the key's path is folded here.
bool SamePath(std::string_view a_folded, const RegistryKey& key) { return FoldCase(key.path) == a_folded; }

// The pointer goes into doc.keys, so it must not be used after a key is added or removed.
RegistryKey* FindKey(HiveDocument& doc, std::string_view path) {
  const std::string folded = FoldCase(path);
  auto it = std::find_if(doc.keys.begin(), doc.keys.end(), [&](const RegistryKey& k) { return SamePath(folded, k); });
  return it == doc.keys.end() ? nullptr : &*it;
}

// A key exists when it is written, when a written key lies below it, or when
// it is the root.
bool KeyExistsIn(const HiveDocument& doc, std::string_view path) {
  // The root by itself is a single part, so it counts as existing even in an empty document.
  if (registry_text::SplitPath(path).size() <= 1) return true;
  const std::string folded = FoldCase(path);
  // The closing backslash keeps "Soft" from being found through a key called "Software".
  const std::string below = folded + "\\";
  return std::any_of(doc.keys.begin(), doc.keys.end(), [&](const RegistryKey& key) {
    const std::string other = FoldCase(key.path);
    return other == folded || other.starts_with(below);
  });
}

// `path` spelt as the hive first spelt each of its parts, so a key created
// below "Software" is not filed under a second spelling "SOFTWARE".
std::string FirstSpelling(const HiveDocument& doc, std::string_view path) {
  const std::vector<std::string_view> parts = registry_text::SplitPath(path);
  std::vector<std::string> folded;
  folded.reserve(parts.size());
  for (std::string_view part : parts) folded.push_back(FoldCase(part));
  // Starts out as the caller's spelling, which stays for the parts no stored key has.
  std::vector<std::string_view> spelling(parts);
  std::vector<bool> settled(parts.size(), false);
  for (const RegistryKey& key : doc.keys) {
    const std::vector<std::string_view> other = registry_text::SplitPath(key.path);
    // The walk along a key stops at the first part that differs, so a part takes a stored spelling
    // only where all parts above it match too. With Software\Velnor stored,
    // SOFTWARE\velnor\Browser becomes Software\Velnor\Browser.
    for (std::size_t i = 0; i < std::min(other.size(), parts.size()) && FoldCase(other[i]) == folded[i]; ++i) {
      // The first key in document order wins; later spellings of the same part are ignored.
      if (!settled[i]) {
        spelling[i] = other[i];
        settled[i] = true;
      }
    }
  }
  std::string out;
  for (std::string_view part : spelling) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

// The reference holds until the next key is added, as that may move the whole list.
RegistryKey& FindOrAddKey(HiveDocument& doc, std::string_view path) {
  if (RegistryKey* key = FindKey(doc, path)) return *key;
  doc.keys.push_back(RegistryKey{FirstSpelling(doc, path), {}});
  return doc.keys.back();
}

// Names are compared without regard to case. The result is end() when there is no such value, and
// any insertion or removal makes it stale.
std::vector<RegistryValue>::iterator FindValue(RegistryKey& key, std::string_view name) {
  const std::string folded = FoldCase(name);
  return std::find_if(key.values.begin(), key.values.end(),
                      [&](const RegistryValue& v) { return FoldCase(v.name) == folded; });
}

// The value as it is stored: text that cannot sit on one line of the file
// is kept in byte form, the way hex(1) holds a string.
RegistryValue Storable(RegistryValue value) {
  if (!registry_text::IsValidValueName(value.name)) {
    throw RegistryError("Invalid value name '" + value.name + "'");
  }
  // A string is in text form when `data` is empty, and in byte form otherwise. A value already in
  // byte form passes through unchanged, so running a stored value through here again does no harm.
  const bool text_form = value.type == REG_SZ && value.data.empty();
  // Text beside bytes, or text under another type, is refused, since it would be unclear which of
  // the two is the value.
  if (!text_form && !value.text.empty()) throw RegistryError("Invalid data for '" + value.name + "'");
  if (text_form) {
    if (!utf8::IsValid(value.text)) throw RegistryError("Invalid data for '" + value.name + "'");
    if (value.text.find('\n') != std::string::npos) {
      value.data = registry_text::Utf8ToUtf16(value.text);
      value.text.clear();
    }
  }
  return value;
}

}  // namespace

// Reads both forms Storable can leave a string in. REG_EXPAND_SZ has its text in bytes alone, and
// other types give null.
std::optional<std::string> RegistryValue::AsString() const {
  if (type == REG_SZ && data.empty()) return text;
  if (type == REG_SZ || type == REG_EXPAND_SZ) return registry_text::Utf16ToUtf8(data);
  return std::nullopt;
}

// The constructors fill the first fields by position, so their order matters.
struct TRegistry::Impl {
  RootKey root;
  Hive* hive;                          // null for HKEY_CLASSES_ROOT
  std::optional<std::string> current;  // full path of the open key
  bool read_only = false;

  std::string_view RootName() const { return root == HKEY_CLASSES_ROOT ? kClassesRootName : kCurrentUserName; }

  // Returns a document of the caller's own, so changes to it do not reach the hive; those go
  // through Hive::Modify.
  HiveDocument Contents() const { return hive ? hive->Read() : ClassesRootTable(); }

  // Every path is below the root, whatever key is open, so one TRegistry
  // can open several keys in turn. A leading "\" changes nothing.
  std::string Resolve(std::string_view key) const {
    std::string path(RootName());
    for (std::string_view part : registry_text::SplitPath(key)) {
      path += '\\';
      path += part;
    }
    return path;
  }

  const std::string& OpenPath() const {
    if (!current) throw RegistryError("No registry key is open");
    return *current;
  }

  // Does not itself demand an open key: the writing methods call OpenPath next, which throws when
  // there is none.
  void RequireWritable() const {
    if (!hive) throw RegistryError(std::string(kClassesRootName) + " is read-only");
    if (read_only) throw RegistryError("The key " + OpenPath() + " is open read-only");
  }

  // False means the key is missing or its name invalid and creating was not asked for; when
  // creating is impossible it throws. The state changes only at the end, so a failed open leaves
  // the key opened before still open.
  bool Open(std::string_view key, bool can_create, bool open_read_only) {
    const std::string path = Resolve(key);
    const bool valid = registry_text::IsValidKeyPath(path);
    if (!valid || !KeyExistsIn(Contents(), path)) {
      if (!can_create) return false;
      if (!hive)
        throw RegistryError("Cannot create key " + path + ": " + std::string(kClassesRootName) + " is read-only");
      if (!valid) throw RegistryError("Cannot create key " + path + ": invalid name");
      hive->Modify([&](HiveDocument& doc) {
        // Looked up again inside the update, because another writer may have made the key since
        // Contents was read.
        if (!KeyExistsIn(doc, path)) FindOrAddKey(doc, path);
      });
    }
    current = path;
    read_only = open_read_only;
    return true;
  }

  std::optional<RegistryValue> Read(std::string_view name) const {
    const std::string& path = OpenPath();
    HiveDocument doc = Contents();
    RegistryKey* key = FindKey(doc, path);
    // An open key can lack an entry of its own: it may be the root, exist only through a key below
    // it, or have been removed since.
    if (!key) return std::nullopt;
    auto it = FindValue(*key, name);
    if (it == key->values.end()) return std::nullopt;
    // Moves out of the local copy, not out of the hive.
    return std::move(*it);
  }
};

TRegistry::TRegistry(RootKey root)
    : impl_(std::make_unique<Impl>(Impl{root, root == HKEY_CLASSES_ROOT ? nullptr : &Hive::CurrentUser(), {}})) {}

// The hive is kept as a plain pointer, so it must outlive this object. For HKEY_CLASSES_ROOT it is
// ignored.
TRegistry::TRegistry(RootKey root, Hive& hive)
    : impl_(std::make_unique<Impl>(Impl{root, root == HKEY_CLASSES_ROOT ? nullptr : &hive, {}})) {}

// Defined here, where Impl is complete, because the owning pointer has to delete it.
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(std::string_view key, bool can_create) { return impl_->Open(key, can_create, false); }

bool TRegistry::OpenKeyReadOnly(std::string_view key) { return impl_->Open(key, false, true); }

bool TRegistry::KeyExists(std::string_view key) {
  const std::string path = impl_->Resolve(key);
  return registry_text::IsValidKeyPath(path) && KeyExistsIn(impl_->Contents(), path);
}

void TRegistry::CloseKey() {
  impl_->current.reset();
  // Reset along with the path, as RequireWritable names the open key when it refuses a read-only
  // one.
  impl_->read_only = false;
}

bool TRegistry::HasCurrentKey() const { return impl_->current.has_value(); }

std::vector<std::string> TRegistry::GetValueNames() {
  const std::string& path = impl_->OpenPath();
  std::vector<std::string> names;
  HiveDocument doc = impl_->Contents();
  // A key without an entry of its own gives an empty list, not an error.
  if (const RegistryKey* key = FindKey(doc, path)) {
    for (const RegistryValue& value : key->values) names.push_back(value.name);
  }
  return names;
}

bool TRegistry::ValueExists(std::string_view name) { return impl_->Read(name).has_value(); }

std::optional<RegistryValue> TRegistry::ReadValue(std::string_view name) { return impl_->Read(name); }

std::string TRegistry::ReadString(std::string_view name) {
  const std::optional<RegistryValue> value = impl_->Read(name);
  if (!value) return {};
  std::optional<std::string> text = value->AsString();
  // A missing value reads as "", but one that holds no text throws, so the two can be told apart.
  if (!text) throw RegistryError("Invalid data type for '" + std::string(name) + "'");
  return std::move(*text);
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  WriteValue(RegistryValue{std::string(name), REG_SZ, std::string(value), {}});
}

void TRegistry::WriteValue(const RegistryValue& value) {
  impl_->RequireWritable();
  const std::string& path = impl_->OpenPath();
  // Checked before the update begins, so an invalid value throws without the hive being touched.
  const RegistryValue stored = Storable(value);
  impl_->hive->Modify([&](HiveDocument& doc) {
    // Adds an entry when the key has existed only through a key below it.
    RegistryKey& key = FindOrAddKey(doc, path);
    if (auto it = FindValue(key, stored.name); it != key.values.end()) {
      // In place, under the name as first written.
      it->type = stored.type;
      it->text = stored.text;
      it->data = stored.data;
    } else {
      key.values.push_back(stored);
    }
  });
}

bool TRegistry::DeleteValue(std::string_view name) {
  impl_->RequireWritable();
  const std::string& path = impl_->OpenPath();
  bool deleted = false;
  // A missing key or value is not an error: nothing is erased and the result is false.
  impl_->hive->Modify([&](HiveDocument& doc) {
    RegistryKey* key = FindKey(doc, path);
    if (!key) return;
    if (auto it = FindValue(*key, name); it != key->values.end()) {
      key->values.erase(it);
      deleted = true;
    }
  });
  return deleted;
}

void TRegistry::ReplaceValues(const std::vector<RegistryValue>& values) {
  impl_->RequireWritable();
  const std::string& path = impl_->OpenPath();
  // All values are converted first, so one invalid value leaves the old set whole.
  std::vector<RegistryValue> stored;
  stored.reserve(values.size());
  for (const RegistryValue& value : values) stored.push_back(Storable(value));
  impl_->hive->Modify([&](HiveDocument& doc) { FindOrAddKey(doc, path).values = stored; });
}

// `change` works on a copy of the values inside a single Modify, so reading and writing form one
// step. The document is assigned to last: when `change` or a check throws, its values have not
// been altered.
void TRegistry::Update(const std::function<void(std::vector<RegistryValue>&)>& change) {
  impl_->RequireWritable();
  const std::string& path = impl_->OpenPath();
  impl_->hive->Modify([&](HiveDocument& doc) {
    const RegistryKey* key = FindKey(doc, path);
    std::vector<RegistryValue> values = key ? key->values : std::vector<RegistryValue>{};
    change(values);
    // Values that `change` left alone are checked again too, which alters nothing in those already
    // stored in byte form.
    for (RegistryValue& value : values) value = Storable(std::move(value));
    if (!key && values.empty()) return;  // a key nobody else made stays unmade
    FindOrAddKey(doc, path).values = std::move(values);
  });
}

}  // namespace velnor::platform
