#pragma once
// The alarm sound. A sound name is a WAV file: an absolute path, or a name looked for in the given
// directories (the data directory, then the executable's). What cannot be found or played - a
// system sound name of another desktop, a missing or broken file - plays the built-in alarm sound
// instead, so that an alarm is never silent for a wrong name.
//
// The file is read and checked here, at once, and its samples go to the audio output through a
// QAudioSink. (QSoundEffect, which loads in a thread of its own and keeps a process-wide cache,
// could hang the program's exit while a load was in flight; nothing here outlives play().)
#include <QAudioFormat>
#include <QBuffer>
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

#include "core/ports.h"

class QAudioSink;

namespace inc::platform {

// A WAV file's samples as an audio output takes them.
struct PcmSound {
  QAudioFormat format;
  QByteArray samples;
};
// The samples of a PCM (integer or float) WAV file's bytes; nullopt for anything else.
std::optional<PcmSound> decodeWav(const QByteArray& bytes);

class AlarmSoundPlayer final : public QObject, public SoundPlayer {
  Q_OBJECT
 public:
  explicit AlarmSoundPlayer(QStringList searchDirs, QObject* parent = nullptr);
  ~AlarmSoundPlayer() override;

  // SoundPlayer: starts the sound and returns; one still playing is cut off.
  void play(std::string_view name) override;
  void play(const QString& name);
  void stop() override;

  // What play(name) tries: the file the name finds, or the built-in sound.
  QUrl sourceFor(const QString& name) const;
  static QUrl builtInSound();

  // The sound now loaded: what was chosen and could be read (for the tests: not whether a
  // speaker sounded).
  QUrl currentSource() const { return current_; }

 private:
  void load(const QUrl& source);

  QStringList dirs_;
  QUrl current_;
  PcmSound sound_;
  QBuffer playing_;
  std::unique_ptr<QAudioSink> sink_;  // made at the first play that has an audio output
};

}  // namespace inc::platform
