#include "gui/about_dialog.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace inc::gui {
namespace {

// Labels let clicks through to the dialog: they are part of its free surface.
QLabel* passiveLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

}  // namespace

AboutDialog::AboutDialog(const QString& dataDirectory, QWidget* parent, const QString& dashboard) : QDialog(parent) {
  setWindowTitle(QStringLiteral("О программе"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(24, 18, 24, 18);
  col->setSpacing(4);

  auto* version = passiveLabel(QString::fromUtf8(kVersionText), this);
  version->setObjectName(QStringLiteral("version"));
  QFont big = version->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 3);
  version->setFont(big);
  col->addWidget(version, 0, Qt::AlignHCenter);
  col->addSpacing(10);
  col->addWidget(passiveLabel(QStringLiteral("В программе использованны следующие компоненты"), this));
  // The parts of Qt the program is built on: the windows and the chart, the serial port, the
  // alarm sound.
  for (const char* component : {"Qt Widgets", "Qt Serial Port", "Qt Multimedia"})
    col->addWidget(passiveLabel(QString::fromUtf8(component), this), 0, Qt::AlignHCenter);
  col->addSpacing(12);
  col->addWidget(passiveLabel(QStringLiteral("Папка настроек и журналов:"), this));
  // The path can be selected and copied; clicks on it do not close the dialog.
  auto* dir = new QLabel(dataDirectory, this);
  dir->setObjectName(QStringLiteral("dataDirectory"));
  dir->setTextInteractionFlags(Qt::TextSelectableByMouse);
  dir->setWordWrap(true);
  col->addWidget(dir);
  if (!dashboard.isEmpty()) {
    col->addSpacing(8);
    auto* served = new QLabel(dashboard, this);
    served->setObjectName(QStringLiteral("dashboard"));
    served->setTextInteractionFlags(Qt::TextSelectableByMouse);
    served->setWordWrap(true);
    col->addWidget(served);
  }
  setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void AboutDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    accept();
    return;
  }
  QDialog::mousePressEvent(event);
}

}  // namespace inc::gui
