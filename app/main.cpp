// Zelmoran: tests an MMS-capable GSM/GPRS module on a serial port.

#include "app/app.h"
#include "app/fatal_faults.h"

#include <new>

int main(int argc, char* argv[]) {
  zel::ToolkitStartGuard startGuard;
  zel::Application application(argc, argv);
  startGuard.Passed();
  try {
    zel::App app;
    app.Show();
    zel::Application::exec();
    app.Finish();
  } catch (const std::bad_alloc&) {
    // Out of memory while the window was put together (the handlers' own
    // failures end inside Application::notify).
    zel::EndOnAllocationFailure();
  }
  return 0;
}
