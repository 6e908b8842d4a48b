#include "platform/alarm_sound.h"

#include <QDir>
#include <QFileInfo>

// The resources live in a static library: they are registered by name before the first use.
static void registerProgramResources() { Q_INIT_RESOURCE(incubator); }

namespace inc::platform {

AlarmSoundPlayer::AlarmSoundPlayer(QStringList searchDirs, QObject* parent)
    : QObject(parent), dirs_(std::move(searchDirs)) {
  registerProgramResources();
  // A file that turns out not to be a sound it can play is known only once it has loaded.
  connect(&effect_, &QSoundEffect::statusChanged, this, &AlarmSoundPlayer::fallBackWhenUnplayable);
}

QUrl AlarmSoundPlayer::builtInSound() { return QUrl(QStringLiteral("qrc:/sounds/alarm.wav")); }

QUrl AlarmSoundPlayer::sourceFor(const QString& name) const {
  if (name.trimmed().isEmpty()) return builtInSound();
  const QFileInfo given(name);
  if (given.isAbsolute()) return given.isFile() ? QUrl::fromLocalFile(given.filePath()) : builtInSound();
  for (const QString& dir : dirs_) {
    const QFileInfo candidate(QDir(dir), name);
    if (candidate.isFile()) return QUrl::fromLocalFile(candidate.absoluteFilePath());
  }
  return builtInSound();
}

void AlarmSoundPlayer::play(std::string_view name) {
  play(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

void AlarmSoundPlayer::play(const QString& name) {
  effect_.stop();
  effect_.setSource(sourceFor(name));  // the same source again is not loaded again
  effect_.play();                      // one still loading plays as soon as it is loaded
}

void AlarmSoundPlayer::fallBackWhenUnplayable() {
  if (effect_.status() != QSoundEffect::Error || effect_.source() == builtInSound()) return;
  effect_.setSource(builtInSound());
  effect_.play();
}

}  // namespace inc::platform
