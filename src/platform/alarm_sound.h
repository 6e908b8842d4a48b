#pragma once
// The alarm sound over QSoundEffect. A sound name is a WAV file: an absolute path, or a name
// looked for in the given directories (the data directory, then the executable's). What cannot
// be found or played - a system sound name of another desktop, a missing or broken file - plays
// the built-in alarm sound instead, so that an alarm is never silent for a wrong name.
#include <QObject>
#include <QSoundEffect>
#include <QStringList>
#include <QUrl>

#include "core/ports.h"

namespace inc::platform {

class AlarmSoundPlayer final : public QObject, public SoundPlayer {
  Q_OBJECT
 public:
  explicit AlarmSoundPlayer(QStringList searchDirs, QObject* parent = nullptr);

  // SoundPlayer: starts the sound and returns; one still playing is cut off.
  void play(std::string_view name) override;
  void play(const QString& name);
  void stop() override { effect_.stop(); }

  // What play(name) plays: the file the name finds, or the built-in sound.
  QUrl sourceFor(const QString& name) const;
  static QUrl builtInSound();

  // The source now loaded (for the tests: what was chosen, not whether a speaker sounded).
  QUrl currentSource() const { return effect_.source(); }
  // Nothing of the source is being loaded any more: it is ready, or it failed.
  bool settled() const { return effect_.status() != QSoundEffect::Loading; }

 private:
  void fallBackWhenUnplayable();

  QStringList dirs_;
  QSoundEffect effect_;
};

}  // namespace inc::platform
