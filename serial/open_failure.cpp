#include "serial/open_failure.h"

namespace zel {

QString DescribeOpenFailure(int portNumber, const QString& device, const OpenResult& result,
                            int baudRate) {
  QString reason;
  switch (result.failure) {
    case OpenFailure::None:
      return {};
    case OpenFailure::NoPortDevice:
      return QStringLiteral("No serial device for COM%1: no adapter is plugged in. "
                            "Set ZELMORAN_COM%1 to a device path to choose one.")
          .arg(portNumber);
    case OpenFailure::NoSuchDevice:
      reason = QStringLiteral("No such device: %1 does not exist.").arg(device);
      break;
    case OpenFailure::PermissionDenied:
      reason = QStringLiteral("Permission denied: %1. Join the dialout group "
                              "(sudo usermod -aG dialout $USER), then log in again.")
                   .arg(device);
      break;
    case OpenFailure::HeldByOther:
      reason = QStringLiteral("Held by another program: %1 is in use. "
                              "Close the other program and try again.")
                   .arg(device);
      break;
    case OpenFailure::SettingsRefused:
      reason = QStringLiteral("The device refused the line settings: %1 at %2 bps.")
                   .arg(device)
                   .arg(baudRate);
      break;
    case OpenFailure::Other:
      reason = QStringLiteral("Cannot open %1.").arg(device);
      break;
  }
  if (!result.detail.isEmpty()) reason += QStringLiteral(" (%1)").arg(result.detail);
  return QStringLiteral("COM%1: ").arg(portNumber) + reason;
}

}  // namespace zel
