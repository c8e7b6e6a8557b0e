#pragma once
// A serial port stand-in for unit tests: records every write as one entry.
// It receives nothing itself: a test feeds the channel, and says through
// `undelivered` how many received bytes a write finds still to deliver.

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
  QList<QByteArray> raw;  // the writes made with WriteRaw
  std::function<qsizetype()> undelivered;
  // Runs inside Send, after the write is recorded: lets a test answer at once.
  std::function<void(const QByteArray&)> onWrite;

  QByteArray Written() const {
    QByteArray all;
    for (const QByteArray& w : writes) all += w;
    return all;
  }

  qsizetype TakeInUnread() override { return undelivered ? undelivered() : 0; }
  bool Send(const QByteArray& data) override {
    if (!open) return false;
    if (data.isEmpty()) return true;
    writes.append(data);
    if (onWrite) onWrite(data);
    return !failWrites;
  }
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
};

}  // namespace zel::test
