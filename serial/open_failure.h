#pragma once
// The detail text of the open-failure box: what went wrong and what to do.

#include "serial/serial_device.h"

#include <QString>

namespace zel {

QString DescribeOpenFailure(int portNumber, const QString& device, const OpenResult& result,
                            int baudRate);

}  // namespace zel
