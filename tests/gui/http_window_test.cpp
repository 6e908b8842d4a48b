// The window with the dashboard: the address in use in the status bar's hint and in «О
// программе»; an address that cannot be had told in the status bar, the window going on.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTcpServer>

#include "gui/about_dialog.h"
#include "main_window_rig.h"

namespace inc::gui::test {
namespace {

TEST(WindowDashboard, TellsTheAddressInTheHintAndInAbout) {
  WindowRig rig;
  rig.http = "127.0.0.1:0";
  rig.start();
  const QString hint = rig.find<QLabel>("StatusBar1")->toolTip();
  EXPECT_TRUE(hint.contains(QStringLiteral("Панель наблюдения: http://127.0.0.1:"))) << hint.toStdString();
  EXPECT_TRUE(hint.contains(rig.dir.path())) << "the data directory stays in the hint";
  whileModal<AboutDialog>([&] { rig.menuItem("Настройки", "О программе")->trigger(); },
                          [&](AboutDialog* d) {
                            auto* served = d->findChild<QLabel*>(QStringLiteral("dashboard"));
                            ASSERT_NE(served, nullptr);
                            EXPECT_TRUE(hint.contains(served->text())) << served->text().toStdString();
                            d->accept();
                          });
}

TEST(WindowDashboard, AnAddressInUseIsToldInTheStatusBar) {
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
  WindowRig rig;
  rig.http = "127.0.0.1:" + std::to_string(taken.serverPort());
  rig.start();
  const QString status = rig.find<QLabel>("StatusBar1")->text();
  EXPECT_TRUE(status.startsWith(QStringLiteral("Панель наблюдения не запущена (127.0.0.1:"))) << status.toStdString();
  EXPECT_TRUE(status.contains(QStringLiteral("in use"))) << "with the reason";
}

TEST(WindowDashboard, OffUnlessTurnedOn) {
  WindowRig rig;
  rig.start();
  EXPECT_FALSE(rig.find<QLabel>("StatusBar1")->toolTip().contains(QStringLiteral("Панель наблюдения")));
}

}  // namespace
}  // namespace inc::gui::test
