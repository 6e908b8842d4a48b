// The program's icon: every size the build renders from the drawing is inside the program, and
// the window and the tray icon show the same picture.
#include <QGuiApplication>

#include "gui/program_icon.h"
#include "main_window_rig.h"

namespace inc::gui {
namespace {

TEST(ProgramIcon, CarriesEveryRenderedSize) {
  const QList<QSize> sizes = programIcon().availableSizes();
  for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
    EXPECT_TRUE(sizes.contains(QSize(side, side))) << "no " << side << "x" << side << " picture";
}

TEST(ProgramIcon, WindowAndTrayShowTheSamePicture) {
  setProgramIdentity();
  EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(kAppId));
  test::WindowRig rig;
  MainWindow& w = rig.start();
  for (const int side : {16, 48}) {
    const QImage window = w.windowIcon().pixmap(side).toImage();
    const QImage tray = w.trayIcon().icon().icon().pixmap(side).toImage();
    ASSERT_FALSE(window.isNull()) << side;
    EXPECT_EQ(window, tray) << side;
  }
}

}  // namespace
}  // namespace inc::gui
