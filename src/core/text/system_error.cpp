/*
 * Builds the messages the operator reads when a file or device fails. systemErrorText looks the
 * number up in a fixed table and falls back on the C library's wording. fileErrorText sets the
 * action and the quoted path before that reason; notPlainFileText does the same with a constant
 * reason.
 */
#include "core/text/system_error.h"

#include <cerrno>
#include <system_error>

#include "core/text/paths.h"

namespace inc {
namespace {

struct ErrorText {
  int error;
  const char* text;
};

// The errors a file, a directory or a port meets in practice.
constexpr ErrorText kTexts[] = {
    {ENOENT, "Нет такого файла или каталога"},
    {EACCES, "Отказано в доступе"},
    {EPERM, "Операция не позволена"},
    {ENOSPC, "На устройстве не осталось свободного места"},
    {EROFS, "Файловая система доступна только для чтения"},
    {EISDIR, "Это каталог"},
    {ENOTDIR, "Это не каталог"},
    {EEXIST, "Файл существует"},
    {ENAMETOOLONG, "Слишком длинное имя файла"},
    {EIO, "Ошибка ввода-вывода"},
    {EBUSY, "Устройство или ресурс занято"},
    {ENODEV, "Нет такого устройства"},
    {ENXIO, "Нет такого устройства или адреса"},
    {EMFILE, "Слишком много открытых файлов"},
    {ENFILE, "Слишком много открытых файлов в системе"},
    {EFBIG, "Файл слишком велик"},
#ifdef EDQUOT  // Windows' C library has no disk quota error
    {EDQUOT, "Превышена дисковая квота"},
#endif
    {ELOOP, "Слишком много уровней символьных ссылок"},
    {ETXTBSY, "Текстовый файл занят"},
    {EINVAL, "Недопустимый аргумент"},
    {ENOMEM, "Недостаточно памяти"},
};

}  // namespace

std::string systemErrorText(int error) {
  // Zero means no error, and its system text would read as success, so it takes the table's EIO
  // text instead.
  if (error == 0) error = EIO;
  for (const ErrorText& t : kTexts)
    if (t.error == error) return t.text;
  // The number must be an errno value: generic_category would give a Windows GetLastError code the
  // meaning of another error.
  return std::generic_category().message(error);
}

std::string fileErrorText(std::string_view what, const std::filesystem::path& file, int error) {
  std::string text(what);
  text += " \"";
  text += pathText(file);
  text += "\". ";
  text += systemErrorText(error);
  return text;
}

std::string notPlainFileText(std::string_view what, const std::filesystem::path& file) {
  std::string text(what);
  text += " \"";
  text += pathText(file);
  text += "\". ";
  text += kNotPlainFileText;
  return text;
}

}  // namespace inc
