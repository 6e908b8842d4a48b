#pragma once
// The desktop tests' view of the screen: real X windows under a window manager (Xvfb and
// openbox, started by run_desktop_tests.sh), looked at from outside with xdotool, xwininfo and
// xprop, as the window manager sees them, and the screen's pixels as a person sees them.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>

#include <fstream>
#include <optional>
#include <string>

#include "../gui/event_wait.h"

namespace inc::desktop {

using inc::test::waitFor;

// What a helper program printed (empty when it failed).
inline QString output(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The visible top-level window of process `pid`, once it is mapped.
inline QString windowOf(qint64 pid, int ms = 30000) {
  QString id;
  waitFor(
      [&] {
        id = output("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}).section('\n', 0, 0);
        return !id.isEmpty();
      },
      ms);
  return id;
}

// A window's inner size (without the window manager's frame).
inline QSize innerSizeOf(const QString& window) {
  const QString info = output("xwininfo", {"-id", window});
  const auto number = [&](const char* label) {
    return QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)")).match(info).captured(1).toInt();
  };
  return {number("Width"), number("Height")};
}

// A window's frame on the screen, the window manager's title bar and borders included.
inline QRect frameOf(const QString& window) {
  const QString info = output("xwininfo", {"-id", window});
  const auto number = [&](const char* label) {
    return QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)")).match(info).captured(1).toInt();
  };
  const QRect inner(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
  const QStringList extents = output("xprop", {"-id", window, "_NET_FRAME_EXTENTS"})
                                  .section('=', 1)
                                  .split(',', Qt::SkipEmptyParts);
  if (extents.size() != 4) return inner;
  return inner.adjusted(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(), extents[1].trimmed().toInt(),
                        extents[3].trimmed().toInt());
}

// The frame once the window manager has framed it and it has stopped moving.
inline QRect settledFrameOf(const QString& window) {
  QRect last;
  int same = 0;
  waitFor(
      [&] {
        const QRect now = frameOf(window);
        same = now == last ? same + 1 : 0;
        last = now;
        return same >= 5;
      },
      20000);
  return last;
}

inline QImage screenPixels() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// A data directory with an incubator.ini of the given lines.
struct DataDir {
  QTemporaryDir dir;
  explicit DataDir(const std::string& ini) {
    std::ofstream(dir.filePath("incubator.ini").toStdString(), std::ios::binary) << ini;
  }
  QString path() const { return dir.path(); }
};

// The program, started as an operator starts it; ended with SIGTERM (its closing sequence).
struct Program {
  QProcess process;
  Program(const QString& dataDir, const QStringList& args = {}, const QProcessEnvironment& env =
                                                                  QProcessEnvironment::systemEnvironment()) {
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(INCUBATOR_EXE), QStringList{"--decimal", ",", "--data-dir", dataDir} + args);
    process.waitForStarted();
  }
  ~Program() {
    process.terminate();
    if (!process.waitForFinished(15000)) process.kill();
  }
  QString window() { return windowOf(process.processId()); }
};

}  // namespace inc::desktop
