#pragma once
// The chart's colour choices written to the configuration file the moment they are made; a
// file that cannot be written is reported in a message box ("Unable to write to <path>") and
// the colour stays in force for the run.
#include <filesystem>

#include "core/graph/graph_ports.h"
#include "core/ports.h"

namespace inc {

class IniColorStore final : public ChartSettingsStore {
 public:
  IniColorStore(std::filesystem::path iniPath, Dialogs& dialogs)
      : iniPath_(std::move(iniPath)), dialogs_(dialogs) {}

  void writeInteger(std::string_view section, std::string_view key, long long value) override;

 private:
  std::filesystem::path iniPath_;
  Dialogs& dialogs_;
};

}  // namespace inc
