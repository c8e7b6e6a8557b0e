#pragma once
// The serial port as the dialogue sees it.

#include <QByteArray>

namespace zel {

class ModulePort {
 public:
  virtual ~ModulePort() = default;
  // Writes all of `data` and returns when it is on the line; false when the
  // port is closed (nothing written) or the write failed. Blocks the event
  // thread without dispatching events.
  virtual bool Send(const QByteArray& data) = 0;
  // Stops delivery at once and discards bytes not yet delivered; safe from
  // inside the data-arrival handler.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

}  // namespace zel
