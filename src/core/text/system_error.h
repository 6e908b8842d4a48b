#pragma once
// The operator reads why a file could not be opened or written in Russian, as everything else
// the program says. The C library speaks the language of the system's locale, which on most
// machines that run this program is English (or has no Russian messages installed): the common
// errors of files and devices have Russian texts of the program's own; any other error keeps
// the system's text.
#include <filesystem>
#include <string>
#include <string_view>

namespace inc {

// The reason for the error number `error` (0 reads as an input/output error).
std::string systemErrorText(int error);

// What the operator reads when a file fails: `what` happened to the file, and why
// ("Не удаётся открыть файл \"/a/b.txt\". Нет такого файла или каталога").
std::string fileErrorText(std::string_view what, const std::filesystem::path& file, int error);

// The reason given for a path that is no plain file: a pipe, a device or a file of the kernel's
// /proc or /sys. The program reads plain files only: any of those could keep it waiting for ever.
inline constexpr const char* kNotPlainFileText = "Это не обычный файл (канал, устройство или файл ядра)";
std::string notPlainFileText(std::string_view what, const std::filesystem::path& file);

}  // namespace inc
