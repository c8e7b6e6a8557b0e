#pragma once
// A dialogue wired to a fake window and a fake port, with a scripted module:
// an answer registered for a command is queued when that command is written
// and delivered byte by byte by Deliver(), as the serial port would after the
// write has returned. A write discards input not yet delivered, as the port's
// send does.

#include "link/module_dialogue.h"
#include "support/fake_panel.h"
#include "support/fake_port.h"
#include "support/link_flags.h"
#include "support/monitor_text.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>

namespace zel::test {

struct DialogueRig {
  FakePanel panel;
  FakePort port;
  ModuleDialogue dialogue{panel, port};
  QMap<QByteArray, QByteArray> answers;  // command -> what the module replies
  QByteArray pending;                    // received, not yet delivered

  DialogueRig() {
    port.onWrite = [this](const QByteArray& data) { pending = answers.value(data); };
  }

  const LinkState& State() const { return dialogue.State(); }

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

  void SetFlags(int bits) { SetLinkFlags(dialogue, bits); }
  int Flags() const { return LinkFlags(dialogue.State()); }

  QByteArrayList Appends() const { return QByteArrayList(panel.appends); }
  QByteArrayList Writes() const { return QByteArrayList(port.writes); }
};

}  // namespace zel::test
