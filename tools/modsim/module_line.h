#pragma once
// What the module's logic may do to the line; the simulator behind it knows
// about the pty, the host's rate and the event log.

#include <QByteArrayView>

namespace zel::modsim {

class ModuleLine {
 public:
  virtual ~ModuleLine() = default;
  // Sends at the module's current rate (garbled if the host listens at another).
  virtual void Transmit(QByteArrayView bytes) = 0;
  virtual void SetModuleRate(int bitsPerSecond) = 0;
  // The module drops the line, as if its cable were pulled.
  virtual void HangUp() = 0;
  // The module has just restarted: it announces itself with its banner.
  virtual void Restarted() = 0;
  // One line for whoever watches the simulator (tests wait for these).
  virtual void Event(QByteArrayView line) = 0;
  // A host has set its line up (raw, at the module's rate): what the module
  // says on its own now reaches it as said.
  virtual bool HostListening() const = 0;
};

}  // namespace zel::modsim
