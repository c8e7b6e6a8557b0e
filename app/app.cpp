#include "app/app.h"

#include "link/gbk.h"
#include "link/texts.h"
#include "serial/port_names.h"
#include "serial/serial_port.h"
#include "ui/app_icon.h"
#include "ui/control_table.h"
#include "ui/picture_file_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

namespace zel {

namespace {

constexpr char kPortName[] = "端口_串口";

QObject* PortParent(const ui::MainWindow& window) {
  return window.ParentWidget(ui::FindControlRow(kPortName)->parent);
}

}  // namespace

App::App()
    : chooser_(window_.PictureDialog()), station_(window_, chooser_, nullptr, PortParent(window_)) {
  station_.Port().setObjectName(QString::fromUtf8(kPortName));
  QApplication::setWindowIcon(ui::AppIcon());
  // A Wayland compositor takes the window's name and icon from the desktop
  // entry its app id names (it has no other way to get an icon).
  QGuiApplication::setDesktopFileName(QStringLiteral(ZEL_APP_ID));
  // Closing the window ends the event loop explicitly (OnWindowClosing). The
  // toolkit's own quit on the last window would come as a second, posted quit
  // that could land in a later event loop.
  QApplication::setQuitOnLastWindowClosed(false);
  WireControls();
  InitMainWindow();
}

// The station cuts its port's ties to it before the window, and the port
// with it, goes.
App::~App() = default;

void App::WireControls() {
  // The monitor's record hears the line and the commands as well as the
  // monitor itself, so a saved log can be replayed.
  station_.SetRecorder(&window_.Recorder());

  auto onClick = [this](QPushButton* button, auto handler) {
    connect(button, &QPushButton::clicked, this, handler);
  };
  // Every open maps COMn afresh; the tooltips follow, so they name what opens.
  // (A close needs no listing of the system's devices.)
  onClick(window_.ToggleButton(), [this] {
    if (!station_.Port().IsOpen()) RefreshPortList();
    station_.TogglePort();
  });
  onClick(window_.ActionButtonWidget(ActionButton::Test),
          [this] { station_.StartConnectionTest(); });
  onClick(window_.ActionButtonWidget(ActionButton::TempBaud),
          [this] { station_.SwitchModuleBaudRate(); });
  onClick(window_.ActionButtonWidget(ActionButton::Upload),
          [this] { station_.BeginPictureUpload(); });
  onClick(window_.ActionButtonWidget(ActionButton::Send), [this] { station_.SendMms(); });
  // 按钮_帮助 and 按钮_清空 are the window's own.

  RefreshPortList();
  connect(&window_, &ui::MainWindow::portListOpening, this, &App::RefreshPortList);

  connect(&window_, &ui::MainWindow::closing, this, &App::OnWindowClosing);
}

void App::RefreshPortList() { window_.SetPortToolTips(PortTooltips(window_.PortBox()->count())); }

void App::InitMainWindow() {
  window_.setWindowTitle(gbk::Decode(texts::WindowCaption()));
  window_.SelectFirstEntries();
  station_.Dialogue().Show().SetActionButtonsDisabled(true);
}

void App::Show() {
  window_.CentreOnScreen();
  window_.show();
  // The first control of the focus order; the operator starts by choosing a port.
  window_.PortBox()->setFocus(Qt::OtherFocusReason);
}

void App::OnWindowClosing() {
  station_.BeginShutdown();
  QCoreApplication::exit(0);
}

void App::Finish() { station_.Release(); }

}  // namespace zel
