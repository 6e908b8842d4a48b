#pragma once
// The journal: the program's own record of the readings that are not yet in the day's file, so
// that a run that dies (kill -9, a crash, a power cut) loses none of them. Every reading is
// appended to it before anything shows the reading; each save to the day's file "folds" the
// journal into that file and empties it; the next start puts whatever a dead run left there into
// the day's file, exactly once.
//
// The format is the program's own, one record a line:
//   <reading line in Windows-1251> LF      a reading (a reading line holds no CR or LF)
//   SOH "fold " <size> " " <length> " " <file name> LF
//                                         a save under way: the day's file <file name> was
//                                         <size> bytes long and is getting <length> more
// A record without its LF was cut off by the death (or a power cut) and is left out; so is a
// line with a NUL byte (what a file system may leave after a power cut).
//
// Only plain values here; the file itself is the platform's (platform/journal_file.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace inc::journal {

inline constexpr char kMarkerLead = '\x01';

// One reading's record, appended to `out` (UTF-8 line in, Windows-1251 out).
void appendReading(std::string& out, std::string_view utf8Line);

// The record that says a save of `length` bytes into `fileName`, `sizeBefore` bytes long until
// then, is under way.
struct Fold {
  std::string fileName;
  std::uint64_t sizeBefore = 0;
  std::uint64_t length = 0;
  bool operator==(const Fold&) const = default;
};
std::string foldRecord(const Fold& fold);

// What a journal left by a run holds.
struct Contents {
  std::string dailyBytes;      // its readings as the day's file takes them: CR LF before each
  std::size_t readings = 0;    // how many
  std::optional<Fold> fold;    // the save that was under way when the run ended, if any
  std::size_t recordsEnd = 0;  // where the last whole reading ends (what follows is no reading)
};
Contents parse(std::string_view journalBytes);

// What the start after a death does with a journal, given the size of the file its fold names
// (nullopt: no such file, or no fold).
enum class Recovery {
  Nothing,          // no readings
  AlreadyInFile,    // the save went through; only the journal is left to empty
  Append,           // the readings go into the day's file
  CutTornAndAppend  // the save was cut off part-way: the file goes back to its size before it,
                    // then the readings go in
};
Recovery recoveryFor(const Contents& contents, std::optional<std::uint64_t> foldFileSize);

}  // namespace inc::journal
