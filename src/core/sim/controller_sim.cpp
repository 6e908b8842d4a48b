/*
 * Models an incubator controller one time step at a time and wraps its state in link frames.
 * nextTelemetry runs step, which leaves the measurement in last_, then encodes it and may damage
 * the encoded frame, so last_ keeps the values as measured. One seeded generator serves the
 * model's noise and the faults alike, so an added, removed or reordered draw changes what follows
 * for the same seed.
 */
#include "core/sim/controller_sim.h"

#include <algorithm>
#include <cmath>

namespace inc {
namespace {

constexpr double kSetPoint = 37.8;        // °C
constexpr double kHumiditySetPoint = 55;  // %
constexpr double kTrayPeriod = 180;       // s between tray turns
constexpr double kTrayTurn = 12;          // s the trays move
constexpr double kVentPeriod = 600;       // s between ventilations
constexpr double kVentTime = 30;          // s of ventilation

// Limits the value before the cast, since converting an out-of-range double to a 16-bit integer is
// undefined: -3 becomes 0.
std::uint16_t clampCount(double v) { return static_cast<std::uint16_t>(std::clamp(v, 0.0, 65535.0)); }

}  // namespace

std::uint64_t SimRandom::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
// largest result stays just below 1.
double SimRandom::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

// One step runs at once so that last_ holds a measurement before the first nextTelemetry; the
// clock then returns to 0, while the air, the humidity and the generator keep what that step
// changed.
ControllerSimulator::ControllerSimulator(SimOptions options) : opt_(options), rng_(options.seed) {
  step();
  seconds_ = 0;
}

ParameterWords ControllerSimulator::defaultParameterWords() {
  return {-8, 0, 5, 600, 8, 3, 624, 55, 120, 150, 50, 300, 30, 60, 10, 12, 608, 10, 10, 640, 1, 20, 5, 10};
}

std::vector<std::uint8_t> ControllerSimulator::parameterPacket() const {
  return encodeFrame(encodeParameters(defaultParameterWords()));
}

void ControllerSimulator::step() {
  const double dt = opt_.intervalMs / 1000.0;
  seconds_ += dt;
  const double phaseInVent = std::fmod(seconds_, kVentPeriod);
  // The second test skips the window at the start: 10 s gives phase 10 but no ventilation; the
  // first one begins once 600 s is reached.
  const bool venting = phaseInVent < kVentTime && seconds_ > kVentTime;

  // Thermostat with hysteresis; the air follows the heater slowly, ventilation cools it.
  if (air_ < kSetPoint - 0.1) heater_ = true;
  // Between 37.7 and 37.9 neither test holds and heater_ keeps its state.
  if (air_ > kSetPoint + 0.1) heater_ = false;
  air_ += dt * ((heater_ ? 0.012 : -0.008) - (venting ? 0.01 : 0.0)) + rng_.noise(0.01);
  const bool cooling = air_ > kSetPoint + 0.6;
  if (cooling) air_ -= dt * 0.02;

  // Humidifier with hysteresis; the water heater helps while humidity is far below target.
  if (humidity_ < kHumiditySetPoint - 2) humidifier_ = true;
  if (humidity_ > kHumiditySetPoint + 2) humidifier_ = false;
  waterHeating_ = humidity_ < kHumiditySetPoint - 5;
  humidity_ += dt * ((humidifier_ ? 0.08 : -0.05) + (waterHeating_ ? 0.05 : 0) - (venting ? 0.1 : 0)) +
               rng_.noise(0.2);
  humidity_ = std::clamp(humidity_, 5.0, 99.0);
  water_ += dt * ((waterHeating_ ? 0.05 : -0.02));
  water_ = std::clamp(water_, room_, 60.0);
  room_ += rng_.noise(0.02);

  // Trays turn every few minutes, alternating direction.
  if (std::fmod(seconds_, kTrayPeriod) < dt && seconds_ >= kTrayPeriod) {
    // The remainder is below dt only in a step that reaches or passes a multiple of 180 s, so 1 s
    // steps start a turn at 180 s and keep it moving through 191 s.
    trayUntil_ = seconds_ + kTrayTurn;
    trayReverse_ = !trayReverse_;
  }
  const bool trayMoving = seconds_ < trayUntil_;

  const double t1 = air_ + rng_.noise(0.03);
  const double t2 = air_ - 0.15 + rng_.noise(0.03);
  const bool difference = std::fabs(t1 - t2) > 0.5;
  const bool alarm = t1 > 39.0 || t1 < 35.0;
  const bool humidityReduction = humidity_ > kHumiditySetPoint + 10;

  std::uint8_t outputs = 0;
  if (alarm) outputs |= 0x01;                             // 1 sound alarm
  if (waterHeating_) outputs |= 0x02;                     // 2 water heating
  if (difference) outputs |= 0x04;                        // 3 T1-T2 difference
  if (humidifier_) outputs |= 0x08;                       // 4 humidifying
  if (trayMoving) outputs |= trayReverse_ ? 0x20 : 0x10;  // 5 movement / 6 reverse
  if (cooling || humidityReduction) outputs |= 0x40;      // 7 emergency cooling
  if (alarm) outputs |= 0x80;                             // 8 alarm relay

  std::uint8_t status = 0;
  if (cooling) status |= 0x01;
  if (cooling) status |= 0x02;
  if (venting) status |= 0x04;
  if (humidityReduction) status |= 0x08;
  if (alarm) status |= 0x10;

  // T1 and T2 travel in sixteenths of a degree, the room in tenths: 37.8 becomes 605, 24.5 becomes
  // 245.
  const std::uint16_t c1 = clampCount(std::lround(t1 * 16));
  const std::uint16_t c2 = clampCount(std::lround(t2 * 16));
  const std::uint16_t c3 = clampCount(std::lround(room_ * 10));
  last_ = {status, outputs, c1, c2, c3, static_cast<std::uint8_t>(std::lround(humidity_))};
}

std::vector<std::uint8_t> ControllerSimulator::nextTelemetry() {
  step();
  auto frame = encodeFrame(encodeTelemetry(last_));
  if (opt_.faultRate > 0 && rng_.uniform() < opt_.faultRate) damage(frame);
  return frame;
}

void ControllerSimulator::damage(std::vector<std::uint8_t>& frame) {
  switch (rng_.below(3)) {
    case 0: {  // a flipped bit pattern in one byte
      const int i = rng_.below(static_cast<int>(frame.size()));
      // The pattern is 1 to 255, as XOR with 0 would leave the byte unchanged.
      frame[i] ^= static_cast<std::uint8_t>(1 + rng_.below(255));
      break;
    }
    case 1:  // a byte lost on the line
      frame.erase(frame.begin() + rng_.below(static_cast<int>(frame.size())));
      break;
    default: {  // noise before the frame, markers included
      const int count = 1 + rng_.below(6);
      std::vector<std::uint8_t> noise;
      for (int k = 0; k < count; ++k) {
        const int pick = rng_.below(4);
        noise.push_back(pick == 0 ? 0xFF : pick == 1 ? 0xEF : static_cast<std::uint8_t>(rng_.below(256)));
      }
      frame.insert(frame.begin(), noise.begin(), noise.end());
      break;
    }
  }
}

}  // namespace inc
