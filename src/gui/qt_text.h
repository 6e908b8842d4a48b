#pragma once
// The core's UTF-8 text and paths as Qt text, Qt file names as paths, and the typeface of the
// text views.
#include <QFont>
#include <QString>
#include <filesystem>
#include <string_view>

namespace inc::gui {

// UTF-8 text of the core as Qt text, as it stands.
inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// UTF-8 text of the core as Qt text; CR LF and lone CRs become line breaks.
QString displayText(std::string_view text);

// A path as the operator sees it.
QString qPathText(const std::filesystem::path& path);

// The path that a file name from Qt (a file dialog, the executable's path) names.
std::filesystem::path pathFromQt(const QString& file);

// `base` with the typeface of `family` and, when positive, the point size; effects and style
// stay as `base` has them (a font dialog's choice of them is not taken).
QFont withTypeface(QFont base, const QString& family, int pointSize);

}  // namespace inc::gui
