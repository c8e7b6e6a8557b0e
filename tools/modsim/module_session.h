#pragma once
// One host session of the module: command lines with echo, the picture
// upload, the rate switch and the MMS send. It sees only bytes that reached
// it at the right rate; the simulator deals with the pty and the clock.

#include "tools/modsim/module_line.h"
#include "tools/modsim/notices.h"
#include "tools/modsim/reply_table.h"
#include "tools/modsim/sim_options.h"

#include <QByteArray>

namespace zel::modsim {

class ModuleSession {
 public:
  ModuleSession(const SimOptions& options, ModuleLine& line);

  // A host has opened the port, the `hostSession`-th time (from 1): the
  // answers of that session, then as at Start.
  void Open(int hostSession);
  // The module starts afresh: echo on, nothing half-received.
  void Start();
  // The host is gone: anything pending is dropped.
  void Stop();
  // The module restarts: as at Start, and the picture it held is lost. The
  // caller announces it (the banner).
  void Restart();

  void Receive(QByteArrayView bytes, qint64 nowUs);
  // When OnTime wants to run next; -1 when nothing is pending.
  qint64 NextDeadlineUs() const;
  void OnTime(qint64 nowUs);

 private:
  enum class Mode { Command, Picture };

  void ReceiveCommandByte(char c, qint64 nowUs);
  // Returns how many of `bytes` belonged to the picture (its end line included).
  qsizetype ReceivePicture(QByteArrayView bytes);
  void RunCommand(const QByteArray& line, qint64 nowUs);
  bool Accept(SessionAction action, const QByteArray& line) const;
  void FinishPicture(qint64 size);
  void SavePicture() const;
  // Sends a reply; with --notices a notice may come before it or between
  // its lines, never inside one.
  void Reply(QByteArrayView reply);
  void Notice(const QByteArray& notice);
  // --say-before: a line said before an answer, or before a reply line.
  void Say(const QByteArray& text);
  void SayBeforeAnswer(QByteArrayView command);
  void SayBeforeLine(QByteArrayView framedLine);
  // The module restarts and its banner does not reach the host: echo is on
  // again, the picture is lost.
  void RestartSilently();

  const SimOptions& options_;
  ModuleLine& line_;
  ReplyTable table_;
  const QByteArray uploadEnd_;

  Mode mode_ = Mode::Command;
  bool echo_ = true;
  QByteArray command_;           // the line so far: from its AT prefix once seen
  bool commandStarted_ = false;  // the AT prefix has come
  bool commandTooLong_ = false;
  bool afterCr_ = false;

  QByteArray picture_;       // the upload so far (its tail only, once too big)
  qint64 pictureBytes_ = 0;  // bytes of the upload so far, end line excluded once seen
  bool pictureTooBig_ = false;
  bool hasPicture_ = false;  // a picture has been stored and can be sent

  qint64 mmsDueUs_ = -1;
  Notices notices_;
  qint64 noticeDueUs_ = -1;         // the next notice of the module's own
  bool silentRestartDone_ = false;  // --echo-after-restart has fired in this opening
  bool stopped_ = true;             // no host yet, the host gone, or a hang-up: ignore the rest
  bool restartDone_ = false;        // --restart-after has fired
  bool sayDone_ = false;            // --say-after has fired
};

}  // namespace zel::modsim
