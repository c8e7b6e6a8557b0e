#include "station/port_toggle.h"

#include "link/gbk.h"
#include "link/module_dialogue.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"
#include "serial/open_failure.h"
#include "serial/port_names.h"
#include "serial/serial_port.h"

namespace zel {

namespace {

// The line needs a moment after an open before it takes the echo-off command.
constexpr int kEchoOffDelayMs = 5;

}  // namespace

PortToggle::PortToggle(ModuleDialogue& dialogue, Panel& panel, SerialPort& port)
    : dialogue_(dialogue), panel_(panel), port_(port) {
  echoOffTimer_.setSingleShot(true);
  echoOffTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&echoOffTimer_, &QTimer::timeout, [this] {
    if (!dialogue_.Closing()) dialogue_.SwitchEchoOff();
  });
}

void PortToggle::ToggleSerialPort() {
  if (dialogue_.PortOpen()) {
    echoOffTimer_.stop();
    dialogue_.ClosePort();
    dialogue_.Show().SetStatus(texts::StatusDisconnected());
    return;
  }

  PortSettings& settings = port_.Settings();
  // The entries are COM1 to COM15; a typed "COMn" names port n as well.
  // Other text names no port, and then none is opened: guessing one could
  // reach another module on the station.
  const std::optional<int> portNumber = PortNumberFromText(panel_.PortText());
  if (portNumber) settings.SetPortNumber(*portNumber);
  // The rate box may hold typed text, full-width digits included.
  settings.SetBaudRate(TextToInt(gbk::Encode(panel_.RateText())));
  // 8N1, as the serial line to the module is defined; codes as in PortSettings.
  settings.parity = 0;
  settings.dataBits = 8;
  settings.stopBits = 1;

  panel_.SetPortBoxEnabled(false);
  panel_.SetRateBoxEnabled(false);
  // A new line starts with no picture to send; the commands of the last one
  // went with its close.
  dialogue_.SetPictureUploaded(false);
  dialogue_.Show().SetActionButtonsDisabled(false);

  if (!portNumber || !port_.Open()) {
    panel_.SetPortBoxEnabled(true);
    panel_.SetRateBoxEnabled(true);
    dialogue_.Show().SetActionButtonsDisabled(true);
    panel_.ShowOpenFailure(portNumber ? port_.LastOpenError()
                                      : DescribeUnnamedPort(panel_.PortText()));
    return;
  }

  dialogue_.EnterPortOpenState();
  dialogue_.Show().SetStatus(texts::StatusConnected());
  // Bytes the module sends meanwhile are handled as they come.
  echoOffTimer_.start(kEchoOffDelayMs);
}

void PortToggle::OnDeviceLost() {
  echoOffTimer_.stop();
  dialogue_.ClosePort();
  dialogue_.Show().SetStatus(texts::StatusDisconnected());
}

}  // namespace zel
