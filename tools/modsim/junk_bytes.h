#pragma once
// Deterministic junk: line noise, and what a reply looks like to a host
// listening at another rate.

#include <QByteArray>
#include <QtGlobal>

namespace zel::modsim {

class JunkBytes {
 public:
  QByteArray Next(qsizetype count);

 private:
  quint32 state_ = 0x2545F491u;
};

// How many bytes a host at `hostRate` sees when the module sends `length`
// bytes at `moduleRate`: a slower listener catches fewer (at least one), a
// faster one splits each byte into a few.
qsizetype GarbledLength(qsizetype length, int hostRate, int moduleRate);

// `bytes` as received at the wrong rate: junk of a plausible length that is
// never the original text.
QByteArray Garble(JunkBytes& junk, QByteArrayView bytes, int hostRate, int moduleRate);

}  // namespace zel::modsim
