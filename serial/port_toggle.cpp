#include "serial/port_toggle.h"

#include "link/gbk.h"
#include "link/module_dialogue.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/wire.h"
#include "serial/port_names.h"
#include "serial/serial_port.h"

namespace zel {

namespace {

// The port-closed state of the link controls, after the button's close or a
// lost device.
void ShowPortClosed(ModuleDialogue& dialogue) {
  Panel& panel = dialogue.GetPanel();
  panel.SetToggleCaption(texts::CaptionOpen());
  dialogue.SetStatus(texts::StatusDisconnected());
  panel.SetPortBoxEnabled(true);
  panel.SetRateBoxEnabled(true);
  dialogue.SetActionButtonsDisabled(true);
}

}  // namespace

PortToggle::PortToggle(ModuleDialogue& dialogue, SerialPort& port)
    : dialogue_(dialogue), port_(port) {}

void PortToggle::ToggleSerialPort() {
  Panel& panel = dialogue_.GetPanel();
  if (!TextEquals(panel.ToggleCaption(), texts::CaptionOpen())) {
    port_.Close();
    ShowPortClosed(dialogue_);
    return;
  }

  PortSettings& settings = port_.Settings();
  // The entries are COM1 to COM15; a typed "COMn" names port n as well.
  settings.SetPortNumber(PortNumberFromText(panel.PortText()));
  // The rate box may hold typed text, full-width digits included.
  settings.SetBaudRate(TextToInt(gbk::Encode(panel.RateText())));
  settings.parity = 0;
  settings.dataBits = 8;
  settings.stopBits = 1;

  panel.SetPortBoxEnabled(false);
  panel.SetRateBoxEnabled(false);
  LinkState& state = dialogue_.State();
  state.uploadStartPending = false;
  state.pictureUploaded = false;
  dialogue_.SetActionButtonsDisabled(false);

  if (!port_.Open()) {
    panel.SetPortBoxEnabled(true);
    panel.SetRateBoxEnabled(true);
    dialogue_.SetActionButtonsDisabled(true);
    panel.ShowOpenFailure(port_.LastOpenError());
    return;
  }

  panel.SetToggleCaption(texts::CaptionClose());
  dialogue_.SetStatus(texts::StatusConnected());
  // Bytes the module sends meanwhile are handled, then dropped by the send.
  if (!dialogue_.Delay(5)) return;  // the window is closing
  dialogue_.SendToModule(TextToBytes(wire::kEchoOff), true);
}

void PortToggle::OnDeviceLost() {
  port_.Close();
  ShowPortClosed(dialogue_);
}

}  // namespace zel
