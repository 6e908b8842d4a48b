// The windows and dialogs of the main menu: the port's "Setup", the log's font, "О программе",
// "Eeprom" and the analysis window "Данные".
#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>

#include "gui/about_dialog.h"
#include "gui/analysis_window.h"
#include "gui/app.h"
#include "gui/params_window.h"
#include "gui/port_setup_dialog.h"
#include "main_window_rig.h"

namespace inc::gui {
namespace {

using test::whileModal;
using test::WindowRig;

// A hint as the operator reads it (rich text is how a hint wraps).
QString shownHint(const QWidget* w) {
  // Parsing the hint as HTML and taking it back as plain text drops the tags, so callers compare
  // only the words. Runs of ordinary spaces collapse in HTML, while toPlainText turns a no-break
  // space into an ordinary one.
  QTextDocument d;
  d.setHtml(w->toolTip());
  return d.toPlainText();
}

// Qt keeps its tooltip in a private top-level label that QToolTip gives no access to, so it is
// found by the object name Qt gives it. The visibility test passes over a label left hidden by an
// earlier hint. Null means that no hint is up.
const QWidget* shownToolTip() {
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible()) return w;
  return nullptr;
}

// The texts come in the order of findChildren, nested labels included, which follows the object
// tree and not the places on the screen. The About test compares the first five by position, so
// the order in which that dialog creates its labels matters.
QStringList labelTexts(const QWidget* w) {
  QStringList t;
  for (const QLabel* l : w->findChildren<QLabel*>()) t << l->text();
  return t;
}

// ---------- "Setup" ----------

TEST(PortSetup, OkChangesThePortOfTheNextStartAndTheFileOnlyAtClosing) {
  WindowRig rig;
  MainWindow& w = rig.start();
  const QString missing = QStringLiteral("/dev/incubator-setup-test");
  // The lambda runs inside the dialog's own event loop, and trigger() returns only after accept().
  // The checks that follow therefore see the state after OK.
  whileModal<PortSetupDialog>([&] { rig.menuItem("Настройки", "Ком порт")->trigger(); },
                              [&](PortSetupDialog* d) {
                                EXPECT_EQ(d->windowTitle(), QStringLiteral("Setup"));
                                EXPECT_EQ(d->findChild<QComboBox*>("port")->currentText(),
                                          QStringLiteral("/dev/ttyUSB0"));
                                // The path is typed into the edit field and not picked, so it need
                                // not be among the ports offered. No such device should exist,
                                // which makes the later Start fail with a notice holding this very
                                // name.
                                d->findChild<QComboBox*>("port")->setEditText(missing);
                                auto* baud = d->findChild<QComboBox*>("baudRate");
                                // Looked up by its text, so the order of the rates may change. If
                                // the entry were gone, findText would give -1, nothing would be
                                // selected and the check for 9600 below would fail.
                                baud->setCurrentIndex(baud->findText(QStringLiteral("9600")));
                                d->accept();
                              });
  EXPECT_EQ(w.serialPort().settings().port, missing.toStdString());
  EXPECT_EQ(w.serialPort().settings().bitsPerSecond(), 9600);
  // OK has changed the running port, yet the configuration file must not exist at this point; it
  // is read back only after close() further down.
  EXPECT_FALSE(std::filesystem::exists(rig.ini()));

  rig.find<QPushButton>("SpBtnOpenCom")->click();  // the next Start names the new port
  EXPECT_EQ(rig.find<NoticeBar>("Notice")->text(), QStringLiteral("Не могу открыть порт: ") + missing);

  EXPECT_TRUE(w.close());
  const ComPortSettings stored = rig.stored().ComPort1.port;
  EXPECT_EQ(stored.port, missing.toStdString());
  EXPECT_EQ(stored.baudRate, BaudRate::Br9600);
}

// The field is edited before reject(), so the comparison would fail if the dialog handed over its
// edits on Cancel too.
TEST(PortSetup, CancelChangesNothing) {
  WindowRig rig;
  MainWindow& w = rig.start();
  const ComPortSettings before = w.serialPort().settings();
  whileModal<PortSetupDialog>([&] { w.NComPortClick(); },
                              [](PortSetupDialog* d) {
                                d->findChild<QComboBox*>("port")->setEditText(QStringLiteral("/dev/other"));
                                d->reject();
                              });
  EXPECT_EQ(w.serialPort().settings(), before);
}

// The ports offered lead with their stable names, described (in Russian) by the device they
// stand for. Two adapters of one maker differ only at the end of their long names: the list
// shows each name whole, and the hint holds it with its description.
TEST(PortSetup, OffersTheStableNamesOfTheAdaptersWhole) {
  // A temporary folder plays the system's directory of stable names, with two links to real
  // pseudo-terminals. The names differ in one letter near the end, BI against BJ.
  QTemporaryDir byId;
  test::Pty first, second;
  const QString a = byId.filePath("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  const QString b = byId.filePath("usb-FTDI_FT232R_USB_UART_A50285BJ-if00-port0");
  ASSERT_TRUE(QFile::link(first.path(), a));
  ASSERT_TRUE(QFile::link(second.path(), b));
  // The variable is set only while the constructor runs, so the dialog has to collect its ports
  // there. It is removed at once to keep it from reaching other tests in the same process.
  qputenv("INCUBATOR_SERIAL_BY_ID_DIR", byId.path().toLocal8Bit());
  PortSetupDialog d(ComPortSettings{});
  qunsetenv("INCUBATOR_SERIAL_BY_ID_DIR");
  auto* port = d.findChild<QComboBox*>("port");
  ASSERT_NE(port, nullptr);
  // At least two and not exactly two, because ports of the machine running the test may follow the
  // links.
  ASSERT_GE(port->count(), 2);
  EXPECT_EQ(port->itemText(0), a);
  EXPECT_EQ(port->itemText(1), b);
  EXPECT_EQ(port->itemData(0, Qt::ToolTipRole).toString(),
            a + "\nпоследовательный порт (" + QFileInfo(first.path()).canonicalFilePath() + ")");

  d.show();
  // The item rectangles are measured on the open popup, since the list gets its final width and
  // place only when it is shown.
  port->showPopup();
  QAbstractItemView* list = port->view();
  ASSERT_TRUE(list->isVisible());
  // Each row must be at least 8 pixels wider than its text, which leaves room for the item's
  // margins, and must end within the screen that the box is on.
  for (int i = 0; i < 2; ++i) {
    const QString name = port->itemText(i);
    const QRect item = list->visualRect(list->model()->index(i, 0));
    EXPECT_GE(item.width(), list->fontMetrics().horizontalAdvance(name) + 8) << name.toStdString();
    EXPECT_LE(list->mapToGlobal(item.topRight()).x(), port->screen()->geometry().right()) << "on the screen";
  }
  EXPECT_EQ(list->textElideMode(), Qt::ElideLeft) << "a name longer than the screen keeps its end";
  port->hidePopup();
  port->setCurrentIndex(1);
  // Once a port is chosen, the closed box carries that port's hint, so a name too long for the
  // field can still be read whole.
  EXPECT_TRUE(port->toolTip().startsWith(b));
}

// Every field gets a value of its own choice, and the dialog must return an equal structure. A
// setting that the dialog did not carry would come back changed and break the comparison.
TEST(PortSetup, FieldsShowAndReturnEverySetting) {
  ComPortSettings s;
  s.port = "/dev/pts/7";
  s.baudRate = BaudRate::Custom;
  s.customBaudRate = 31250;
  s.dataBits = 7;
  s.stopBits = StopBits::Two;
  s.parity = Parity::Even;
  s.flow = {RtsControl::Toggle, false, true, false};  // a detailed mix: "Custom"
  PortSetupDialog d(s);
  EXPECT_EQ(d.findChild<QComboBox*>("flowControl")->currentText(), QStringLiteral("Особое"));
  EXPECT_TRUE(d.findChild<QSpinBox*>("customBaudRate")->isEnabled());
  EXPECT_EQ(d.settings(), s);  // untouched fields give back what came in
  auto* flow = d.findChild<QComboBox*>("flowControl");
  // Picking a named mode replaces all four flow fields together: {Toggle, false, true, false}
  // becomes {Handshake, true, false, false}. Nothing of the detailed mix may remain.
  flow->setCurrentIndex(flow->findText(QStringLiteral("Аппаратное")));
  EXPECT_EQ(d.settings().flow, (FlowSettings{RtsControl::Handshake, true, false, false}));
}

TEST(PortSetup, EveryWordButTheTitleAndTheButtonsIsRussian) {
  ComPortSettings s;
  s.port = "/dev/ttyUSB0";
  PortSetupDialog d(s);
  // Collects the labels and then the entries of the lists, so words seen only after a list is
  // opened are checked as well.
  QStringList shown = labelTexts(&d);
  for (const QComboBox* box : d.findChildren<QComboBox*>()) {
    if (box->objectName() == QStringLiteral("port")) continue;  // the system's port names
    for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
  }
  // The sum is 39 texts. Without this lower bound the letter check below would also pass on a
  // dialog in which nothing was found.
  ASSERT_GE(shown.size(), 7 + 16 + 4 + 3 + 5 + 4);  // seven labels, every value of every list
  // A letter below 0x80 is a Latin one, so digits and signs such as those in "1,5" pass. A Latin
  // letter that merely looks like a Cyrillic one is caught too.
  for (const QString& text : shown)
    for (const QChar c : text) EXPECT_FALSE(c.isLetter() && c.unicode() < 0x80) << text.toStdString();
  EXPECT_TRUE(labelTexts(&d).contains(QStringLiteral("Чётность")));
  // The Russian words are only captions: picking one must still give the matching enum value in
  // settings().
  auto* parity = d.findChild<QComboBox*>("parity");
  parity->setCurrentIndex(parity->findText(QStringLiteral("Нечёт")));
  EXPECT_EQ(d.settings().parity, Parity::Odd);
  auto* stop = d.findChild<QComboBox*>("stopBits");
  stop->setCurrentIndex(stop->findText(QStringLiteral("1,5")));
  EXPECT_EQ(d.settings().stopBits, StopBits::OnePointFive);

  // The title and the buttons stay as the program has always shown them.
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Setup"));
  QStringList buttons;
  for (const QPushButton* b : d.findChildren<QPushButton*>()) buttons << b->text();
  // Sorted because the order of the buttons may depend on the platform's dialog layout.
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}));
}

// ---------- LOGFILE of the command line ----------

// `incubator FILE` (a desktop's "Open with") loads the file as «Файл» → «Открыть» does, and tells
// a file it cannot read in the very words Open uses.
TEST(LogFileAtStart, OpensAsOpenDoesAndTellsAnUnreadableFileAsOpenTellsIt) {
  // This first window only produces the test data: three readings saved through the menu give a
  // log file of three lines.
  WindowRig writer;
  writer.start();
  for (unsigned i = 0; i < 3; ++i) writer.receive(test::frame(0x00, 590 + i, 598, 251, 55));
  const QString saved = writer.dir.filePath(QStringLiteral("2026-12-15.txt"));
  writer.dialogs.saveFile = saved;
  writer.menuItem(QStringLiteral("Файл"), QStringLiteral("Сохранить как.."))->trigger();
  ASSERT_TRUE(QFileInfo::exists(saved));

  struct Case {
    const char* name;
    QString file;
  };
  const Case cases[] = {
      {"a log", saved},
      {"a missing file", writer.dir.filePath(QStringLiteral("missing.txt"))},
      {"a folder", writer.dir.path()},
  };
  // Each file is opened twice in fresh windows, first by the menu and then as at program start.
  // The menu's outcome is the expected value, so the wording of the messages is not repeated here.
  for (const Case& c : cases) {
    WindowRig byMenu;
    byMenu.start();
    byMenu.dialogs.openFile = c.file;
    byMenu.menuItem(QStringLiteral("Файл"), QStringLiteral("Открыть.."))->trigger();
    const std::size_t lines = byMenu.window->readingLog().lineCount();
    const auto& told = byMenu.dialogs.messages;
    // Either the three lines were loaded or exactly one message was shown. Without this, two
    // windows in which nothing happened would count as equal.
    ASSERT_TRUE(lines == 3 || told.size() == 1) << c.name;

    WindowRig atStart;
    MainWindow& w = atStart.start();
    w.show();
    openLogFileAtStart(w, c.file.toStdString());
    // The outcome is awaited because it need not be there when openLogFileAtStart returns. Line
    // count and message count must both match the menu's run before the texts are compared.
    EXPECT_TRUE(test::waitFor([&] {
      return w.readingLog().lineCount() == lines && atStart.dialogs.messages.size() == told.size() &&
             (lines > 0 || !told.empty());
    })) << c.name;
    EXPECT_EQ(atStart.dialogs.messages, told) << c.name;
    EXPECT_EQ(atStart.find<QLabel>("StatusBar1")->text(), byMenu.find<QLabel>("StatusBar1")->text())
        << c.name;
  }
}

// ---------- the log's font ----------

TEST(LogFont, OkWritesNameAndSizeCancelWritesNothing) {
  WindowRig rig;
  MainWindow& w = rig.start();
  auto* memo = rig.find<LogView>("Memo1");
  const QFont before = memo->font();
  // The rig's font answer is still empty here, which chooseFont returns as Cancel.
  w.NFontClick();  // Cancel
  EXPECT_EQ(memo->font(), before);
  EXPECT_FALSE(std::filesystem::exists(rig.ini()));

  QFont chosen(QStringLiteral("DejaVu Serif"), 14);
  chosen.setBold(true);  // style is not taken
  rig.dialogs.font = chosen;
  rig.menuItem("Настройки", "Шрифт")->trigger();
  EXPECT_EQ(memo->font().family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(memo->font().pointSize(), 14);
  EXPECT_FALSE(memo->font().bold());
  // Read from the file while the window is still open: unlike the port settings, the font is
  // stored on OK and not at closing.
  EXPECT_EQ(rig.stored().Font.Name, "DejaVu Serif");
  EXPECT_EQ(rig.stored().Font.Size, 14);
}

// The rig calls the apply callback with both fonts in turn and then answers Cancel. The last one
// applied, 12 points, stays on the log, and no configuration file may appear.
TEST(LogFont, ApplyThenCancelKeepsTheFontForTheRunAndWritesNothing) {
  WindowRig rig;
  MainWindow& w = rig.start();
  auto* memo = rig.find<LogView>("Memo1");
  rig.dialogs.appliedFonts = {QFont(QStringLiteral("DejaVu Serif"), 14),
                              QFont(QStringLiteral("DejaVu Sans Mono"), 12)};
  w.NFontClick();  // Apply twice, then Cancel
  EXPECT_EQ(memo->font().family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(memo->font().pointSize(), 12);
  EXPECT_FALSE(std::filesystem::exists(rig.ini()));
}

// ---------- "О программе" ----------

TEST(About, ShowsVersionComponentsAndDataDirectoryAndClosesOnAClick) {
  WindowRig rig;
  MainWindow& w = rig.start();
  whileModal<AboutDialog>(
      [&] { rig.menuItem("Настройки", "О программе")->trigger(); },
      [&](AboutDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("О программе"));
        const QStringList texts = labelTexts(d);
        EXPECT_EQ(texts.mid(0, 5),
                  (QStringList{"V1.3   24.03.2016", "В программе использованны следующие компоненты",
                               "Qt Widgets", "Qt Serial Port", "Qt Multimedia"}));
        EXPECT_TRUE(texts.contains(rig.dir.path()));
        // A click on the free surface closes it.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), d->mapToGlobal(QPointF(3, 3)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The lambda calls neither accept() nor reject(), so this press is the only thing that
        // ends the dialog; if it did not, trigger() would not return.
        QApplication::sendEvent(d, &press);
      });
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  (void)w;
}

// ---------- "Eeprom" ----------

TEST(ParamsWindowTest, RowsFromTheWordsAndTheLastReadLine) {
  WindowRig rig;
  MainWindow& w = rig.start();
  ControllerParams params;
  // Temperatures are in sixteenths of a degree: 600 / 16 = 37,500. For the word below, -15 / 16 =
  // -0,94, shown in whole degrees as -1, where cutting off the fraction would give 0.
  params.words[3] = 600;   // "Уct" 37,500
  params.words[11] = -15;  // t.oF -1
  params.words[2] = 5;     // 05%
  params.Lread = "Последнее считывание 14.12.24 10:15:30";
  w.station().restoreParams(params);
  whileModal<ParamsWindow>(
      [&] { rig.menuItem("Настройки", "Данные регулятора")->trigger(); },
      [](ParamsWindow* p) {
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Eeprom"));
        ASSERT_EQ(p->edits().size(), 23u);
        // The rows do not follow the word numbers: word 3 is in row 0, word 11 in row 9 and word 2
        // in the last row, 22.
        EXPECT_EQ(p->edits()[0]->text(), QStringLiteral("37,500"));
        EXPECT_EQ(p->edits()[9]->text(), QStringLiteral("-1"));
        EXPECT_EQ(p->edits()[22]->text(), QStringLiteral("05%"));
        for (QLineEdit* e : p->edits()) EXPECT_TRUE(e->isReadOnly());
        EXPECT_EQ(p->lastRead()->text(), QStringLiteral("Последнее считывание 14.12.24 10:15:30"));
        EXPECT_TRUE(
            shownHint(p->lastRead()).startsWith(QStringLiteral("Что бы  прочитать данные с регулятора")));
        // Long hints wrap instead of running over the rows below.
        for (QLabel* l : p->findChildren<QLabel*>()) {
          if (l->toolTip().isEmpty()) continue;
          // The hint is shown by a direct call, without waiting for the pointer to rest on the
          // label, so its real width can be measured.
          QToolTip::showText(l->mapToGlobal(QPoint(2, 2)), l->toolTip(), l);
          const QWidget* tip = shownToolTip();
          ASSERT_NE(tip, nullptr);
          EXPECT_LE(tip->width(), 600) << l->objectName().toStdString();
          QToolTip::hideText();
        }
        EXPECT_EQ(p->findChild<QLabel*>("LbVlagHabor")->text(),
                  QStringLiteral("\"НАБ.\" Ускорение набора влажности в %."));
        EXPECT_EQ(p->minimumSize(), p->maximumSize());  // fixed size
        p->reject();
      });
}

// ---------- "Данные" ----------

TEST(Analysis, MenuItemOpensTheWindowWithThatAnalysisOfTheLog) {
  WindowRig rig;
  MainWindow& w = rig.start();
  // Output bit 0x02 goes on and then off, which gives the heading and two lines. The third frame
  // sets only 0x08 and adds nothing to the water heating list; it feeds the humidity analysis
  // further down with its 57%. The temperatures are 600 / 16 = 37,5 and 598 / 16 = 37,375, shown
  // as 37,4.
  rig.receive(test::frame(0x02, 600, 598, 251, 55));
  rig.receive(test::frame(0x00, 600, 598, 251, 55));
  rig.receive(test::frame(0x08, 600, 598, 251, 57));
  whileModal<AnalysisWindow>(
      [&] { rig.menuItem("Анализ", "Нагрев воды")->trigger(); },
      [&](AnalysisWindow* a) {
        EXPECT_EQ(a->windowTitle(), QStringLiteral("Данные"));
        const QStringList lines = a->result()->toPlainText().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("- Включение вывода НАГРЕВ ВОДЫ (2) -"));
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("    Включение  T1=37,5 T2=37,4")));
        EXPECT_TRUE(lines[2].contains(QStringLiteral("_Выключение")));

        // The window's own menu switches the analysis.
        QStringList items;
        for (QAction* x : a->menu()->actions().first()->menu()->actions())
          items << (x->isSeparator() ? QStringLiteral("-") : x->text());
        EXPECT_EQ(items,
                  (QStringList{"Перевороты лотков", "Влажность", "Разность T1 T2", "Нагрев воды",
                               "Звуковой сигнал", "Аварийное охлаждение", "Аварийное реле", "-", "Выход"}));
        a->menu()->actions().first()->menu()->actions()[1]->trigger();  // "Влажность"
        EXPECT_TRUE(a->result()->toPlainText().startsWith(QStringLiteral("- Влажность -\n")));
        EXPECT_TRUE(a->result()->toPlainText().endsWith(QStringLiteral("Увлажнение включено  57%")));
        a->N12Click();
        // CR LF line ends, as the column copies have them.
        EXPECT_EQ(QString::fromStdString(rig.dialogs.clipboard),
                  a->result()->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
        // The comparison above would also hold for a text of a single line, so this proves that a
        // line end was really converted.
        EXPECT_NE(rig.dialogs.clipboard.find("\r\n"), std::string::npos);
        a->menu()->actions().first()->menu()->actions().last()->trigger();  // "Выход"
      });
  // The window was opened for water heating but switched to humidity before it closed; the station
  // keeps the code of the analysis chosen last.
  EXPECT_EQ(w.station().analysisCode(), 'H');
}

// The file is written before start(), and the log stays empty, so the result is the heading alone.
// The first window lives in its own block and is gone before the second is built, which can know
// the 9 points only from what was stored.
TEST(Analysis, FontIsReadAtOpeningAndWrittenOnOk) {
  WindowRig rig;
  rig.writeIni("[Font]\r\nNameLog=DejaVu Sans Mono\r\nSizeLog=12\r\n");
  MainWindow& w = rig.start();
  {
    AnalysisWindow a(w.station(), 'Z', rig.ini(), rig.dialogs, &w);
    EXPECT_EQ(a.result()->font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(a.result()->font().pointSize(), 12);
    EXPECT_EQ(a.result()->toPlainText(), QStringLiteral("- Звуковая сигнализация -"));
    // With no font set in the rig this is Cancel, and the stored size must still be the 12 from
    // the file.
    a.N13Click();  // Cancel
    EXPECT_EQ(rig.stored().Font.SizeLog, 12);
    rig.dialogs.font = QFont(QStringLiteral("DejaVu Serif"), 9);
    a.N13Click();
    EXPECT_EQ(a.result()->font().family(), QStringLiteral("DejaVu Serif"));
  }
  EXPECT_EQ(rig.stored().Font.NameLog, "DejaVu Serif");
  EXPECT_EQ(rig.stored().Font.SizeLog, 9);
  AnalysisWindow again(w.station(), 'Z', rig.ini(), rig.dialogs, &w);
  EXPECT_EQ(again.result()->font().pointSize(), 9);
}

}  // namespace
}  // namespace inc::gui
