// The window with the dashboard: the address in use in the status bar's hint and in «О
// программе»; an address that cannot be had told in the status bar in Russian, the window
// going on.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>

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

// Each reason the dashboard cannot start is told in Russian, with the system's own text after
// it where there is one; the window goes on.
TEST(WindowDashboard, WhyItDidNotStartIsToldInTheStatusBar) {
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
  QTemporaryDir files;
  const QString emptyPassword = files.filePath("empty.pw");
  QFile(emptyPassword).open(QIODevice::WriteOnly);
  struct Case {
    const char* name;
    std::optional<std::string> option;  // --http
    std::string ini;
    QString where;
    QString reason;
  };
  const std::string inUse = "127.0.0.1:" + std::to_string(taken.serverPort());
  const Case cases[] = {
      {"address_in_use", inUse, "", QString::fromStdString(inUse),
       QStringLiteral("адрес уже занят другой программой (Address already in use)")},
      {"address_not_here", "192.0.2.1:0", "", QStringLiteral("192.0.2.1:0"),
       QStringLiteral("у этой машины нет такого адреса (Cannot assign requested address)")},
      {"listen_not_an_address", std::nullopt, "[Http]\r\nListen=8O80\r\n", QStringLiteral("Http Listen"),
       QStringLiteral("«8O80» — не адрес вида [АДРЕС:]ПОРТ (порт от 0 до 65535)")},
      {"password_file_missing", std::nullopt, "[Http]\r\nListen=127.0.0.1:0\r\nPasswordFile=/nonexistent/pw\r\n",
       QStringLiteral("127.0.0.1:0"), QStringLiteral("не удалось прочитать файл пароля /nonexistent/pw")},
      {"password_empty", std::nullopt,
       "[Http]\r\nListen=127.0.0.1:0\r\nPasswordFile=" + emptyPassword.toStdString() + "\r\n",
       QStringLiteral("127.0.0.1:0"), QStringLiteral("первая строка файла пароля пуста")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRig rig;
    rig.http = c.option;
    rig.writeIni(c.ini);
    rig.start();
    const QString status = rig.find<QLabel>("StatusBar1")->text();
    EXPECT_EQ(status, QStringLiteral("Панель наблюдения не запущена (%1): %2").arg(c.where, c.reason))
        << status.toStdString();
  }
}

TEST(WindowDashboard, OffUnlessTurnedOn) {
  WindowRig rig;
  rig.start();
  EXPECT_FALSE(rig.find<QLabel>("StatusBar1")->toolTip().contains(QStringLiteral("Панель наблюдения")));
}

}  // namespace
}  // namespace inc::gui::test
