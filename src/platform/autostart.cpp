/*
 * Keeps the command that starts the program at login, behind one interface with two back ends: a
 * value in the user's registry on Windows, a desktop entry file elsewhere. systemAutostart() picks
 * between them at compile time. Neither back end caches the entry, so a read sees what is stored
 * at that moment, changes by other programs included.
 */
#include "platform/autostart.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/config/ini_file.h"
#include "core/text/paths.h"
#include "core/text/system_error.h"

#ifdef _WIN32
#include <QSettings>
#include <QString>
#endif

namespace inc::platform {
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The user's own Run key: the value starts the program for this user, and writing it needs no
// administrator rights (the machine-wide key would).
class RunKeyAutostart final : public Autostart {
 public:
  std::optional<std::string> read() const override {
    QSettings run(QString::fromLatin1(kRunKey), QSettings::NativeFormat);
    // Tells a missing value (nullopt) from one that is present but empty (an empty string).
    if (!run.contains(name())) return std::nullopt;
    return run.value(name()).toString().toStdString();
  }
  Status set(std::string_view data) override {
    QSettings run(QString::fromLatin1(kRunKey), QSettings::NativeFormat);
    run.setValue(name(), QString::fromUtf8(data.data(), static_cast<qsizetype>(data.size())));
    // setValue() may only queue the change; sync() writes it out, so that status() below reports
    // on the real write.
    run.sync();
    if (run.status() == QSettings::NoError) return {};
    return Failure{qt_error_string(-1).toStdString()};
  }
  void remove() override {
    QSettings run(QString::fromLatin1(kRunKey), QSettings::NativeFormat);
    run.remove(name());
    run.sync();
  }

 private:
  static constexpr const char* kRunKey =
      "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  static QString name() { return QString::fromUtf8(kAutostartName); }
};
#endif

}  // namespace

XdgAutostart::XdgAutostart(std::optional<fs::path> directory) : directory_(std::move(directory)) {}

std::optional<fs::path> XdgAutostart::entryFile() const {
  // With no directory, read() finds nothing, set() fails and remove() does nothing.
  if (!directory_) return std::nullopt;
  return *directory_ / desktopEntryFileName();
}

std::optional<std::string> XdgAutostart::read() const {
  const auto file = entryFile();
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return desktopEntryExec(text);
}

Status XdgAutostart::set(std::string_view data) {
  const auto file = entryFile();
  if (!file) return Failure{"$XDG_CONFIG_HOME, $HOME: " + systemErrorText(ENOENT)};
  std::error_code ec;
  // An existing directory is no error, so ec is tested and not the returned bool, which is false
  // then.
  fs::create_directories(*directory_, ec);
  if (ec) return Failure{pathText(*directory_) + ": " + systemErrorText(ec.value())};
  // The old entry is not merged: keys added to it by hand are lost.
  const Status replaced = replaceFileAtomically(*file, desktopEntryText(data));
  if (!replaced) return Failure{pathText(*file) + ": " + replaced.error()};
  return {};
}

void XdgAutostart::remove() {
  if (const auto file = entryFile()) {
    std::error_code ec;
    fs::remove(*file, ec);  // none there, or out of reach: left alone
  }
}

std::unique_ptr<Autostart> systemAutostart() {
#ifdef _WIN32
  return std::make_unique<RunKeyAutostart>();
#else
  return std::make_unique<XdgAutostart>();
#endif
}

}  // namespace inc::platform
