#pragma once
// One station: the serial port, the dialogue with the module on it, the
// picture upload, the MMS send and the port's open/close, owned and wired in
// one place and complete once constructed. A front end (the window, the
// console runner) supplies the Panel and the picture chooser, calls the
// operations below and listens to the dialogue's events; it keeps no state
// of the conversation of its own.

#include "link/module_dialogue.h"
#include "mms/mms_sender.h"
#include "mms/picture_upload.h"
#include "serial/serial_device.h"
#include "station/port_toggle.h"

#include <QObject>
#include <memory>

namespace zel {

class ConversationRecorder;
class PictureChooser;
class SerialPort;

class Station : public QObject {
  Q_OBJECT
 public:
  // `device` is the line under the port (nullptr: the system's serial
  // device). `portParent` is where the port sits among the front end's
  // objects (the window keeps it in its serial group); nullptr: the station
  // keeps it itself. Either way the port lives as long as the station.
  Station(Panel& panel, PictureChooser& chooser, std::unique_ptr<SerialDevice> device = nullptr,
          QObject* portParent = nullptr);
  ~Station() override;
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  SerialPort& Port() { return *port_; }
  ModuleDialogue& Dialogue() { return dialogue_; }
  const ModuleDialogue& Dialogue() const { return dialogue_; }
  PictureUpload& Upload() { return upload_; }

  // --- the operator's operations, one per action ---
  // Opens the port with the chosen port and rate, or closes it when open.
  void TogglePort() { toggle_.ToggleSerialPort(); }
  void StartConnectionTest() { dialogue_.Test().Start(); }
  void SwitchModuleBaudRate() { dialogue_.Rate().SwitchModuleBaudRate(); }
  void BeginPictureUpload() { upload_.BeginPictureUpload(); }
  void SendMms() { sender_.SendMms(); }

  // Keeps the line and what goes to the module in a conversation record
  // (nullptr: none).
  void SetRecorder(ConversationRecorder* recorder);

  // The front end is going away: every wait, one under way included, ends,
  // and the port is released without a further byte.
  void BeginShutdown();
  // The exit hook: frees the record's texts and buffers; runs once.
  void Release();
  bool Released() const { return released_; }

 signals:
  // The device went away while open; the port-closed state is already shown.
  void deviceLost();

 private:
  SerialPort* port_;  // a child of `portParent` or of the station
  ModuleDialogue dialogue_;
  PictureUpload upload_;
  MmsSender sender_;
  PortToggle toggle_;
  bool released_ = false;
};

}  // namespace zel
