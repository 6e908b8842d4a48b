/*
 * Converts between the core's UTF-8 texts and paths and Qt's strings, and changes a font's family
 * and size.
 */
#include "gui/qt_text.h"

#include <QByteArray>

#include "core/text/paths.h"

namespace inc::gui {

QString displayText(std::string_view text) {
  QString t = qs(text);
  // Pairs go first: were lone CRs replaced before them, each CR LF would become two line breaks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

QString qPathText(const std::filesystem::path& path) { return qs(pathText(path)); }

std::filesystem::path pathFromQt(const QString& file) {
  const QByteArray utf8 = file.toUtf8();
  return pathFromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QFont withTypeface(QFont base, const QString& family, int pointSize) {
  base.setFamily(family);
  if (pointSize > 0) base.setPointSize(pointSize);
  return base;
}

}  // namespace inc::gui
