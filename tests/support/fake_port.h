#pragma once
// A serial port stand-in for unit tests: records every write as one entry;
// the writes that kept the module's unread input are also listed apart.

#include "link/module_port.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

namespace zel::test {

class FakePort : public ModulePort {
 public:
  bool open = true;
  bool failWrites = false;
  int closeCalls = 0;
  QList<QByteArray> writes;
  QList<QByteArray> keepingInput;  // the writes made with SendKeepingInput
  QList<QByteArray> raw;           // the writes made with WriteRaw
  // Runs inside Send, after the write is recorded: lets a test answer at once.
  std::function<void(const QByteArray&)> onWrite;

  QByteArray Written() const {
    QByteArray all;
    for (const QByteArray& w : writes) all += w;
    return all;
  }

  bool Send(const QByteArray& data) override { return Write(data, false); }
  bool SendKeepingInput(const QByteArray& data) override { return Write(data, true); }
  // The write is recorded at once; `done` hears on the next turn of the
  // event loop, as the serial port's bytesWritten would say it.
  void WriteRaw(const QByteArray& data, std::function<void(bool)> done) override {
    const bool written = open && !failWrites;
    if (open && !data.isEmpty()) {
      writes.append(data);
      raw.append(data);
      if (onWrite) onWrite(data);
    }
    QTimer::singleShot(0, &context_, [done = std::move(done), written] { done(written); });
  }
  void Close() override {
    ++closeCalls;
    open = false;
  }
  bool IsOpen() const override { return open; }

 private:
  QObject context_;  // the completions die with the port
  bool Write(const QByteArray& data, bool keepInput) {
    if (!open) return false;
    if (data.isEmpty()) return true;
    writes.append(data);
    if (keepInput) keepingInput.append(data);
    if (onWrite) onWrite(data);
    return !failWrites;
  }
};

}  // namespace zel::test
