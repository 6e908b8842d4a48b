#pragma once
// TEeprom, "Eeprom": the controller's stored parameters as last received, read-only, one row
// per shown word, and at the foot when they were last read. Filled once, when it opens.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <vector>

#include "core/params/controller_params.h"
#include "core/text/number_format.h"

namespace inc::gui {

class ParamsWindow final : public QDialog {
  Q_OBJECT
 public:
  ParamsWindow(const ControllerParams& params, const NumberFormat& format, QWidget* parent = nullptr);

  // The 23 edits, top to bottom, and LbLastRead.
  const std::vector<QLineEdit*>& edits() const { return edits_; }
  QLabel* lastRead() const { return lbLastRead_; }

 private:
  std::vector<QLineEdit*> edits_;
  QLabel* lbLastRead_ = nullptr;
};

}  // namespace inc::gui
