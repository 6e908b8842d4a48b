#pragma once
// The operator reads why a file could not be opened or written in Russian, as everything else
// the program says. The C library speaks the language of the system's locale, which on most
// machines that run this program is English (or has no Russian messages installed): the common
// errors of files and devices have Russian texts of the program's own; any other error keeps
// the system's text.
#include <string>

namespace inc {

// The reason for the error number `error` (0 reads as an input/output error).
std::string systemErrorText(int error);

}  // namespace inc
