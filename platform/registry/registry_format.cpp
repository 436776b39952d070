// Reading and writing the hive's .reg text.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Example]
//   @="default value"
//   "Name"="text with \\ and \""
//   "Count"=dword:0000002a
//   "Blob"=hex:01,02,03
//   "Path"=hex(2):25,00,48,00,00,00
//
// Lines may end in "\" to continue on the next line; blank lines and lines
// starting with ";" are skipped. The file is outside input: every malformed
// line is refused with its number, never guessed at.
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "platform/base/utf8_text.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_text.h"

namespace velnor::platform {
namespace {

using registry_text::FoldCase;

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Byte lists wrap like the registry editor's export: continued lines stay
// within 80 columns.
constexpr std::size_t kWrapColumn = 76;

// Load in registry_hive.cpp catches this error and keeps its message as the damage text, so one
// bad line makes the whole file unusable instead of yielding a partial hive.
[[noreturn]] void Malformed(int line, std::string_view reason) {
  throw RegistryError("Malformed registry text at line " + std::to_string(line) + ": " + std::string(reason));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  // The size test comes first because std::equal reads as many characters from s as the prefix
  // has.
  return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           return g_ascii_tolower(a) == g_ascii_tolower(b);
         });
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Physical lines: split at "\n", one "\r" before it dropped.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : rest_(text) {}

  // A line is a view into the text given to the constructor, so that text must outlive it. Text
  // ending in "\n" yields one more, empty line, and empty text yields one empty line.
  bool Next(std::string_view& line) {
    if (done_) return false;
    const std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    if (end == std::string_view::npos) {
      done_ = true;
    } else {
      rest_.remove_prefix(end + 1);
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number_;
    // Checked here, before comments and blank lines are skipped, so bad bytes in a comment also
    // refuse the file. The count is raised first, which makes the reported number start at 1.
    if (!utf8::IsValid(line)) Malformed(number_, "not UTF-8 text");
    return true;
  }
  int Number() const { return number_; }

 private:
  std::string_view rest_;
  bool done_ = false;
  int number_ = 0;
};

// Reads one logical line from its first character.
class LineParser {
 public:
  LineParser(std::string_view line, int number) : line_(line), number_(number) {}

  bool AtEnd() const { return pos_ >= line_.size(); }
  // The '\0' at the end lets callers compare without a bounds test. A NUL character in the line
  // looks the same, so the end itself is tested with AtEnd().
  char Peek() const { return AtEnd() ? '\0' : line_[pos_]; }
  std::string_view Rest() const { return line_.substr(pos_); }
  // Unchecked: callers skip what Peek() or a prefix match has just confirmed. Past the end, Rest()
  // would throw std::out_of_range.
  void Skip(std::size_t count) { pos_ += count; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(line_[pos_])) ++pos_;
  }
  [[noreturn]] void Fail(std::string_view reason) const { Malformed(number_, reason); }

  // "text" with \\ and \" escapes.
  std::string Quoted() {
    // The caller has already seen the opening quote; it is not tested again here.
    ++pos_;  // opening quote
    std::string out;
    while (!AtEnd()) {
      const char c = line_[pos_++];
      if (c == '"') return out;
      if (c == '\\') {
        // Other escapes are refused, so \n in a file is an error and not a line break. The end
        // test comes first because a backslash may be the last character.
        if (AtEnd() || (line_[pos_] != '\\' && line_[pos_] != '"')) Fail("unknown escape in quoted text");
        out += line_[pos_++];
      } else {
        out += c;
      }
    }
    Fail("quoted text without its closing quote");
  }

  // 1 to 8 hex digits.
  std::uint32_t HexNumber() {
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; !AtEnd() && HexDigit(line_[pos_]) >= 0; ++pos_, ++digits) {
      // Tested before the shift, so a ninth digit cannot push the first out of the 32 bits.
      // Leading zeros count as digits: 000000001 is refused.
      if (digits == 8) Fail("number longer than 8 hex digits");
      value = value << 4 | static_cast<std::uint32_t>(HexDigit(line_[pos_]));
    }
    if (digits == 0) Fail("hex digits expected");
    return value;
  }

  // Comma-separated bytes of one or two hex digits, up to the end of the line.
  std::vector<std::uint8_t> ByteList() {
    std::vector<std::uint8_t> bytes;
    SkipBlanks();
    // An empty list is a valid value of zero bytes. After a comma a byte is required, so "01,"
    // fails below with "byte expected".
    if (AtEnd()) return bytes;
    while (true) {
      SkipBlanks();
      int value = 0, digits = 0;
      for (; !AtEnd() && HexDigit(line_[pos_]) >= 0; ++pos_, ++digits) {
        if (digits == 2) Fail("byte longer than 2 hex digits");
        value = value << 4 | HexDigit(line_[pos_]);
      }
      if (digits == 0) Fail("byte expected");
      bytes.push_back(static_cast<std::uint8_t>(value));
      SkipBlanks();
      if (AtEnd()) return bytes;
      if (Peek() != ',') Fail("comma expected between bytes");
      ++pos_;
    }
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
  int number_;
};

// Collects keys and values, merging a key or value met again.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(HiveDocument& doc) : doc_(doc) {}

  void Key(std::string path) {
    // The index holds positions, not pointers, because the vectors move their elements as they
    // grow. For a new key the position is the size before the push; doc_.keys and value_index_
    // must grow together, since current_ indexes both.
    auto [it, added] = key_index_.try_emplace(FoldCase(path), doc_.keys.size());
    if (added) {
      doc_.keys.push_back(RegistryKey{std::move(path), {}});
      value_index_.emplace_back();
    }
    // A key met again becomes current at its first place, so the values that follow join its
    // earlier ones.
    current_ = it->second;
  }

  bool HasKey() const { return current_ != kNoKey; }

  void Value(RegistryValue value) {
    // Needs a current key: with kNoKey this would index far out of range. ParseLine checks
    // HasKey() first.
    auto& values = doc_.keys[current_].values;
    auto [it, added] = value_index_[current_].try_emplace(FoldCase(value.name), values.size());
    if (added) {
      values.push_back(std::move(value));
    } else {
      RegistryValue& kept = values[it->second];
      // The first spelling is rescued before the old value is overwritten. "Name"="a" followed by
      // "NAME"="b" leaves one value, Name, holding b in the original place.
      value.name = std::move(kept.name);
      kept = std::move(value);
    }
  }

 private:
  static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
  HiveDocument& doc_;
  std::unordered_map<std::string, std::size_t> key_index_;
  std::vector<std::unordered_map<std::string, std::size_t>> value_index_;
  std::size_t current_ = kNoKey;
};

RegistryValue ParseValue(LineParser& in) {
  RegistryValue value;
  if (in.Peek() == '@') {
    in.Skip(1);
  } else {
    value.name = in.Quoted();
    if (!registry_text::IsValidValueName(value.name)) in.Fail("control character in value name");
  }
  in.SkipBlanks();
  if (in.Peek() != '=') in.Fail("\"=\" expected after the value name");
  in.Skip(1);
  in.SkipBlanks();

  const std::string_view data = in.Rest();
  if (in.Peek() == '"') {
    value.type = REG_SZ;
    value.text = in.Quoted();
  } else if (StartsWithNoCase(data, "dword:")) {
    in.Skip(6);
    const std::uint32_t number = in.HexNumber();
    value.type = REG_DWORD;
    // Stored lowest byte first: dword:0000002a becomes 2a 00 00 00. AppendValue reverses this.
    for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<std::uint8_t>(number >> shift));
  } else if (StartsWithNoCase(data, "hex:")) {
    in.Skip(4);
    value.type = REG_BINARY;
    value.data = in.ByteList();
  } else if (StartsWithNoCase(data, "hex(")) {
    in.Skip(4);
    // The type is itself in hex, so hex(b) is 11, REG_QWORD. Unlisted numbers are accepted and
    // kept, which lets foreign types survive a rewrite.
    value.type = in.HexNumber();
    if (in.Peek() != ')') in.Fail("\")\" expected after the value type");
    in.Skip(1);
    if (in.Peek() != ':') in.Fail("\":\" expected after the value type");
    in.Skip(1);
    value.data = in.ByteList();
  } else if (in.Peek() == '-') {
    in.Fail("removing a value is not supported");
  } else {
    in.Fail("value data expected (\"text\", dword:, hex: or hex(N):)");
  }
  in.SkipBlanks();
  // This also refuses a ";" comment after a value; comments need a line of their own.
  if (!in.AtEnd()) in.Fail("unexpected text after the value");
  return value;
}

void ParseLine(std::string_view line, int number, DocumentBuilder& builder) {
  // The line must not be empty, since front() and back() have no meaning then; ParseHive skips
  // empty lines. A lone "[" fails the next test, so the size is at least 2 when 2 is subtracted.
  if (line.front() == '[') {
    if (line.back() != ']') Malformed(number, "key line without its closing \"]\"");
    std::string path(line.substr(1, line.size() - 2));
    if (!registry_text::IsValidKeyPath(path)) Malformed(number, "not a key path below an HKEY_ root");
    builder.Key(std::move(path));
    return;
  }
  if (line.front() != '@' && line.front() != '"') Malformed(number, "neither a key nor a value");
  if (!builder.HasKey()) Malformed(number, "value before any key");
  LineParser in(line, number);
  builder.Value(ParseValue(in));
}

// --- writing ---

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// The width is a minimum, padded with zeros: 10 gives "0a" at width 2, while type 11 gives "b" at
// width 1. Eight digits of a 32-bit number fit the buffer easily.
void AppendHex(std::string& out, unsigned value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*x", width, value);
  out += buffer;
}

void AppendByteList(std::string& out, const std::vector<std::uint8_t>& bytes, std::size_t column) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      out += ',';
      ++column;
      // The comma stays on the finished line. A continued line holds 25 bytes: 2 blanks, 50 digits
      // and 24 commas make 76 columns, and the last comma and the backslash bring it to 78.
      // ParseHive trims the indent when joining.
      if (column + 2 > kWrapColumn) {
        out += "\\\n  ";
        column = 2;
      }
    }
    AppendHex(out, bytes[i], 2);
    column += 2;
  }
}

void AppendValue(std::string& out, const RegistryValue& value) {
  auto refuse = [&](std::string_view why) {
    throw RegistryError("Cannot write value '" + value.name + "': " + std::string(why));
  };
  if (!registry_text::IsValidValueName(value.name)) refuse("the name is not UTF-8 or holds a control character");
  // Marks where the line begins, so the byte list can count the name and type prefix in its first
  // column.
  const std::size_t line_start = out.size();
  if (value.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, value.name);
  }
  out += '=';
  // REG_SZ without bytes counts as text form, so an empty hex(1): list is written back as "". Both
  // spellings parse to equal values.
  if (value.type == REG_SZ && value.data.empty()) {
    if (!utf8::IsValid(value.text)) refuse("the text is not UTF-8");
    // The reader splits lines before it looks at quotes, so a raw line break would cut the value
    // in two. Such text has to come as hex(1) bytes.
    if (value.text.find('\n') != std::string::npos) refuse("the text holds a line break");
    AppendQuoted(out, value.text);
  } else if (!value.text.empty()) {
    refuse("the value holds both text and bytes");
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    out += "dword:";
    // The top byte is made unsigned before its shift, because 0x80 or more shifted by 24 would not
    // fit an int. The bytes 2a 00 00 00 give 0000002a.
    AppendHex(out,
              static_cast<unsigned>(value.data[0] | value.data[1] << 8 | value.data[2] << 16) |
                  static_cast<unsigned>(value.data[3]) << 24,
              8);
  } else {
    if (value.type == REG_BINARY) {
      out += "hex:";
    } else {
      out += "hex(";
      AppendHex(out, value.type, 1);
      out += "):";
    }
    AppendByteList(out, value.data, out.size() - line_start);
  }
  out += '\n';
}

}  // namespace

HiveDocument ParseHive(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  HiveDocument doc;
  // A file of zero bytes, or of a byte order mark alone, is an empty hive. Anything longer must
  // begin with the header, so a file holding one line break is refused.
  if (text.empty()) return doc;

  LineReader lines(text);
  std::string_view physical;
  lines.Next(physical);
  if (TrimRight(physical) != kHeader) Malformed(1, "the first line is not \"Windows Registry Editor Version 5.00\"");

  DocumentBuilder builder(doc);
  while (lines.Next(physical)) {
    // Taken before continued lines are joined, so an error anywhere in a joined value names the
    // line where it starts.
    const int number = lines.Number();
    const std::string_view trimmed = TrimRight(TrimLeft(physical));
    // Tested before joining, so a comment ending in a backslash does not swallow the next line.
    if (trimmed.empty() || trimmed.front() == ';') continue;
    std::string logical(trimmed);
    while (logical.back() == '\\' && lines.Next(physical)) {
      logical.pop_back();
      logical += TrimRight(TrimLeft(physical));
      // A lone backslash followed by a blank line leaves nothing, and back() on an empty string is
      // undefined.
      if (logical.empty()) break;
    }
    if (logical.empty()) continue;
    ParseLine(logical, number, builder);
  }
  return doc;
}

std::string FormatHive(const HiveDocument& hive) {
  std::string out(kHeader);
  out += '\n';
  std::unordered_map<std::string, std::size_t> seen_keys;
  for (const RegistryKey& key : hive.keys) {
    if (!registry_text::IsValidKeyPath(key.path)) {
      throw RegistryError("Cannot write key '" + key.path + "': not a key path below an HKEY_ root");
    }
    // ParseHive would merge two such keys into one, so writing both would not read back as the
    // same document.
    if (!seen_keys.try_emplace(FoldCase(key.path), 0).second) {
      throw RegistryError("Cannot write key '" + key.path + "': it is given twice");
    }
    out += "\n[";
    out += key.path;
    out += "]\n";
    // Fresh for each key: the same value name may occur under different keys.
    std::unordered_map<std::string, std::size_t> seen_values;
    for (const RegistryValue& value : key.values) {
      if (!seen_values.try_emplace(FoldCase(value.name), 0).second) {
        throw RegistryError("Cannot write value '" + value.name + "' of key '" + key.path + "': it is given twice");
      }
      AppendValue(out, value);
    }
  }
  // The text is returned whole or not at all. Hive::Modify calls this before it creates its
  // temporary file, so a refused document leaves the disk file as it was.
  return out;
}

}  // namespace velnor::platform
