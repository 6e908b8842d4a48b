#pragma once
// The reading log: the ordered lines the operator sees (numbered from 0), and the five value
// arrays that hold the same readings as numbers, slot i for line i.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace inc {

// The lines behind one small interface: the GUI keeps them in its text view (so that what the
// operator types is part of the log), the headless commands and the tests in a vector.
class ReadingLog {
 public:
  virtual ~ReadingLog() = default;
  virtual std::size_t lineCount() const = 0;
  // Text of line i; empty past the last line.
  virtual std::string line(std::size_t i) const = 0;
  // Appends one line (sets the modified flag).
  virtual void append(std::string_view line) = 0;
  // Removes every line (clears the modified flag).
  virtual void clear() = 0;
  // Replaces all lines, as Open does; `endsWithBreak` tells whether the text's last line was
  // followed by a line break (clears the modified flag).
  virtual void replaceAll(std::vector<std::string> lines, bool endsWithBreak) = 0;
  virtual bool modified() const = 0;
  virtual void setModified(bool modified) = 0;
  // Whether the whole text ends with a line break (Save As writes it as it stands).
  virtual bool endsWithBreak() const = 0;

  // For the chart, which rebuilds a window of up to 5050 lines with every reading: the text of
  // line i into a reused string, and in one pass which of the lines first, first + 1, ... are
  // empty (1) or not (0); lines past the last count as empty.
  virtual void copyLine(std::size_t i, std::string& out) const { out = line(i); }
  virtual void markEmptyLines(std::size_t first, std::span<std::uint8_t> out) const {
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = line(first + k).empty() ? 1 : 0;
  }
};

class VectorReadingLog final : public ReadingLog {
 public:
  std::size_t lineCount() const override { return lines_.size(); }
  std::string line(std::size_t i) const override { return i < lines_.size() ? lines_[i] : std::string(); }
  void append(std::string_view line) override {
    if (lines_.empty()) endsWithBreak_ = true;  // an empty log grows as "line CR LF"
    lines_.emplace_back(line);
    modified_ = true;
  }
  void clear() override {
    lines_.clear();
    endsWithBreak_ = false;
    modified_ = false;
  }
  void replaceAll(std::vector<std::string> lines, bool endsWithBreak) override {
    lines_ = std::move(lines);
    endsWithBreak_ = endsWithBreak;
    modified_ = false;
  }
  bool modified() const override { return modified_; }
  void setModified(bool modified) override { modified_ = modified; }
  bool endsWithBreak() const override { return endsWithBreak_; }
  void copyLine(std::size_t i, std::string& out) const override {
    if (i < lines_.size()) {
      out.assign(lines_[i]);
    } else {
      out.clear();
    }
  }
  void markEmptyLines(std::size_t first, std::span<std::uint8_t> out) const override {
    for (std::size_t k = 0; k < out.size(); ++k) {
      const std::size_t i = first + k;
      out[k] = (i >= lines_.size() || lines_[i].empty()) ? 1 : 0;
    }
  }

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  bool endsWithBreak_ = false;
  bool modified_ = false;
};

// Fixed storage for the whole run: 100000 slots per array, never resized (about 2.6 MB).
struct ValueArrays {
  static constexpr std::size_t kSlots = 100000;
  std::array<double, kSlots> T1Values{};
  std::array<double, kSlots> T2Values{};
  std::array<double, kSlots> T3Values{};
  std::array<std::uint8_t, kSlots> HmValues{};
  std::array<std::uint8_t, kSlots> OutFlagValues{};

  static std::unique_ptr<ValueArrays> allocate() { return std::make_unique<ValueArrays>(); }
};

// The output drawn by the output curve and stored in OutFlagValues.
enum class OutputChoice { WaterHeating /* output 2, "Нагрев воды" */, Humidity /* output 4 */ };

// The number (1..8) of the output the choice draws.
constexpr int chosenOutput(OutputChoice choice) { return choice == OutputChoice::Humidity ? 4 : 2; }

// The chosen output's flag from a packet's outputs (bit k-1 = output k): 1 on, 0 off.
inline std::uint8_t chosenOutputFlag(std::uint8_t outputs, OutputChoice choice) {
  return static_cast<std::uint8_t>((outputs >> (chosenOutput(choice) - 1)) & 1);
}

}  // namespace inc
