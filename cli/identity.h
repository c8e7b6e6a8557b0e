#pragma once
// The module's identity, asked for after echo-off when the runner is told to
// (--identify): its serial number (AT+CGSN) and its firmware revision
// (AT+CGMR), the standard questions of 3GPP TS 27.007. A question answered
// with ERROR, or not at all, leaves its value unknown; it never fails a job.

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

namespace zel::cli {

struct ModuleIdentity {
  static QString Unknown() { return QStringLiteral("unknown"); }
  QString serial = Unknown();
  QString revision = Unknown();

  // "serial" and "revision", as results and the identity event carry them.
  QJsonObject Fields() const;
  // The identity event's line.
  QString Text() const;
};

// The value in a complete answer (everything the module sent up to and
// including its final result line): the line after `prefix` ("+CGSN:"), or
// else the first bare line; unknown when the answer ended in an error or
// held no value. An echo of `command` is passed over.
QString IdentityValue(const QByteArray& answer, QByteArrayView command, QByteArrayView prefix);

// Both questions in turn. The port job sends each command, hands on its
// complete answer (up to and including the final result line, as the
// dialogue found it), and says when an answer did not come in time.
class IdentityQuestions {
 public:
  // Starts again from the first question (a module that restarted).
  void Restart() { *this = IdentityQuestions(); }
  // The next command to send, with its line end; empty once both are answered.
  QByteArray NextCommand();
  // The current question's complete answer; nothing once it has one.
  void Answered(const QByteArray& answer);
  // The current question went unanswered.
  void GiveUp();

  const ModuleIdentity& Identity() const { return identity_; }

 private:
  void Settle(const QString& value);

  int asked_ = 0;         // questions sent: 0, 1 or 2
  bool answered_ = true;  // the question sent last has its answer (or was given up)
  ModuleIdentity identity_;
};

}  // namespace zel::cli
