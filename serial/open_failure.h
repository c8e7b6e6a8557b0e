#pragma once
// The reason in the open-failure box: what went wrong with which device, and
// the way out, in the operator's language.

#include "serial/port_holder.h"
#include "serial/serial_device.h"

#include <QString>
#include <optional>

namespace zel {

// What the system tells about a failed open beyond the failure itself.
struct OpenFailureFacts {
  bool namedByEnvironment = false;  // ZELMORAN_COM<n> chose the device
  bool namedByPath = false;         // the caller named the device itself, not a COM number
  QString user;                     // who runs the tool
  QString deviceGroup;              // the group that may use the device
  bool joinedSinceLogin = false;    // the user is in that group, this login not yet
  std::optional<PortHolder> holder;
};

// Asks the system (environment, user and group databases, lock files, /proc).
// `namedByPath`: the caller gave the device's path rather than COM<portNumber>.
OpenFailureFacts GatherOpenFailureFacts(int portNumber, bool namedByPath, const QString& device,
                                        OpenFailure failure);

QString DescribeOpenFailure(int portNumber, const QString& device, const OpenResult& result,
                            int baudRate, const OpenFailureFacts& facts);

// The port box holds text that names no port (not "COMn", not an entry):
// nothing was opened, and the reason says what the box takes.
QString DescribeUnnamedPort(const QString& typed);

}  // namespace zel
