#pragma once
#include <QString>

namespace inc::gui {

// The program's title: the main window's caption and the caption of its plain message boxes.
inline const QString kProgramTitle = QStringLiteral("Инкубатор");

}  // namespace inc::gui
