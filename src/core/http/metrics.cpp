/*
 * Keeps the latest values and running counts of the station's events and writes them as Prometheus
 * text. MetricsSink passes station events to MetricsBoard, while the port state and the source of
 * the MQTT drop count reach the board by direct calls. Every change to the board's snapshot is
 * made under its mutex. For a scrape, appendText takes a copy through snapshot and hands it to
 * appendMetricsText, which formats it with no lock held. The formatting helpers only append, so
 * what `out` already holds is kept.
 */
#include "core/http/metrics.h"

#include <array>
#include <charconv>
#include <chrono>
#include <utility>

#include "core/log/log_clipboard.h"

namespace inc {
namespace {

// The eight outputs' names as the window's legend gives them ("1 - Звуковая сигнализация"):
// output k of the legend is bit k-1, shown as output="k-1".
const std::array<std::string, 8>& outputNames() {
  // Built on the first call and then only read. The language makes this initialization happen once
  // even when several server threads arrive together.
  static const std::array<std::string, 8> names = [] {
    std::array<std::string, 8> out;
    std::string_view legend = kOutLegend;
    for (std::string& name : out) {
      const auto end = legend.find("\r\n");
      std::string_view line = legend.substr(0, end);
      if (const auto dash = line.find(" - "); dash != std::string_view::npos) line.remove_prefix(dash + 3);
      name = std::string(line);
      // With fewer than eight lines in the legend, the remaining names come out empty.
      legend = end == std::string_view::npos ? std::string_view() : legend.substr(end + 2);
    }
    return out;
  }();
  return names;
}

// A label's value as the format quotes it: backslash, double quote and line feed escaped.
void appendLabelValue(std::string& out, std::string_view value) {
  // Other bytes are copied as they are, so UTF-8 names stay readable. A value a"b is written as
  // "a\"b"; an unescaped quote would end the label early.
  out += '"';
  for (char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  out += '"';
}

// The shortest text that reads back as the same double (Prometheus reads any such text).
void appendValue(std::string& out, double v) {
  // The shortest form of a double takes at most 24 characters, so the result code needs no check.
  // The integer overloads need 20 at most, sign included.
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}
void appendValue(std::string& out, std::uint64_t v) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}
void appendValue(std::string& out, std::int64_t v) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}
// Flags are written as 1 or 0, since the format takes numbers and not the words true and false.
void appendValue(std::string& out, bool v) { out += v ? '1' : '0'; }

// `help` is written without escaping, so it must hold no line feed or backslash. Call this once
// per family, right before its samples: the format wants a family's lines together.
void appendFamily(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
}

// `name{label="value"} number` (no label when `label` is empty).
template <class V>
void appendSample(std::string& out, std::string_view name, std::string_view label, std::string_view labelValue,
                  V value) {
  // The type of `value` selects the appendValue overload. A plain int would be ambiguous between
  // them, so callers convert such values to std::int64_t.
  out += name;
  if (!label.empty()) {
    out += '{';
    out += label;
    out += '=';
    appendLabelValue(out, labelValue);
    out += '}';
  }
  out += ' ';
  appendValue(out, value);
  out += '\n';
}

void appendReadingFamilies(std::string& out, const MetricsSnapshot& m) {
  constexpr std::string_view t = "incubator_temperature_celsius";
  appendFamily(out, t, "gauge", "Температура последнего показания по датчику (T1, T2, T3), °C.");
  appendSample(out, t, "sensor", "t1", m.latest.t1);
  appendSample(out, t, "sensor", "t2", m.latest.t2);
  appendSample(out, t, "sensor", "t3", m.latest.t3);

  constexpr std::string_view hm = "incubator_humidity_percent";
  appendFamily(out, hm, "gauge", "Влажность последнего показания, %.");
  // Empty label and value leave out the braces altogether.
  appendSample(out, hm, "", "", static_cast<std::int64_t>(m.latest.hm));

  constexpr std::string_view outputs = "incubator_output_on";
  appendFamily(out, outputs, "gauge", "Выход контроллера в последнем показании: 1 включён, 0 выключен.");
  const auto& names = outputNames();
  for (std::size_t k = 0; k < names.size(); ++k) {
    // These samples carry two labels, which appendSample cannot write, so the line is put together
    // here.
    out += outputs;
    out += "{output=\"";
    // One digit is enough because there are eight outputs, 0 to 7.
    out += static_cast<char>('0' + k);
    out += "\",name=";
    appendLabelValue(out, names[k]);
    out += "} ";
    // Bit k is output k: with `outputs` equal to 5, outputs 0 and 2 show 1 and the others 0.
    appendValue(out, ((m.latest.outputs >> k) & 1u) != 0);
    out += '\n';
  }

  constexpr std::string_view at = "incubator_last_reading_timestamp_seconds";
  appendFamily(out, at, "gauge", "Время последнего показания, секунды Unix.");
  appendSample(out, at, "", "", m.latestAt);
}

void appendCounter(std::string& out, std::string_view name, std::string_view help, std::uint64_t value) {
  appendFamily(out, name, "counter", help);
  appendSample(out, name, "", "", value);
}

}  // namespace

std::int64_t unixSeconds(const LocalDateTime& local, int utcOffsetSeconds) {
  using namespace std::chrono;
  // The type is written as std::chrono::day because the variable being declared is also called day
  // and hides it.
  const sys_days day = year{local.year} / month{static_cast<unsigned>(local.month)} /
                       std::chrono::day{static_cast<unsigned>(local.day)};
  // The offset is subtracted because local time runs ahead of UTC to the east. For 1970-01-02
  // 03:00:00 at offset 10800, this is 86400 + 10800 - 10800 = 86400.
  return duration_cast<seconds>(day.time_since_epoch()).count() + local.hour * 3600 + local.minute * 60 +
         local.second - utcOffsetSeconds;
}

void appendMetricsText(std::string& out, const MetricsSnapshot& m, std::string_view version) {
  // Everything after this is written even before the first reading, so alarms, the port state and
  // the counters are there from the start.
  if (m.hasReading) appendReadingFamilies(out, m);

  constexpr std::string_view alarm = "incubator_alarm";
  appendFamily(out, alarm, "gauge", "Тревога взведена (1) и держится до сброса тревоги; value: t1, t2, hm, nodata.");
  appendSample(out, alarm, "value", "t1", m.alarm.t1);
  appendSample(out, alarm, "value", "t2", m.alarm.t2);
  appendSample(out, alarm, "value", "hm", m.alarm.hm);
  appendSample(out, alarm, "value", "nodata", m.alarm.nodata);

  constexpr std::string_view port = "incubator_port_open";
  appendFamily(out, port, "gauge", "Последовательный порт контроллера открыт (1) или нет (0).");
  appendSample(out, port, "", "", m.portOpen);

  appendCounter(out, "incubator_readings_total", "Показаний принято с запуска программы.", m.readings);
  appendCounter(out, "incubator_frames_crc_mismatch_total",
                "Кадров с несовпавшей контрольной суммой (CRC-8) с запуска программы.", m.crcMismatches);
  appendCounter(out, "incubator_frames_ignored_total", "Пакетов неизвестного вида, пропущенных с запуска программы.",
                m.framesIgnored);
  appendCounter(out, "incubator_log_write_failures_total",
                "Неудавшихся записей показаний в файл дня с запуска программы.", m.logWriteFailures);
  appendCounter(out, "incubator_mqtt_dropped_total",
                "Сообщений MQTT, вытесненных из переполненной очереди к брокеру, с запуска программы.",
                m.mqttDropped);

  constexpr std::string_view info = "incubator_build_info";
  appendFamily(out, info, "gauge", "Версия программы в метке version; значение всегда 1.");
  // The version is text, which a sample's value cannot hold, so it travels in the label beside a
  // constant 1.
  appendSample(out, info, "version", version, std::int64_t{1});
}

MetricsBoard::MetricsBoard(UtcOffsetFn utcOffset) : utcOffset_(utcOffset) {}

void MetricsBoard::reading(const TakenReading& reading) {
  // The time and flags are worked out before locking, so the offset function runs without the
  // mutex held.
  const std::int64_t at = unixSeconds(reading.at, utcOffset_(reading.at));
  const AlarmFlags flags = alarmFlags(reading.latches);
  std::lock_guard lock(mutex_);
  // All of these change under one lock, so a scrape cannot pair one reading's values with
  // another's time or alarm flags.
  m_.hasReading = true;
  m_.latest = reading.values;
  m_.latestAt = at;
  m_.alarm = flags;
  ++m_.readings;
}

void MetricsBoard::alarm(AlarmFlags flags) {
  std::lock_guard lock(mutex_);
  m_.alarm = flags;
}

void MetricsBoard::port(bool open) {
  std::lock_guard lock(mutex_);
  m_.portOpen = open;
}

void MetricsBoard::crcMismatch() {
  std::lock_guard lock(mutex_);
  ++m_.crcMismatches;
}

void MetricsBoard::frameIgnored() {
  std::lock_guard lock(mutex_);
  ++m_.framesIgnored;
}

void MetricsBoard::logWriteFailed() {
  std::lock_guard lock(mutex_);
  ++m_.logWriteFailures;
}

// Replaces the earlier source. A scrape already under way may still call the function it copied,
// so whatever that function refers to must outlive such a call.
void MetricsBoard::countMqttDropsFrom(std::function<std::uint64_t()> total) {
  std::lock_guard lock(mutex_);
  mqttDropped_ = std::move(total);
}

MetricsSnapshot MetricsBoard::snapshot() const {
  std::function<std::uint64_t()> dropped;
  MetricsSnapshot m;
  {
    std::lock_guard lock(mutex_);
    // The board itself does not change mqttDropped in m_, so it stays 0 here unless a source fills
    // it in below. That count is taken slightly later than the other numbers.
    m = m_;
    dropped = mqttDropped_;
  }
  // Asked outside the board's lock: the outbox has a lock of its own.
  if (dropped) m.mqttDropped = dropped();
  return m;
}

void MetricsBoard::appendText(std::string& out, std::string_view version) const {
  appendMetricsText(out, snapshot(), version);
}

// Latches already set when the sink is made would otherwise show as 0 until the next reading or
// latch change. The sink keeps a reference, so the board must outlive it.
MetricsSink::MetricsSink(const AlarmLatches& latches, MetricsBoard& board) : board_(board) {
  board_.alarm(alarmFlags(latches));
}

void MetricsSink::readingTaken(const TakenReading& reading) { board_.reading(reading); }
void MetricsSink::latchesChanged(const AlarmLatches& latches) { board_.alarm(alarmFlags(latches)); }
void MetricsSink::crcMismatch() { board_.crcMismatch(); }
// The kind is dropped: ignored packets of every kind go into one count.
void MetricsSink::packetIgnored(std::uint8_t /*kind*/) { board_.frameIgnored(); }
void MetricsSink::logWriteFailed() { board_.logWriteFailed(); }

}  // namespace inc
