#pragma once
// The serial port's basic settings as the configuration file keeps them (section "ComPort1"):
// fixed value lists written as texts, read without regard to letter case, with a fallback for a
// text outside the list.
#include <optional>
#include <string>
#include <string_view>

namespace inc {

#ifdef _WIN32
inline constexpr char kDefaultPortName[] = "COM1";
#else
inline constexpr char kDefaultPortName[] = "/dev/ttyUSB0";
#endif

// clang-format off
enum class BaudRate {
  Custom, Br110, Br300, Br600, Br1200, Br2400, Br4800, Br9600, Br14400, Br19200, Br38400,
  Br56000, Br57600, Br115200, Br128000, Br256000
};
// clang-format on
enum class StopBits { One, OnePointFive, Two };
enum class Parity { None, Odd, Even, Mark, Space };

// The RTS line: held off, held on, used for handshake, or raised while sending.
enum class RtsControl { Disabled, Enabled, Handshake, Toggle };

// The four detailed flow settings of the port.
struct FlowSettings {
  RtsControl rts = RtsControl::Disabled;
  bool ctsOutputFlow = false;
  bool xonXoffIn = false;
  bool xonXoffOut = false;
  bool operator==(const FlowSettings&) const = default;
};

// The one-word summary the file keeps of the flow settings.
enum class FlowControl { Hardware, Software, None, Custom };

// Hardware: RTS handshake + CTS flow, no XON/XOFF. Software: RTS disabled, no CTS flow, XON/XOFF
// both ways. Custom: anything else with a line or flag in use. None: everything off.
FlowControl summarizeFlow(const FlowSettings& flow);
// Hardware, Software and None set the four settings to exactly their combination; Custom leaves
// them as they are.
void applyFlowControl(FlowControl summary, FlowSettings& flow);

struct ComPortSettings {
  std::string port = kDefaultPortName;
  BaudRate baudRate = BaudRate::Br4800;
  int customBaudRate = 9600;  // used when baudRate is Custom
  int dataBits = 8;           // 5 ... 8
  StopBits stopBits = StopBits::One;
  Parity parity = Parity::None;
  FlowSettings flow;

  // The bit rate to open the port with.
  int bitsPerSecond() const;
  bool operator==(const ComPortSettings&) const = default;
};

// Texts of the file, and their reading (letter case ignored; nullopt outside the list).
std::string_view baudRateText(BaudRate b);
std::string_view stopBitsText(StopBits s);
std::string_view parityText(Parity p);
std::string_view flowControlText(FlowControl f);
std::optional<BaudRate> parseBaudRate(std::string_view text);
std::optional<StopBits> parseStopBits(std::string_view text);
std::optional<int> parseDataBits(std::string_view text);
std::optional<Parity> parseParity(std::string_view text);
std::optional<FlowControl> parseFlowControl(std::string_view text);

// The rate of a listed bit rate (0 for Custom).
int baudRateValue(BaudRate b);

}  // namespace inc
