/*
 * Translates serial port settings to and from their texts, and flow control between a one-word
 * summary and its separate flags. One table per setting serves both directions: textOf() searches
 * it by value, valueOf() by text, so the two cannot drift apart. The flow functions share two
 * presets in the same way. The numeric baud rate is also read from the table's text, which makes
 * that text more than a label.
 */
#include "core/config/com_port_settings.h"

#include <array>
#include <charconv>
#include <utility>

#include "core/config/ini_file.h"

namespace inc {
namespace {

// N must equal the number of rows. A larger N would add value-initialised rows with an empty text,
// and valueOf() would then accept an empty input.
template <typename E, std::size_t N>
using TextTable = std::array<std::pair<E, std::string_view>, N>;

// clang-format off
constexpr TextTable<BaudRate, 16> kBaudRates = {{
    {BaudRate::Custom, "Custom"},   {BaudRate::Br110, "110"},       {BaudRate::Br300, "300"},
    {BaudRate::Br600, "600"},       {BaudRate::Br1200, "1200"},     {BaudRate::Br2400, "2400"},
    {BaudRate::Br4800, "4800"},     {BaudRate::Br9600, "9600"},     {BaudRate::Br14400, "14400"},
    {BaudRate::Br19200, "19200"},   {BaudRate::Br38400, "38400"},   {BaudRate::Br56000, "56000"},
    {BaudRate::Br57600, "57600"},   {BaudRate::Br115200, "115200"}, {BaudRate::Br128000, "128000"},
    {BaudRate::Br256000, "256000"},
}};
// clang-format on
constexpr TextTable<StopBits, 3> kStopBits = {
    {{StopBits::One, "1"}, {StopBits::OnePointFive, "1.5"}, {StopBits::Two, "2"}}};
// Data bits have no enumeration, so this table alone limits them: parsing "9" gives nothing.
constexpr TextTable<int, 4> kDataBits = {{{5, "5"}, {6, "6"}, {7, "7"}, {8, "8"}}};
constexpr TextTable<Parity, 5> kParities = {{{Parity::None, "None"},
                                             {Parity::Odd, "Odd"},
                                             {Parity::Even, "Even"},
                                             {Parity::Mark, "Mark"},
                                             {Parity::Space, "Space"}}};
constexpr TextTable<FlowControl, 4> kFlowControls = {{{FlowControl::Hardware, "Hardware"},
                                                      {FlowControl::Software, "Software"},
                                                      {FlowControl::None, "None"},
                                                      {FlowControl::Custom, "Custom"}}};

// A value without a row gives an empty view rather than an error.
template <typename E, std::size_t N>
std::string_view textOf(const TextTable<E, N>& table, E value) {
  for (const auto& [v, text] : table)
    if (v == value) return text;
  return {};
}

// Case is ignored, so "none" and "None" give the same value. A text without a row gives nothing,
// and the choice of a default is left to the caller.
template <typename E, std::size_t N>
std::optional<E> valueOf(const TextTable<E, N>& table, std::string_view text) {
  for (const auto& [v, t] : table)
    if (equalsNoCase(t, text)) return v;
  return std::nullopt;
}

// applyFlowControl() copies these presets and summarizeFlow() recognises them, so a hardware or
// software choice reads back as itself.
constexpr FlowSettings kHardwareFlow{RtsControl::Handshake, true, false, false};
constexpr FlowSettings kSoftwareFlow{RtsControl::Disabled, false, true, true};

}  // namespace

FlowControl summarizeFlow(const FlowSettings& flow) {
  // The presets are compared as a whole and come first, because their flags would also pass the
  // Custom test below. Software flow with just one of its two XON/XOFF flags set matches neither
  // preset and ends up as Custom.
  if (flow == kHardwareFlow) return FlowControl::Hardware;
  if (flow == kSoftwareFlow) return FlowControl::Software;
  if (flow.rts != RtsControl::Disabled || flow.ctsOutputFlow || flow.xonXoffIn || flow.xonXoffOut)
    return FlowControl::Custom;
  return FlowControl::None;
}

void applyFlowControl(FlowControl summary, FlowSettings& flow) {
  switch (summary) {
    case FlowControl::Hardware: flow = kHardwareFlow; break;
    case FlowControl::Software: flow = kSoftwareFlow; break;
    case FlowControl::None: flow = FlowSettings{}; break;
    // Custom names no particular flags, so the ones already in flow stay as they are.
    case FlowControl::Custom: break;
  }
}

int baudRateValue(BaudRate b) {
  // Every listed rate but Custom is its own text.
  const std::string_view text = baudRateText(b);
  // Stays 0 when the text is no number: from_chars() leaves its target untouched on "Custom",
  // while "9600" gives 9600.
  int rate = 0;
  std::from_chars(text.data(), text.data() + text.size(), rate);
  return rate;
}

// Custom has to be tested first, as baudRateValue() would give 0 for it.
int ComPortSettings::bitsPerSecond() const {
  return baudRate == BaudRate::Custom ? customBaudRate : baudRateValue(baudRate);
}

std::string_view baudRateText(BaudRate b) { return textOf(kBaudRates, b); }
std::string_view stopBitsText(StopBits s) { return textOf(kStopBits, s); }
std::string_view parityText(Parity p) { return textOf(kParities, p); }
std::string_view flowControlText(FlowControl f) { return textOf(kFlowControls, f); }

std::optional<BaudRate> parseBaudRate(std::string_view text) { return valueOf(kBaudRates, text); }
std::optional<StopBits> parseStopBits(std::string_view text) { return valueOf(kStopBits, text); }
std::optional<int> parseDataBits(std::string_view text) { return valueOf(kDataBits, text); }
std::optional<Parity> parseParity(std::string_view text) { return valueOf(kParities, text); }
std::optional<FlowControl> parseFlowControl(std::string_view text) { return valueOf(kFlowControls, text); }

}  // namespace inc
