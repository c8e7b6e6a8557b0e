#pragma once
// A dialogue wired to a fake window and a fake port, with a scripted module:
// an answer registered for a command is queued when that command is written
// and delivered byte by byte by Deliver(), as the serial port would after the
// write has returned. Input not yet delivered stays, as the port's send keeps
// it, and the channel hears that it came before the write. Events the
// dialogue names are kept in order.

#include "link/module_dialogue.h"
#include "support/fake_panel.h"
#include "support/fake_port.h"
#include "support/monitor_text.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>

namespace zel::test {

// What the dialogue told a listener, one entry each, as "what: detail".
struct EventLog : DialogueEvents {
  QByteArrayList said;
  void Notice(QByteArrayView kind, const QByteArray& bytes) override {
    said << "notice " + kind.toByteArray() + ": " + bytes.trimmed();
  }
  void ModuleRefused(const QByteArray& command, const QByteArray& line) override {
    said << "refused " + command.trimmed() + ": " + line;
  }
  void CommandTimedOut(const QByteArray& command) override {
    said << "timed out " + command.trimmed();
  }
  QByteArrayList Notices() const {
    QByteArrayList notices;
    for (const QByteArray& s : said) {
      if (s.startsWith("notice ")) notices << s;
    }
    return notices;
  }
};

struct DialogueRig {
  FakePanel panel;
  FakePort port;
  ModuleDialogue dialogue{panel, port};
  EventLog events;
  QMap<QByteArray, QByteArray> answers;  // command -> what the module replies
  QByteArray pending;                    // received, not yet delivered

  DialogueRig() {
    port.onWrite = [this](const QByteArray& data) { pending += answers.value(data); };
    port.undelivered = [this] { return pending.size(); };
    dialogue.Channel().SetEvents(&events);
  }

  AtChannel& Channel() { return dialogue.Channel(); }

  void Feed(QByteArrayView bytes) {
    for (char c : bytes) dialogue.Channel().OnModuleByte(static_cast<uint8_t>(c));
  }

  void Deliver() {
    while (!pending.isEmpty()) {
      const char c = pending.front();
      pending.remove(0, 1);
      dialogue.Channel().OnModuleByte(static_cast<uint8_t>(c));
    }
  }

  QByteArrayList Appends() const { return QByteArrayList(panel.appends); }
  QByteArrayList Writes() const { return QByteArrayList(port.writes); }
};

}  // namespace zel::test
