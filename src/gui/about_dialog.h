#pragma once
// TfAbout, "О программе": the version, the components the program was built with, and the
// directory that holds the configuration file and the daily logs. A click anywhere on its free
// surface closes it.
#include <QDialog>

namespace inc::gui {

class AboutDialog final : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kVersionText = "V1.3   24.03.2016";

  AboutDialog(const QString& dataDirectory, QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace inc::gui
