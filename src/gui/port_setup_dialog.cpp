#include "gui/port_setup_dialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "gui/qt_text.h"
#include "platform/serial_port_list.h"

#include <algorithm>

namespace inc::gui {
namespace {

QComboBox* listBox(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

// The values as the operator reads them (the configuration file keeps its own English words).
const char* russianText(BaudRate b) { return b == BaudRate::Custom ? "Другая" : nullptr; }
const char* russianText(StopBits s) { return s == StopBits::OnePointFive ? "1,5" : nullptr; }
const char* russianText(Parity p) {
  switch (p) {
    case Parity::None: return "Нет";
    case Parity::Odd: return "Нечёт";
    case Parity::Even: return "Чёт";
    case Parity::Mark: return "Маркер";
    case Parity::Space: return "Пробел";
  }
  return nullptr;
}
const char* russianText(FlowControl f) {
  switch (f) {
    case FlowControl::Hardware: return "Аппаратное";
    case FlowControl::Software: return "Программное";
    case FlowControl::None: return "Нет";
    case FlowControl::Custom: return "Особое";
  }
  return nullptr;
}

// Fills the box with the values in Russian (numbers stay as the file has them), each item
// carrying its value.
template <class E>
void fill(QComboBox* box, std::initializer_list<E> values, std::string_view (*fileText)(E), E current) {
  for (E v : values) {
    const char* russian = russianText(v);
    box->addItem(russian != nullptr ? QString::fromUtf8(russian) : qs(fileText(v)), static_cast<int>(v));
    if (v == current) box->setCurrentIndex(box->count() - 1);
  }
}

template <class E>
E chosen(const QComboBox* box) {
  return static_cast<E>(box->currentData().toInt());
}

// Two adapters of one maker differ only at the end of their stable names
// ("…_A50285BI-if00-port0"): the list is as wide as its longest name, up to the screen's width;
// a name even longer loses its start, never its end, and its hint holds it whole.
void showNamesWhole(QComboBox* box) {
  QAbstractItemView* list = box->view();
  list->setTextElideMode(Qt::ElideLeft);
  int widest = 0;
  for (int i = 0; i < box->count(); ++i)
    widest = std::max(widest, list->fontMetrics().horizontalAdvance(box->itemText(i)));
  const int room = box->screen() != nullptr ? box->screen()->availableGeometry().width() - 40 : widest;
  // Room for the item's margins and a scroll bar beside the names.
  const int frame = 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24;
  list->setMinimumWidth(std::min(widest + frame, room));
}

// The hint of a port: its whole name and what it is.
QString portHint(const QString& name, const QString& description) {
  return description.isEmpty() ? name : name + QLatin1Char('\n') + description;
}

}  // namespace

PortSetupDialog::PortSetupDialog(const ComPortSettings& s, QWidget* parent)
    : QDialog(parent),
      initial_(s),
      port_(listBox(this, "port")),
      baudRate_(listBox(this, "baudRate")),
      customBaudRate_(new QSpinBox(this)),
      dataBits_(listBox(this, "dataBits")),
      stopBits_(listBox(this, "stopBits")),
      parity_(listBox(this, "parity")),
      flowControl_(listBox(this, "flowControl")) {
  // The title and the two buttons keep the words the program has always shown; every other
  // word is Russian.
  setWindowTitle(QStringLiteral("Setup"));

  port_->setEditable(true);
  // Stable /dev/serial/by-id names first: an adapter that comes back as another ttyUSBn is
  // found again by them.
  for (const SerialPortChoice& choice : platform::availableSerialPorts()) {
    const QString name = QString::fromStdString(choice.name);
    port_->addItem(name);
    port_->setItemData(port_->count() - 1, portHint(name, QString::fromStdString(choice.description)),
                       Qt::ToolTipRole);
  }
  port_->setMinimumContentsLength(24);
  showNamesWhole(port_);
  // The field's hint has the name whole (the field itself shows the end of a long name, where
  // adapters differ), and what the port is when the system lists it.
  connect(port_, &QComboBox::editTextChanged, this, [this](const QString& text) {
    const int i = port_->findText(text);
    port_->setToolTip(i >= 0 ? port_->itemData(i, Qt::ToolTipRole).toString() : text);
  });
  port_->setEditText(QString::fromStdString(s.port));

  using B = BaudRate;
  fill(baudRate_,
       {B::Custom, B::Br110, B::Br300, B::Br600, B::Br1200, B::Br2400, B::Br4800, B::Br9600, B::Br14400,
        B::Br19200, B::Br38400, B::Br56000, B::Br57600, B::Br115200, B::Br128000, B::Br256000},
       &baudRateText, s.baudRate);
  customBaudRate_->setObjectName(QStringLiteral("customBaudRate"));
  customBaudRate_->setRange(1, 4000000);
  customBaudRate_->setValue(s.customBaudRate);
  customBaudRate_->setEnabled(s.baudRate == B::Custom);
  connect(baudRate_, &QComboBox::currentIndexChanged, this,
          [this] { customBaudRate_->setEnabled(chosen<B>(baudRate_) == B::Custom); });

  for (int bits = 5; bits <= 8; ++bits) {
    dataBits_->addItem(QString::number(bits), bits);
    if (bits == s.dataBits) dataBits_->setCurrentIndex(dataBits_->count() - 1);
  }
  fill(stopBits_, {StopBits::One, StopBits::OnePointFive, StopBits::Two}, &stopBitsText, s.stopBits);
  fill(parity_, {Parity::None, Parity::Odd, Parity::Even, Parity::Mark, Parity::Space}, &parityText,
       s.parity);
  fill(flowControl_, {FlowControl::Hardware, FlowControl::Software, FlowControl::None, FlowControl::Custom},
       &flowControlText, summarizeFlow(s.flow));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Порт"), port_);
  form->addRow(QStringLiteral("Скорость, бит/с"), baudRate_);
  form->addRow(QStringLiteral("Другая скорость, бит/с"), customBaudRate_);
  form->addRow(QStringLiteral("Биты данных"), dataBits_);
  form->addRow(QStringLiteral("Стоповые биты"), stopBits_);
  form->addRow(QStringLiteral("Чётность"), parity_);
  form->addRow(QStringLiteral("Управление потоком"), flowControl_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addWidget(buttons);
  setFixedSize(sizeHint());
}

ComPortSettings PortSetupDialog::settings() const {
  ComPortSettings s = initial_;
  const QString port = port_->currentText().trimmed();
  if (!port.isEmpty()) s.port = port.toStdString();
  s.baudRate = chosen<BaudRate>(baudRate_);
  s.customBaudRate = customBaudRate_->value();
  s.dataBits = dataBits_->currentData().toInt();
  s.stopBits = chosen<StopBits>(stopBits_);
  s.parity = chosen<Parity>(parity_);
  applyFlowControl(chosen<FlowControl>(flowControl_), s.flow);  // Custom keeps the details
  return s;
}

}  // namespace inc::gui
