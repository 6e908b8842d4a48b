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

  // `dashboard`: where the dashboard is served, or why it is not; empty when it is off.
  AboutDialog(const QString& dataDirectory, QWidget* parent = nullptr, const QString& dashboard = {});

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace inc::gui
