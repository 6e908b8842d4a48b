#pragma once
// Where the autostart entry "Инкубатор" lives for the user who runs the program: an XDG
// autostart entry file on free desktops, the Run value of the user's registry on Windows.
// Both belong to the user alone: nothing here needs administrator rights.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/autostart/autostart_entry.h"
#include "core/ports.h"

namespace inc::platform {

// $XDG_CONFIG_HOME/autostart/Инкубатор.desktop (else ~/.config/autostart/...). Reading never
// creates anything; setting creates the directory when needed and replaces the file at once.
class XdgAutostart final : public Autostart {
 public:
  // `directory`: the autostart directory; none when the environment names no such place
  // (then nothing is found and setting fails).
  explicit XdgAutostart(
      std::optional<std::filesystem::path> directory = xdgAutostartDirectory(systemEnvironment));

  // The Exec value of the entry, as it stands in the file.
  std::optional<std::string> read() const override;
  // Writes the whole entry with `data` as its Exec value.
  Status set(std::string_view data) override;
  void remove() override;

  std::optional<std::filesystem::path> entryFile() const;

 private:
  std::optional<std::filesystem::path> directory_;
};

// The autostart of the system the program runs on.
std::unique_ptr<Autostart> systemAutostart();

}  // namespace inc::platform
