/*
 * Builds a read-only table from one set of controller parameters, all of it in the constructor.
 * paramTexts turns the parameters into texts and kParamRows supplies each row's object name,
 * caption and hint; the two are joined by position alone.
 */
#include "gui/params_window.h"

#include <QGridLayout>

#include "gui/qt_text.h"
#include "gui/widgets.h"

namespace inc::gui {

ParamsWindow::ParamsWindow(const ControllerParams& params, const NumberFormat& format, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Eeprom"));
  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  // The texts are indexed by r without a check, so paramTexts must give at least one text for each
  // entry of kParamRows, in the same order.
  const std::vector<std::string> texts = paramTexts(params, format);
  int r = 0;
  for (const ParamRow& row : kParamRows) {
    auto* edit = new QLineEdit(qs(texts[static_cast<std::size_t>(r)]).toUpper(), this);
    edit->setObjectName(qs(row.edit));
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000,000")) + 8);
    edit->setAlignment(Qt::AlignRight);
    auto* label = new QLabel(qs(row.caption), this);
    if (!row.hintLabel.empty()) {
      label->setObjectName(qs(row.hintLabel));
      label->setToolTip(wrappedHint(qs(row.hint)));
    }
    grid->addWidget(edit, r, 0);
    grid->addWidget(label, r, 1);
    edits_.push_back(edit);
    ++r;
  }
  lbLastRead_ = new QLabel(qs(params.Lread), this);
  lbLastRead_->setObjectName(QStringLiteral("LbLastRead"));
  lbLastRead_->setToolTip(wrappedHint(qs(kLastReadHint)));
  grid->addWidget(lbLastRead_, r, 0, 1, 2);
  // Runs after the rows and the foot label are made, because findChildren sees just the widgets
  // that exist by now.
  for (QWidget* w : findChildren<QWidget*>()) w->setToolTipDuration(20000);
  setFixedSize(sizeHint());
}

}  // namespace inc::gui
