#pragma once
// What zelmoran-cli must print and put on the wire: the window's words as
// the console prints them (UTF-8, one per line, without the line breaks the
// monitor puts around them) and the command bytes the module must receive,
// both taken from the texts spelled out once in expected.h.

#include "support/expected.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zel::test::cli {

// A text of the window as one line of the runner's output.
inline QString Line(const QByteArray& gbk) { return expected::Shown(gbk).trimmed(); }

// The window's words, one per line of output.
inline QString Connected() { return Line(expected::StatusConnected()); }
inline QString EchoOff() { return Line(expected::StatusEchoOff()); }
// The lines every job begins with: the port opened, its echo off.
inline QStringList Opened() { return {Connected(), EchoOff()}; }
inline QString SimPresent() { return Line(expected::VerdictSimPresent()); }
inline QString SimAbsent() { return Line(expected::VerdictSimAbsent()); }
inline QString Registered() { return Line(expected::VerdictRegistered()); }
inline QString SignalNormal() { return Line(expected::VerdictSignalNormal()); }
inline QString SignalAbnormal() { return Line(expected::VerdictSignalAbnormal()); }
inline QString PictureLength() { return Line(expected::PictureLengthPrefix()); }
inline QString PictureUploaded() { return Line(expected::StatusPictureUploaded()); }
inline QString FileSystemError() { return Line(expected::StatusFileSystemError()); }
inline QString MmsSending() { return Line(expected::StatusMmsSending()); }
inline QString MmsSent() { return Line(expected::StatusMmsSent()); }
inline QString MmsFailed() { return Line(expected::StatusMmsFailed()); }
inline QString Rate9600Set() { return Line(expected::StatusRate9600Set()); }
inline QString Rate115200Set() { return Line(expected::StatusRate115200Set()); }
inline QString Disconnected() { return Line(expected::StatusDisconnected()); }
inline QString OpenFailed() { return Line(expected::OpenFailed()); }
inline QString PictureTooLarge() { return Line(expected::PictureTooLarge()); }
inline QString InvalidRecipients() { return Line(expected::InvalidRecipients()); }

inline QString PictureChanged() { return Line(expected::PictureChangedDuringUpload()); }

// The runner's own words.
inline QString NotRegistered() { return QStringLiteral("not registered on a network"); }
inline QString Unknown() { return QStringLiteral("unknown"); }
inline QString IdentityLine(const QString& serial, const QString& revision) {
  return QStringLiteral("serial number %1, revision %2").arg(serial, revision);
}

// The simulated module's identity when no switch sets it.
inline QString ModsimImei() { return QStringLiteral("490154203237518"); }
inline QString ModsimRevision() { return QStringLiteral("MODSIM_V1.0"); }
// The result of a picture that changed while it was being sent.
inline QString PictureChangedResult(qint64 sent, qint64 measured) {
  return QStringLiteral("the picture changed while it was being sent: %1 of %2 bytes sent")
      .arg(sent)
      .arg(measured);
}

// Bytes on the wire, host to module.
inline QByteArray EchoOffCommand() { return expected::kEchoOff.toByteArray(); }
inline QByteArray ConnectionTestQueries() {
  return expected::kSimQuery.toByteArray() + expected::kOperatorQuery.toByteArray() +
         expected::kSignalQuery.toByteArray();
}
inline QByteArray UploadStartCommand() { return expected::kUploadStart.toByteArray(); }
inline QByteArray UploadEndCommand() { return expected::kUploadEnd.toByteArray(); }
inline QByteArray MmsSendPrefix() { return expected::kMmsSendWord.toByteArray() + '='; }
inline QByteArray Rate115200Command() { return expected::kRate115200.toByteArray(); }
inline QByteArray Rate9600Command() { return expected::kRate9600.toByteArray(); }
inline QByteArray SerialNumberQuery() { return QByteArrayLiteral("AT+CGSN\r\n"); }
inline QByteArray RevisionQuery() { return QByteArrayLiteral("AT+CGMR\r\n"); }

// Bytes on the wire, module to host, as an AT reply's lines.
inline QString SignalAnswerLine() { return QStringLiteral("+CSQ: 23,99"); }

// A port's closing line: "ok: " or "failed (code): " before the reason.
inline QString Ok(const QString& reason) { return QStringLiteral("ok: ") + reason; }
inline QString Failed(int code, const QString& reason) {
  return QStringLiteral("failed (%1): %2").arg(code).arg(reason);
}
// A round's closing line with --repeat.
inline QString InRound(int round, const QString& closing) {
  return QStringLiteral("round %1: ").arg(round) + closing;
}

}  // namespace zel::test::cli
