#include "gui/app.h"

#include <QApplication>
#include <QMessageBox>

#include "gui/main_window.h"
#include "platform/demo_controller.h"

namespace inc::gui {

int runGui(const cli::CommandLine& cl, int& argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("incubator"));
  QApplication::setApplicationDisplayName(QStringLiteral("Инкубатор"));

  MainWindow window(NumberFormat(cl.global.decimal));
  std::unique_ptr<platform::DemoController> demo;
  if (cl.demo) {
    demo = std::make_unique<platform::DemoController>();
    QString error;
    if (demo->start(&error)) {
      window.setPortName(demo->portPath());
      window.SpBtnOpenComClick();
    } else {
      QMessageBox::warning(&window, QStringLiteral("Инкубатор"), error);
    }
  }
  window.show();
  return QApplication::exec();
}

}  // namespace inc::gui
