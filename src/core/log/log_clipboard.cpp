/*
 * Holds the fixed legend of the outputs and builds the text of one log column by running the given
 * extractor over each line.
 */
#include "core/log/log_clipboard.h"

namespace inc {

const char* const kOutLegend =
    "1 - Звуковая сигнализация\r\n"
    "2 - Включение вывода нагрев воды\r\n"
    "3 - Разность между Т1 и Т2\r\n"
    "4 - Увлажнение включено\r\n"
    "5 - Движение\r\n"
    "6 - Реверс\r\n"
    "7 - Включение вывода аварийного охлаждения\r\n"
    "8 - Включение вывода аварийного реле";

std::string columnText(const ReadingLog& log, std::string (*extract)(std::string_view)) {
  std::string text;
  const std::size_t n = log.lineCount();
  for (std::size_t i = 0; i < n; ++i) {
    text += extract(log.line(i));
    // Added even after an empty extract, so row i of the text stays line i of the log.
    text += "\r\n";
  }
  return text;
}

}  // namespace inc
