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

SerialPort* CreateSerialPort(ui::MainWindow& window) {
  const char* name = "端口_串口";
  const ui::ControlRow* row = ui::FindControlRow(name);
  auto* port = new SerialPort(window.ParentWidget(row->parent));
  port->setObjectName(QString::fromUtf8(name));
  return port;
}

}  // namespace

App::App()
    : port_(CreateSerialPort(window_)),
      dialogue_(window_, *port_),
      chooser_(window_.PictureDialog()),
      upload_(dialogue_, window_, *port_, chooser_),
      sender_(dialogue_, window_, upload_),
      toggle_(dialogue_, window_, *port_) {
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

App::~App() {
  // The window, and the port with it, is destroyed after the members that the
  // port's handlers reach: cut those ties before anything goes.
  port_->SetByteHandler({});
  port_->SetRecorder(nullptr);
  dialogue_.SetRecorder(nullptr);
  disconnect(port_, nullptr, this, nullptr);
  port_->Close();
}

void App::WireControls() {
  port_->SetByteHandler([this](uint8_t byte) { dialogue_.OnModuleByte(byte); });
  // The monitor's record hears the line and the commands as well as the
  // monitor itself, so a saved log can be replayed.
  port_->SetRecorder(&window_.Recorder());
  dialogue_.SetRecorder(&window_.Recorder());
  connect(port_, &SerialPort::deviceLost, this, [this] { toggle_.OnDeviceLost(); });
  dialogue_.SetPictureStreamer([this] { upload_.StreamPicture(); });
  dialogue_.SetPictureCloser([this] { upload_.ClosePicture(); });

  auto onClick = [this](QPushButton* button, auto handler) {
    connect(button, &QPushButton::clicked, this, handler);
  };
  // Every open maps COMn afresh; the tooltips follow, so they name what opens.
  // (A close needs no listing of the system's devices.)
  onClick(window_.ToggleButton(), [this] {
    if (!port_->IsOpen()) RefreshPortList();
    toggle_.ToggleSerialPort();
  });
  onClick(window_.ActionButtonWidget(ActionButton::Test),
          [this] { dialogue_.StartConnectionTest(); });
  onClick(window_.ActionButtonWidget(ActionButton::TempBaud),
          [this] { dialogue_.SwitchModuleBaudRate(); });
  onClick(window_.ActionButtonWidget(ActionButton::Upload),
          [this] { upload_.BeginPictureUpload(); });
  onClick(window_.ActionButtonWidget(ActionButton::Send), [this] { sender_.SendMms(); });
  // 按钮_帮助 and 按钮_清空 are the window's own.

  RefreshPortList();
  connect(&window_, &ui::MainWindow::portListOpening, this, &App::RefreshPortList);

  connect(&window_, &ui::MainWindow::closing, this, &App::OnWindowClosing);
}

void App::RefreshPortList() { window_.SetPortToolTips(PortTooltips(window_.PortBox()->count())); }

void App::InitMainWindow() {
  window_.setWindowTitle(gbk::Decode(texts::WindowCaption()));
  dialogue_.InitCommandWords();
  window_.SelectFirstEntries();
  dialogue_.SetActionButtonsDisabled(true);
}

void App::Show() {
  window_.CentreOnScreen();
  window_.show();
  // The first control of the focus order; the operator starts by choosing a port.
  window_.PortBox()->setFocus(Qt::OtherFocusReason);
}

void App::OnWindowClosing() {
  dialogue_.BeginShutdown();
  port_->Close();
  QCoreApplication::exit(0);
}

void App::Finish() {
  if (dialogue_.Released()) return;
  upload_.Release();
  dialogue_.ReleaseLinkState();
}

}  // namespace zel
