#pragma once
// The configuration file: a Windows INI text, Windows-1251 with CR LF on disk. There is no
// open instance: a reader loads the file by path once for its reads; a write sequence loads it,
// sets its keys and replaces the whole file at once (a new file beside it, renamed over it), so
// the keys reach the disk together and a crash never leaves half a file behind.
//
// Matching follows the Windows profile functions: section and key names without regard to
// letter case, blanks around names and values ignored, lines starting with ';' are comments,
// lines outside any section are ignored, the first section of a name and the first key in it
// win. Unknown lines are kept, in order, when the file is written.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/result.h"
#include "core/text/paths.h"

namespace inc {

// The lines of an INI file, bytes as on disk, without their line breaks.
class IniDocument {
 public:
  // CR LF, LF and a lone CR all end a line; a leading UTF-8 byte order mark is dropped.
  static IniDocument parse(std::string_view bytes);
  // Every line followed by CR LF.
  std::string serialize() const;

  // Replaces the first `key` line of the first `section`, or adds the key after the last key of
  // that section, or adds the section with the key at the end. `value` is stored as given,
  // except that it is quoted when reading it back would otherwise lose blanks or quotes.
  void set(std::string_view section, std::string_view key, std::string_view value);

  const std::vector<std::string>& lines() const { return lines_; }
  // Some line holds something (not blank, not a comment) but none opens a section: nothing in
  // the file can be read as a key.
  bool lacksSections() const;

 private:
  std::vector<std::string> lines_;
};

// Reads values from the file as it stood when the reader was made. Reading never fails: a
// missing, unreadable or binary file, a missing section or key, or a value that does not
// convert, gives the default.
class IniReader {
 public:
  explicit IniReader(const std::filesystem::path& path);
  explicit IniReader(const IniDocument& doc);

  // UTF-8 text, at most kMaxTextLength characters of the file.
  std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  // Decimal, or hexadecimal after "$", "0x" or "0X"; a value outside 32 bits gives the default.
  std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
  // An integer; any non-zero value is true.
  bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

  std::optional<std::string_view> rawValue(std::string_view section, std::string_view key) const;

  static constexpr std::size_t kMaxTextLength = 2047;

 private:
  void index(const IniDocument& doc);

  // Lower-cased "section\nkey" -> value bytes of the first occurrence (no name holds a line
  // break, so the joined name is unambiguous).
  std::unordered_map<std::string, std::string> values_;
};

// One sequence of writes to the file (the closing sequence, the settings dialog's "Да", one
// colour...). The keys are collected in order and reach the file together on commit(): the file
// is loaded, every key set, and the whole file replaced at once. A binary file is no INI to set
// keys in: it is kept as binaryIniBackupPath() and the keys go into a new file. So a failure writes none of
// the sequence's keys (the first one fails, and nothing after it is written) and leaves the file
// as it was; a crash during the write leaves the old file or the new one, never a mix.
class IniWriteSequence {
 public:
  explicit IniWriteSequence(std::filesystem::path path) : path_(std::move(path)) {}

  IniWriteSequence& writeString(std::string_view section, std::string_view key, std::string_view utf8Value);
  IniWriteSequence& writeInteger(std::string_view section, std::string_view key, std::int64_t value);
  IniWriteSequence& writeBool(std::string_view section, std::string_view key, bool value);

  // Writes the collected keys; a failure with the message "Unable to write to <path>" when
  // they did not reach the file. The sequence is empty afterwards either way.
  Status commit();

  const std::filesystem::path& path() const { return path_; }

 private:
  struct Entry {
    std::string section, key, value;  // value in Windows-1251
  };
  std::filesystem::path path_;
  std::vector<Entry> pending_;
};

// The integer reading of the file: optional blanks and sign, then decimal digits, or hex digits
// after "$", "0x" or "0X". nullopt for anything else or a value outside 32 bits.
std::optional<std::int32_t> parseIniInteger(std::string_view text);

// Names and listed values compare without regard to the case of ASCII letters.
bool equalsNoCase(std::string_view a, std::string_view b);

// The configuration file as the program finds it on disk.
struct IniFileContent {
  enum class State {
    Absent,      // no file: every key has its default, the first write creates it
    Text,        // an INI text (or at least text)
    Binary,      // bytes no text holds: no INI, whatever lines might be found in it
    Unreadable,  // it exists but cannot be read (a directory, no permission): never replaced
  };
  State state = State::Absent;
  std::string bytes;   // Text and Binary: the file as it is
  std::string reason;  // Unreadable: why, as the operator reads it
};
IniFileContent readIniFile(const std::filesystem::path& path);

// Bytes that no text holds: NUL and the other control characters below 0x20 except tab, CR and
// LF. A file with any of them is taken for binary (a UTF-16 file counts too: it is no INI this
// program can read).
bool holdsBinaryBytes(std::string_view bytes);

// Where a binary file found at the configuration's path is kept when the program writes its
// settings: "<file>.bak" beside it, so that nothing of what the user had there is lost.
std::filesystem::path binaryIniBackupPath(const std::filesystem::path& iniPath);

// Writes the bytes to a new file beside `target` and renames it over `target`; a failure (with
// the system's reason) leaves `target` as it was.
Status replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace inc
