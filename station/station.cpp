/*
 * Builds the serial port (around the given device, or the system one when none is given) and hands
 * it to the dialogue, upload, MMS sender and toggle. port_ is declared first among the members, so
 * it exists before they take *port_. Each received byte goes to the dialogue's channel. A device
 * loss first shows the port-closed state through the toggle, then is passed on as the station's
 * own deviceLost.
 */
#include "station/station.h"

#include "serial/serial_device.h"
#include "serial/serial_port.h"

namespace zel {

namespace {

SerialPort* CreatePort(std::unique_ptr<SerialDevice> device, QObject* parent) {
  // A null device selects the constructor that uses the real serial device.
  if (device) return new SerialPort(std::move(device), parent);
  return new SerialPort(parent);
}

}  // namespace

Station::Station(Panel& panel, PictureChooser& chooser, std::unique_ptr<SerialDevice> device,
                 QObject* portParent)
    : port_(CreatePort(std::move(device), portParent ? portParent : this)),
      dialogue_(panel, *port_),
      upload_(dialogue_, panel, *port_, chooser),
      sender_(dialogue_, panel, upload_),
      toggle_(dialogue_, panel, *port_) {
  port_->SetByteHandler([this](uint8_t byte) { dialogue_.Channel().OnModuleByte(byte); });
  connect(port_, &SerialPort::deviceLost, this, [this] {
    // Runs before the re-emit, so the station's listeners already find the port-closed state
    // shown.
    toggle_.OnDeviceLost();
    emit deviceLost();
  });
}

Station::~Station() {
  // The port may outlive the members its handlers reach (the window owns
  // it): cut those ties before anything goes.
  port_->SetByteHandler({});
  SetRecorder(nullptr);
  disconnect(port_, nullptr, this, nullptr);
  port_->Close();
  // Deleted here, not left to QObject's child cleanup, which would run only after the members are
  // destroyed; a port under another parent is left to that parent.
  if (port_->parent() == this) delete port_;
}

void Station::SetRecorder(ConversationRecorder* recorder) {
  port_->SetRecorder(recorder);
  dialogue_.Channel().SetRecorder(recorder);
}

void Station::BeginShutdown() {
  dialogue_.BeginShutdown();
  port_->Close();
}

void Station::Release() {
  // Makes a second call a no-op.
  if (released_) return;
  released_ = true;
  upload_.Release();
  dialogue_.ReleaseLinkState();
}

}  // namespace zel
