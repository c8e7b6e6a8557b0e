#pragma once
// The serial port as the dialogue sees it.

#include <QByteArray>
#include <functional>

namespace zel {

class ModulePort {
 public:
  virtual ~ModulePort() = default;
  // What the module sent and the port has not read yet, read now, ahead of
  // a write: it is recorded and delivered like any other read, before
  // anything read later. Returns how many received bytes are still to be
  // delivered, these included: they came before the write, so none of them
  // answers it.
  virtual qsizetype TakeInUnread() = 0;
  // Writes all of `data` and returns when it is on the line; false when the
  // port is closed (nothing written) or the write failed. Output not yet
  // transmitted is dropped first; input is never dropped. Blocks the event
  // thread without dispatching events: a command is a few bytes.
  virtual bool Send(const QByteArray& data) = 0;
  // Raw data (a piece of the picture), written without blocking: `done` is called on a later turn
  // of the event loop, true once the bytes are on the line, false when the port closed or the write
  // failed or took too long.
  virtual void WriteRaw(const QByteArray& data, std::function<void(bool)> done) = 0;
  // Stops delivery at once and discards bytes not yet delivered; safe from
  // inside the data-arrival handler.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

}  // namespace zel
