#pragma once
// Texts the main window puts on the clipboard or shows about the reading log.
#include <string>
#include <string_view>

#include "core/log/reading_log.h"

namespace inc {

// The legend of the eight OUT characters: eight lines joined by CR LF, none after the last.
extern const char* const kOutLegend;

// One column of the whole log: the extractor's text of every line followed by CR LF, empty
// lines included; empty for an empty log.
std::string columnText(const ReadingLog& log, std::string (*extract)(std::string_view));

}  // namespace inc
