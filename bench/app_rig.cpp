#include "bench/app_rig.h"

#include "link/texts.h"
#include "serial/serial_port.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTimer>

namespace zel::bench {

namespace {

constexpr int kEchoOffTimeoutMs = 5000;

}  // namespace

AppRig::AppRig(const QString& device) {
  qputenv("ZELMORAN_COM1", device.toLocal8Bit());
  app_ = std::make_unique<App>();
  // The same wiring as the App's own, with the tap in front of the dispatcher.
  app_->Port().SetByteHandler([this](uint8_t byte) {
    if (tap_) tap_(byte);
    app_->Dialogue().OnModuleByte(byte);
  });
  app_->Show();
  QCoreApplication::processEvents();
}

AppRig::~AppRig() {
  ClosePort();
  app_->Port().SetByteHandler({});
}

bool AppRig::OpenPort(const QString& rate) {
  QComboBox* rates = Window().RateBox();
  const int index = rates->findText(rate);
  if (index >= 0) {
    rates->setCurrentIndex(index);
  } else {
    rates->setEditText(rate);
  }
  Window().ToggleButton()->click();
  return app_->Port().IsOpen();
}

bool AppRig::OpenAndSilenceEcho(const QString& rate) {
  if (!OpenPort(rate)) return false;
  // The open shows "设备已连接." at once; the module's OK to ATE0 replaces it.
  return WaitUntil([this] { return Window().StatusCaption() == texts::StatusEchoOff(); },
                   kEchoOffTimeoutMs);
}

void AppRig::ClosePort() {
  if (app_->Port().IsOpen()) Window().ToggleButton()->click();
}

bool AppRig::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  // Sleeps in the event loop between events; the timer only ends the wait
  // at the deadline. Whatever changes `done` comes as an event.
  QDeadlineTimer deadline(timeoutMs);
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

bool AppRig::Click(ActionButton button) {
  QPushButton* widget = Window().ActionButtonWidget(button);
  if (!widget->isEnabled()) return false;
  widget->click();
  return true;
}

void AppRig::ChoosePicture(const QString& path) {
  chooser_ = std::make_unique<FixedPictureChooser>(path);
  app_->SetPictureChooser(chooser_.get());
}

}  // namespace zel::bench
