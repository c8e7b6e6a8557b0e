#pragma once
// A dialogue wired to a fake window and a fake port, with a scripted module:
// an answer registered for a command is queued when that command is written
// and delivered byte by byte by Deliver(), as the serial port would after the
// write has returned. A write discards input not yet delivered, as the port's
// send does.

#include "link/module_dialogue.h"
#include "support/fake_panel.h"
#include "support/fake_port.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>

namespace zel::test {

enum LinkFlagBit : int {
  kSim = 1 << 0,
  kOperator = 1 << 1,
  kSignal = 1 << 2,
  kUploadStart = 1 << 3,
  kUploaded = 1 << 4,
  kBaud115200 = 1 << 5,
  kBaud9600 = 1 << 6,
};

struct DialogueRig {
  FakePanel panel;
  FakePort port;
  ModuleDialogue dialogue{panel, port};
  QMap<QByteArray, QByteArray> answers;  // command -> what the module replies
  QByteArray pending;                    // received, not yet delivered

  DialogueRig() {
    port.onWrite = [this](const QByteArray& data) { pending = answers.value(data); };
  }

  LinkState& State() { return dialogue.State(); }

  void Feed(QByteArrayView bytes) {
    for (char c : bytes) dialogue.OnModuleByte(static_cast<uint8_t>(c));
  }

  void Deliver() {
    while (!pending.isEmpty()) {
      const char c = pending.front();
      pending.remove(0, 1);
      dialogue.OnModuleByte(static_cast<uint8_t>(c));
    }
  }

  void SetFlags(int bits) {
    LinkState& s = State();
    s.simQueryPending = bits & kSim;
    s.operatorQueryPending = bits & kOperator;
    s.signalQueryPending = bits & kSignal;
    s.uploadStartPending = bits & kUploadStart;
    s.pictureUploaded = bits & kUploaded;
    s.baud115200Pending = bits & kBaud115200;
    s.baud9600Pending = bits & kBaud9600;
  }

  int Flags() const {
    const LinkState& s = dialogue.State();
    return (s.simQueryPending ? kSim : 0) | (s.operatorQueryPending ? kOperator : 0) |
           (s.signalQueryPending ? kSignal : 0) | (s.uploadStartPending ? kUploadStart : 0) |
           (s.pictureUploaded ? kUploaded : 0) | (s.baud115200Pending ? kBaud115200 : 0) |
           (s.baud9600Pending ? kBaud9600 : 0);
  }

  QByteArrayList Appends() const { return QByteArrayList(panel.appends); }
  QByteArrayList Writes() const { return QByteArrayList(port.writes); }
};

}  // namespace zel::test
