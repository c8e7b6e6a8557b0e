#pragma once
// What a host does on zelmoran-modsim's line in its tests: connect, ask a
// command, switch the echo off, upload a picture; and the pictures they send.

#include "modsim/modsim_harness.h"
#include "support/modsim_process.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>

namespace zel::test {

inline const QByteArray kBanner = "\r\n+EIND: 128  ready!\r\n";
inline const QByteArray kOk = "\r\nOK\r\n";

// A picture with every byte value and near-misses of the end line in it.
inline QByteArray SamplePicture(qsizetype size) {
  QByteArray picture;
  for (qsizetype i = 0; picture.size() < size; ++i) {
    picture += char(i * 7 + i / 256);
    if (i % 1000 == 500) picture += "AT^MMSUPEND\r";
    if (i % 1000 == 900) picture += "\r\nAT^MMSUPEND";
  }
  picture.truncate(size);
  return picture;
}

// Picture bytes without an "A" or "a": to a module out of upload mode they
// are line noise that cannot begin a command.
inline QByteArray NoisePicture(qsizetype size) {
  QByteArray picture(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) {
    char c = char(i * 13 + i / 256);
    if (c == 'A' || c == 'a') ++c;
    picture[i] = c;
  }
  return picture;
}

// Starts the simulator with `arguments` and opens its pty as the host.
inline bool Connect(ModsimProcess& sim, PtyHost& host, QStringList arguments, int rate = 9600) {
  return sim.Start(arguments) && host.Open(sim.Device().toLocal8Bit(), rate) &&
         !sim.NextEvent("open").isEmpty();
}
// Sends `command` with CR LF; what the module answered to it.
inline QByteArray Ask(ModsimProcess& sim, PtyHost& host, const QByteArray& command) {
  if (!host.Write(command + "\r\n") || sim.NextEvent("cmd " + command).isEmpty())
    return "<no event>";
  return host.Drain();
}
inline bool EchoOff(ModsimProcess& sim, PtyHost& host) {
  return Ask(sim, host, "ATE0") == "ATE0\r\n" + kOk;
}
inline bool Upload(ModsimProcess& sim, PtyHost& host, const QByteArray& picture) {
  if (Ask(sim, host, "AT^MMSUPSTART") != kOk) return false;
  for (qsizetype at = 0; at < picture.size(); at += 256) {
    if (!host.Write(
            QByteArrayView(picture).sliced(at, std::min<qsizetype>(256, picture.size() - at))))
      return false;
  }
  return host.Write("AT^MMSUPEND\r\n") &&
         sim.NextEvent("picture", 10000) == "picture " + QByteArray::number(picture.size()) &&
         host.Drain() == "\r\nPICTURE UPLOAD OK\r\n";
}

}  // namespace zel::test
