#pragma once
// A main window over a fresh data directory, with dialogs that answer as the test says instead
// of waiting for a person, and helpers for menus, modal windows and the event loop.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include <unistd.h>

#include "../core/test_support.h"
#include "core/config/settings.h"
#include "core/log/reading_line.h"
#include "core/sim/controller_sim.h"
#include "event_wait.h"
#include "gui/main_window.h"
#include "simulator/pty.h"

namespace inc::gui::test {

class AnsweringDialogs final : public QtDialogs {
 public:
  Answer closeAnswer = Answer::No;
  bool yesNoAnswer = true;
  QString saveFile;  // the save dialog's answer; empty: Cancel
  QString openFile;
  std::optional<QFont> font;  // the font dialog's answer; none: Cancel
  std::vector<std::string> questions, messages;
  std::vector<QString> proposedSaveNames;
  std::string clipboard;

  bool askYesNo(std::string_view text, std::string_view) override {
    questions.emplace_back(text);
    return yesNoAnswer;
  }
  Answer askYesNoCancel(std::string_view text, std::string_view caption) override {
    questions.emplace_back(std::string(text) + " | " + std::string(caption));
    return closeAnswer;
  }
  void showMessage(std::string_view text) override { messages.emplace_back(text); }
  void setText(std::string_view text) override { clipboard = text; }
  QString chooseSaveFile(const QString& proposedName) override {
    proposedSaveNames.push_back(proposedName);
    return saveFile;
  }
  QString chooseOpenFile() override { return openFile; }
  QString soundFile;  // the sound file dialog's answer; empty: Cancel
  std::vector<QString> proposedSoundNames;
  QString chooseSoundFile(const QString& currentName) override {
    proposedSoundNames.push_back(currentName);
    return soundFile;
  }
  std::vector<QFont> appliedFonts;  // Apply pressed with each of these before the answer
  std::optional<QFont> chooseFont(const QFont&, const FontApply& apply) override {
    for (const QFont& f : appliedFonts) {
      EXPECT_TRUE(apply) << "the dialog has no Apply";
      if (apply) apply(f);
    }
    return font;
  }
};

using inc::test::waitFor;

inline std::filesystem::path toPath(const QString& s) {
  const QByteArray u = s.toUtf8();
  return std::filesystem::path(std::u8string(u.begin(), u.end()));
}

struct WindowRig {
  QTemporaryDir dir;
  AnsweringDialogs dialogs;
  SoundPlayer* sound = nullptr;       // none: silent
  Autostart* autostart = nullptr;     // none: the XDG entry of $XDG_CONFIG_HOME
  std::optional<bool> trayAvailable;  // none: as Qt finds it (offscreen: no tray)
  std::vector<std::string> autostartOptions;
  std::optional<std::string> mqtt;  // --mqtt HOST[:PORT]
  std::optional<std::string> http;  // --http [ADDR:]PORT
  std::unique_ptr<MainWindow> window;

  std::filesystem::path dataDir() const { return toPath(dir.path()); }
  std::filesystem::path ini() const { return dataDir() / kConfigFileName; }
  void writeIni(const std::string& text) const { std::ofstream(ini(), std::ios::binary) << text; }
  Settings stored() const { return loadSettings(ini()); }

  MainWindow& start(char decimal = ',') { return startIn(dataDir(), decimal); }
  MainWindow& startIn(const std::filesystem::path& data, char decimal = ',') {
    MainWindowSetup setup;
    setup.format = NumberFormat(decimal);
    setup.dataDir = {data, DataDirSource::CommandLine};
    setup.dialogs = &dialogs;
    setup.sound = sound;
    setup.autostart = autostart;
    setup.trayAvailable = trayAvailable;
    setup.autostartOptions = autostartOptions;
    setup.mqtt = mqtt;
    setup.http = http;
    window = std::make_unique<MainWindow>(setup);
    return *window;
  }

  template <class W>
  W* find(const char* name) const {
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  // The item `caption` of the main menu `menu`.
  QAction* menuItem(const QString& menu, const QString& caption) const {
    for (QAction* m : window->menuBar()->actions())
      if (m->menu() && m->text() == menu)
        for (QAction* a : m->menu()->actions())
          if (a->text() == caption) return a;
    ADD_FAILURE() << "no item " << caption.toStdString();
    return nullptr;
  }

  // A reading through the receive path, as the port delivers it.
  void receive(const std::vector<std::uint8_t>& frame) { window->station().receive(frame); }

  // Today's daily log file (the window keeps the system's clock).
  std::filesystem::path todaysLogFile() const {
    return dataDir() / "log" / (formatIsoDate(SystemClock().now()) + ".txt");
  }
};

// A pseudo-terminal whose controller side the test writes.
struct Pty {
  simulator::PtyPair pair;
  Pty() {
    const Status opened = simulator::openRawPty(pair);
    EXPECT_TRUE(opened) << opened.error();
  }
  ~Pty() { close(); }
  // The controller side goes away (the adapter is unplugged).
  void close() { simulator::closePty(pair); }
  QString path() const { return QString::fromStdString(pair.portPath); }
  void write(const std::vector<std::uint8_t>& bytes) const {
    ASSERT_EQ(::write(pair.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

// Triggers `open`, which shows a modal window of type W; `inspect` runs on it while it is up
// and must close it. Fails when no such window came up.
template <class W>
void whileModal(const std::function<void()>& open, const std::function<void(W*)>& inspect) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    W* w = qobject_cast<W*>(QApplication::activeModalWidget());
    if (w == nullptr) {
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      return;
    }
    seen = true;
    inspect(w);
  });
  open();
  EXPECT_TRUE(seen) << "no modal window of the expected kind";
}

// A telemetry frame from its fields.
inline std::vector<std::uint8_t> frame(std::uint8_t outputs, unsigned t1, unsigned t2, unsigned t3,
                                       std::uint8_t hm) {
  return inc::test::telemetryFrame(0x00, outputs, t1, t2, t3, hm);
}

// T1 37.5, T2 37.4, T3 25.1, HM 55, water heating on.
inline std::vector<std::uint8_t> exampleFrame() { return frame(0x02, 600, 598, 251, 55); }

}  // namespace inc::gui::test
