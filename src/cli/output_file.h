#pragma once
// An output file that is never left half written: the bytes go to a temporary file beside it,
// which replaces the file only when every byte has reached the disk. A full disk or a failed
// write leaves the file as it was (or absent). Devices and FIFOs are written in place.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace inc::cli {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // an uncommitted temporary file is removed

  // Fails with the operator's words, naming the file, when it cannot be created.
  Status open(const std::string& path);
  // Errors are kept for commit(); false once a write has failed.
  bool write(std::string_view bytes);
  // Flushes, syncs and puts the file in place; fails when any write failed.
  Status commit();

 private:
  void discard();

  std::string shownPath_;
  std::filesystem::path target_, temporary_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

}  // namespace inc::cli
