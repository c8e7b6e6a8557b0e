// Zelmoran: tests an MMS-capable GSM/GPRS module on a serial port.

#include "app/app.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  zel::App app;
  app.Show();
  QApplication::exec();
  app.Finish();
  return 0;
}
