#include "gui/main_window.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QVBoxLayout>

namespace inc::gui {
namespace {
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QLabel* makePanel(QWidget* parent) {
  auto* l = new QLabel(QStringLiteral("--"), parent);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setAlignment(Qt::AlignCenter);
  l->setMinimumSize(110, 56);
  QFont f = l->font();
  f.setPointSize(16);
  f.setBold(true);
  l->setFont(f);
  return l;
}
}  // namespace

MainWindow::MainWindow(NumberFormat format, QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Инкубатор"));
  setMinimumSize(557, 400);
  resize(584, 703);
  buildLayout();
  log_ = std::make_unique<MemoReadingLog>(memo_);
  Station::Ports ports;
  ports.log = log_.get();
  ports.clock = &clock_;
  ports.display = this;
  ports.timers = this;
  ports.serial = &serial_;
  ports.dialogs = &dialogs_;
  ports.clipboard = &dialogs_;
  station_ = std::make_unique<Station>(ports, format);
  installLogMenus(*this, *station_);

  serial_.setBytesHandler([this](std::span<const std::uint8_t> b) { station_->ComPort1RxChar(b); });
  connect(&serial_, &platform::SerialPort::lost, this, [this](const QString& reason) {
    openButton_->setText(QStringLiteral("Старт"));
    statusText_->setText(reason);
  });
  watchdog_.setInterval(3000);
  connect(&watchdog_, &QTimer::timeout, this, [this] { station_->TimerSignalOFFDataTimer(); });
  watchdog_.start();
}

MainWindow::~MainWindow() { serial_.close(); }

void MainWindow::buildLayout() {
  auto* central = new QWidget(this);
  auto* root = new QVBoxLayout(central);

  auto* panels = new QHBoxLayout;
  panelT1_ = makePanel(central);
  panelT2_ = makePanel(central);
  labelT3Hm_ = makePanel(central);
  panels->addWidget(panelT1_);
  panels->addWidget(panelT2_);
  panels->addWidget(labelT3Hm_);
  root->addLayout(panels);

  auto* portRow = new QHBoxLayout;
  portEdit_ = new QLineEdit(platform::SerialSettings{}.port, central);
  openButton_ = new QPushButton(QStringLiteral("Старт"), central);
  portRow->addWidget(portEdit_, 1);
  portRow->addWidget(openButton_);
  root->addLayout(portRow);
  connect(openButton_, &QPushButton::clicked, this, [this] { SpBtnOpenComClick(); });

  memo_ = new QPlainTextEdit(central);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  root->addWidget(memo_, 1);

  setCentralWidget(central);
  statusText_ = new QLabel(this);
  statusBar()->addWidget(statusText_, 1);
}

void MainWindow::setPortName(const QString& name) { portEdit_->setText(name); }

void MainWindow::SpBtnOpenComClick() {
  platform::SerialSettings settings = serial_.settings();
  settings.port = portEdit_->text();
  serial_.setSettings(settings);
  station_->SpBtnOpenComClick();
}

void MainWindow::setOpenComCaption(std::string_view caption) { openButton_->setText(qs(caption)); }

void MainWindow::showT1(std::string_view caption) { panelT1_->setText(qs(caption)); }
void MainWindow::showT2(std::string_view caption) { panelT2_->setText(qs(caption)); }
void MainWindow::showT3Hm(std::string_view caption) {
  labelT3Hm_->setText(qs(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
void MainWindow::setStatusText(std::string_view text) { statusText_->setText(qs(text)); }

void MainWindow::showBalloon(std::string_view title, std::string_view text, int seconds) {
  // No tray yet: the notice goes to the status bar for as long as a balloon would stay.
  statusBar()->showMessage(qs(title) + QStringLiteral(" ") + qs(text), seconds * 1000);
}

}  // namespace inc::gui
