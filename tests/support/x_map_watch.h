#pragma once
// Watches an X display for top-level windows being mapped, by the event
// itself: xev listens on the root window's substructure and prints each
// MapNotify as it comes. A start-up timed this way is timed to the moment X
// maps the window, with nothing polling the display meanwhile (a poll every
// few milliseconds spawns a program each time, and that load slows the very
// start it measures).

#include "support/run_command.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <sys/prctl.h>
#include <csignal>

namespace zel::test {

class XMapWatch {
 public:
  ~XMapWatch() {
    if (xev_.state() != QProcess::NotRunning) {
      xev_.kill();
      xev_.waitForFinished(3000);
    }
  }

  // Starts listening on `display`; false when xev did not start. Maps made
  // before xev has selected its events are missed, so start it well before
  // the window it is to see.
  bool Start(const QString& display) {
    display_ = display;
    xev_.setProgram(QStringLiteral("xev"));
    xev_.setArguments({"-display", display, "-root", "-event", "substructure"});
    xev_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    xev_.start(QIODevice::ReadOnly);
    return xev_.waitForStarted(5000);
  }

  // Forgets the maps seen so far.
  void Drain() {
    xev_.readAll();
    pending_.clear();
  }

  // Waits for the next map of a top-level window captioned `caption` and
  // returns when it came, in nanoseconds on `clock`; -1 when none came
  // within `timeoutMs`. Other windows' maps are passed over.
  qint64 NextMapped(const QString& caption, const QElapsedTimer& clock, int timeoutMs) {
    // "MapNotify event, serial 18, synthetic NO, window 0x1e0,\n
    //      event 0x1e0, window 0x1200001, override NO"
    static const QRegularExpression mapped(
        QStringLiteral(R"(MapNotify event[^\n]*\n[^\n]*window (0x[0-9a-f]+), override NO)"));
    const qint64 deadline = clock.elapsed() + timeoutMs;
    for (;;) {
      const QRegularExpressionMatch match = mapped.match(QString::fromLatin1(pending_));
      if (match.hasMatch()) {
        const qint64 at = arrivedNs_;
        pending_.remove(0, match.capturedEnd());
        if (Captioned(match.captured(1), caption)) return at;
        continue;
      }
      const qint64 left = deadline - clock.elapsed();
      if (left <= 0 || !xev_.waitForReadyRead(int(left))) return -1;
      arrivedNs_ = clock.nsecsElapsed();
      pending_ += xev_.readAll();
    }
  }

 private:
  bool Captioned(const QString& window, const QString& caption) const {
    const CommandResult info =
        RunCommand(QStringLiteral("xwininfo"), {"-display", display_, "-id", window},
                   {"LC_ALL=C.UTF-8"});
    return info.Ok() && info.out.contains(QStringLiteral(" \"%1\"\n").arg(caption).toUtf8());
  }

  QProcess xev_;
  QString display_;
  QByteArray pending_;
  qint64 arrivedNs_ = 0;
};

}  // namespace zel::test
