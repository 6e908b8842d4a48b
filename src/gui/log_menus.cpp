#include "gui/log_menus.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>

namespace inc::gui {
namespace {

QString qs(std::string_view s) {
  QString t = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::filesystem::path toPath(const QString& file) {
  const QByteArray utf8 = file.toUtf8();
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

QMenu* menuNamed(QMainWindow& window, const QString& title) {
  for (QAction* a : window.menuBar()->actions())
    if (a->menu() && a->text() == title) return a->menu();
  return window.menuBar()->addMenu(title);
}

void NSave1Click(QMainWindow& window, Station& station) {
  // The dialog does not ask about replacing a file: the handler asks in its own words.
  QString file = QFileDialog::getSaveFileName(&window, QString(),
                                              QString::fromStdString(station.saveDialogFileName()),
                                              QStringLiteral("*.txt (*.txt)"), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".txt");
  station.NSave1Click(toPath(file));
}

void NLoad1Click(QMainWindow& window, Station& station) {
  const QString file =
      QFileDialog::getOpenFileName(&window, QString(), QString(), QStringLiteral("txt (*.txt)"));
  if (file.isEmpty()) return;
  station.NLoad1Click(toPath(file));
}

}  // namespace

bool QtDialogs::askYesNo(std::string_view text, std::string_view caption) {
  return QMessageBox::question(parent_, qs(caption), qs(text), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void QtDialogs::showMessage(std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), qs(text),
                  QMessageBox::Ok, parent_);
  box.exec();
}

void QtDialogs::setText(std::string_view text) {
  if (QClipboard* c = QGuiApplication::clipboard())
    c->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void installLogMenus(QMainWindow& window, Station& station) {
  QMenu* file = menuNamed(window, QStringLiteral("Файл"));
  QObject::connect(file->addAction(QStringLiteral("Открыть..")), &QAction::triggered, &window,
                   [&window, &station] { NLoad1Click(window, station); });
  QObject::connect(file->addAction(QStringLiteral("Сохранить как..")), &QAction::triggered, &window,
                   [&window, &station] { NSave1Click(window, station); });

  QMenu* edit = menuNamed(window, QStringLiteral("Правка"));
  edit->addSeparator();
  const std::pair<const char*, void (Station::*)()> copies[] = {
      {"Копировать в буфер обмена Т1", &Station::NCopyT1Click},
      {"Копировать в буфер обмена Т2", &Station::NCopyT2Click},
      {"Копировать в буфер обмена Т3", &Station::NCopyT3Click},
      {"Копировать в буфер обмена HM", &Station::NCopyHMClick},
  };
  for (const auto& [caption, handler] : copies)
    QObject::connect(edit->addAction(QString::fromUtf8(caption)), &QAction::triggered, &window,
                     [&station, h = handler] { (station.*h)(); });
  edit->addSeparator();
  QObject::connect(edit->addAction(QStringLiteral("Очистить")), &QAction::triggered, &window,
                   [&station] { station.NClearClick(); });

  QMenu* analysis = menuNamed(window, QStringLiteral("Анализ"));
  analysis->addSeparator();
  QObject::connect(analysis->addAction(QStringLiteral("Справка")), &QAction::triggered, &window,
                   [&station] { station.N23Click(); });
}

}  // namespace inc::gui
