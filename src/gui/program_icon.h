#pragma once
// The program's identity on the desktop: its icon (the egg of the installed icon files, at every
// size they are rendered in) and the desktop entry it belongs to.
#include <QIcon>

namespace inc::gui {

// The application id: the desktop entry's, the icon's and the metainfo's file name.
inline constexpr char kAppId[] = INCUBATOR_APP_ID;

QIcon programIcon();

// Gives the application its name, desktop entry and window icon; before the first window.
void setProgramIdentity();

}  // namespace inc::gui
