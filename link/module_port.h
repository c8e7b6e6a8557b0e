#pragma once
// The serial port as the dialogue sees it.

#include <QByteArray>
#include <functional>

namespace zel {

class ModulePort {
 public:
  virtual ~ModulePort() = default;
  // Writes all of `data` and returns when it is on the line; false when the
  // port is closed (nothing written) or the write failed. Whatever the module
  // sent and the port has not yet read is discarded first, so the answer to
  // this write is read from its own first byte. Blocks the event thread
  // without dispatching events: a command is a few bytes.
  virtual bool Send(const QByteArray& data) = 0;
  // Send, but what the module sent meanwhile is kept and delivered: for
  // commands whose neighbours' answers may already be on their way
  // (commands that follow one another without a wait).
  virtual bool SendKeepingInput(const QByteArray& data) = 0;
  // Raw data (a piece of the picture), written without blocking and without
  // discarding input: `done` is called on a later turn of the event loop,
  // true once the bytes are on the line, false when the port closed or the
  // write failed or took too long.
  virtual void WriteRaw(const QByteArray& data, std::function<void(bool)> done) = 0;
  // Stops delivery at once and discards bytes not yet delivered; safe from
  // inside the data-arrival handler.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

}  // namespace zel
