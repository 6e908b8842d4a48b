#include "platform/alarm_sound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QtEndian>
#include <cstring>

#include "core/log/log_files.h"
#include "core/text/paths.h"

// The resources live in a static library: they are registered by name before the first use.
static void registerProgramResources() { Q_INIT_RESOURCE(incubator); }

namespace inc::platform {
namespace {

// No alarm sound is this long; a larger file is not read into memory.
constexpr qint64 kMaxSoundFileBytes = 32 * 1024 * 1024;

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;

quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }

std::optional<QAudioFormat::SampleFormat> sampleFormat(quint16 format, quint16 bits) {
  if (format == kFormatPcm) {
    switch (bits) {
      case 8: return QAudioFormat::UInt8;
      case 16: return QAudioFormat::Int16;
      case 32: return QAudioFormat::Int32;
      default: return std::nullopt;
    }
  }
  if (format == kFormatFloat && bits == 32) return QAudioFormat::Float;
  return std::nullopt;
}

QString pathOf(const QUrl& source) {
  return source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path() : source.toLocalFile();
}

std::optional<PcmSound> readWavFile(const QUrl& source) {
  if (source.scheme() == QLatin1String("qrc")) {
    QFile file(pathOf(source));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSoundFileBytes) return std::nullopt;
    return decodeWav(file.readAll());
  }
  // A plain file of bounded size only: a pipe or /proc/kmsg chosen as the sound would otherwise
  // hold the window at the first alarm.
  const auto bytes = readFileBytes(pathFromUtf8(source.toLocalFile().toStdString()), kMaxSoundFileBytes);
  if (!bytes) return std::nullopt;
  return decodeWav(QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
}

}  // namespace

// RIFF "WAVE": a "fmt " chunk says how the samples are laid out, a "data" chunk holds them;
// other chunks (lists, cue points) are passed over. Chunks are padded to an even size.
std::optional<PcmSound> decodeWav(const QByteArray& bytes) {
  const char* p = bytes.constData();
  const qsizetype size = bytes.size();
  if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return std::nullopt;
  std::optional<QAudioFormat> format;
  for (qsizetype at = 12; at + 8 <= size;) {
    const char* chunk = p + at;
    const qsizetype length = u32(chunk + 4);
    const qsizetype body = at + 8;
    if (length > size - body) return std::nullopt;  // a chunk cut off: a broken file
    if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
      quint16 kind = u16(p + body);
      const quint16 channels = u16(p + body + 2);
      const quint32 rate = u32(p + body + 4);
      const quint16 bits = u16(p + body + 14);
      if (kind == kFormatExtensible && length >= 26) kind = u16(p + body + 24);  // the sub-format
      const auto samples = sampleFormat(kind, bits);
      if (!samples || channels == 0 || rate == 0) return std::nullopt;
      QAudioFormat f;
      f.setSampleRate(static_cast<int>(rate));
      f.setChannelCount(channels);
      f.setSampleFormat(*samples);
      format = f;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format || length == 0) return std::nullopt;
      return PcmSound{*format, bytes.mid(body, length)};
    }
    at = body + length + (length & 1);
  }
  return std::nullopt;
}

AlarmSoundPlayer::AlarmSoundPlayer(QStringList searchDirs, QObject* parent)
    : QObject(parent), dirs_(std::move(searchDirs)) {
  registerProgramResources();
}

AlarmSoundPlayer::~AlarmSoundPlayer() { stop(); }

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
  stop();
  const QUrl source = sourceFor(name);
  if (source != current_) load(source);  // the same sound again is not read again
  if (sound_.samples.isEmpty()) return;
  const QAudioDevice output = QMediaDevices::defaultAudioOutput();
  if (output.isNull()) return;  // no audio output on this machine: the alarm shows, silently
  if (!sink_ || sink_->format() != sound_.format) sink_ = std::make_unique<QAudioSink>(output, sound_.format);
  playing_.setData(sound_.samples);
  playing_.open(QIODevice::ReadOnly);
  sink_->start(&playing_);
}

void AlarmSoundPlayer::stop() {
  if (sink_) sink_->stop();
  playing_.close();
}

// A file that is no sound this player can play gives way to the built-in one.
void AlarmSoundPlayer::load(const QUrl& source) {
  std::optional<PcmSound> sound = readWavFile(source);
  current_ = source;
  if (!sound && source != builtInSound()) {
    sound = readWavFile(builtInSound());
    current_ = builtInSound();
  }
  sound_ = sound ? std::move(*sound) : PcmSound{};
}

}  // namespace inc::platform
