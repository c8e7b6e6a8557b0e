#include "soak/soak_roads.h"

#include "support/cli_expected.h"

namespace zel::soak {

namespace printed = zel::test::cli;

namespace {

// The step a refused command belongs to, as the runner names it.
QString StepOf(const char* command) {
  static const QList<QPair<const char*, const char*>> kSteps = {{"AT+ESIMS", "sim"},
                                                                {"AT+CSQ", "signal"},
                                                                {"AT^MMSUPSTART", "upload-start"},
                                                                {"AT^MMSSEND", "mms"}};
  for (const auto& [prefix, step] : kSteps) {
    if (qstrcmp(prefix, command) == 0) return QLatin1String(step);
  }
  return {};
}

}  // namespace

// Draws the road's fault, one of `faults`, and the module's switches that play it.
void Draw(Road& road, QRandomGenerator& random, qsizetype pictureSize, const QList<Fault>& faults) {
  road.fault = faults.at(random.bounded(int(faults.size())));
  road.moduleArgs = {"--no-banner"};
  switch (road.fault) {
    case Fault::HangUp: {
      const qint64 at = random.bounded(qint64(pictureSize));
      road.detail = QStringLiteral("at picture byte %1").arg(at);
      road.moduleArgs << "--hangup-after" << QString::number(at);
      break;
    }
    case Fault::Silence: {
      // The MMS send is left out: its outcome is awaited 120 s.
      static const char* const commands[] = {"ATE0", "AT+ESIMS", "AT+COPS", "AT+CSQ",
                                             "AT^MMSUPSTART"};
      const char* command = commands[random.bounded(5)];
      road.detail = QStringLiteral("after %1").arg(QLatin1String(command));
      road.moduleArgs << "--silent-on" << command;
      break;
    }
    case Fault::Noise: {
      // Junk right after the banner that every open brings.
      const int bytes = 1 + int(random.bounded(4000));
      road.detail = QStringLiteral("%1 bytes after the banner").arg(bytes);
      road.moduleArgs = {"--noise", QString::number(bytes), "--banner-delay",
                         QString::number(random.bounded(80))};
      break;
    }
    case Fault::Restart: {
      // The module restarts (banner, echo on, upload lost) at a random picture byte.
      const qint64 at = random.bounded(qint64(pictureSize));
      road.detail = QStringLiteral("at picture byte %1").arg(at);
      road.moduleArgs << "--restart-after" << QString::number(at);
      break;
    }
    case Fault::Error: {
      static const char* const commands[] = {"AT+ESIMS", "AT+CSQ", "AT^MMSUPSTART", "AT^MMSSEND"};
      const char* command = commands[random.bounded(4)];
      road.detail = QStringLiteral("to %1").arg(QLatin1String(command));
      road.moduleArgs << "--error-on" << command;
      road.refusal = StepOf(command) + QStringLiteral(": ERROR");
      break;
    }
    case Fault::StatedError: {
      // A failure the module states with its cause (3GPP TS 27.007's +CME ERROR).
      static const char* const commands[] = {"AT+ESIMS", "AT+CSQ", "AT^MMSUPSTART", "AT^MMSSEND"};
      const char* command = commands[random.bounded(4)];
      const int code = int(random.bounded(1, 800));
      road.detail = QStringLiteral("%1 to %2").arg(code).arg(QLatin1String(command));
      road.moduleArgs << "--cme-error-on"
                      << QStringLiteral("%1:%2").arg(QLatin1String(command)).arg(code);
      road.refusal = StepOf(command) + QStringLiteral(": +CME ERROR: %1").arg(code);
      break;
    }
    case Fault::MmsFail:
      road.moduleArgs << "--mms-result"
                      << "fail";
      break;
    case Fault::NoSim:
      road.moduleArgs << "--no-sim";
      break;
    case Fault::Notices: {
      // Unsolicited codes at moments drawn from the seed: alone, between a
      // command and its answer, inside answers, between MMS SENDING... and
      // its outcome.
      const quint32 seed = random.generate();
      road.detail = QStringLiteral("seed %1").arg(seed);
      road.moduleArgs << "--notices" << QString::number(seed);
      break;
    }
    case Fault::EchoAfterRestart:
      // Echo back on after the first ATE0 of each job; half the modules chat as well.
      road.moduleArgs << "--echo-after-restart";
      if (random.bounded(2)) {
        const quint32 seed = random.generate();
        road.detail = QStringLiteral("with notices, seed %1").arg(seed);
        road.moduleArgs << "--notices" << QString::number(seed);
      }
      break;
  }
}

// Empty when the road ended as its fault says it must; otherwise why not.
QString Judge(const Road& road, const QByteArray& picture) {
  const auto is = [](const Outcome& o, int code, const QString& reason) {
    return o.code == code && o.reason == reason;
  };
  const auto timedOut = [](const Outcome& o) {
    return o.code == 4 && o.reason.startsWith(QLatin1String("no reply within "));
  };
  // Whatever else the module said, its identity is its own or unknown,
  // never a line it said on its own.
  const auto identity = [](const QString& value, const QString& own) {
    return value.isEmpty() || value == own || value == printed::Unknown();
  };
  if (!identity(road.check.serial, printed::ModsimImei()) ||
      !identity(road.check.revision, printed::ModsimRevision())) {
    return QStringLiteral("identity read as serial \"%1\", revision \"%2\"")
        .arg(road.check.serial, road.check.revision);
  }
  const bool checked = is(road.check, 0, printed::SignalNormal());
  const bool delivered = road.sent && is(road.send, 0, printed::MmsSent());
  const bool pictureExact = road.module->Picture() == picture;
  switch (road.fault) {
    case Fault::HangUp:
      if (checked && road.sent && is(road.send, 3, printed::Disconnected())) return {};
      break;
    case Fault::Silence:
      if (road.detail.contains(QLatin1String("AT^MMSUPSTART"))) {
        if (checked && road.sent && timedOut(road.send)) return {};
      } else if (timedOut(road.check) && !road.sent) {
        return {};
      }
      break;
    case Fault::Noise:
      // Junk that lands on the line of an awaited reply spoils that line:
      // the reply is then missed.
      if (checked && delivered && pictureExact) return {};
      if (timedOut(road.check) && !road.sent) return {};
      if (checked && road.sent && timedOut(road.send)) return {};
      break;
    case Fault::Restart:
      // The runner begins the upload again and the module takes it, or the
      // runner names the restart in its failure.
      if (checked && delivered && pictureExact) return {};
      if (checked && road.sent && road.send.code == 3 &&
          road.send.reason.startsWith(QLatin1String("the module restarted during the upload"))) {
        return {};
      }
      break;
    case Fault::Error:
    case Fault::StatedError:
      // Refused: the step ends at once, named, with the module's words.
      if (road.detail.contains(QLatin1String("AT^MMS"))) {
        if (checked && road.sent && is(road.send, 1, road.refusal)) return {};
      } else if (is(road.check, 1, road.refusal) && !road.sent) {
        return {};
      }
      break;
    case Fault::MmsFail:
      if (checked && road.sent && is(road.send, 1, printed::MmsFailed()) && pictureExact) return {};
      break;
    case Fault::NoSim:
      if (is(road.check, 1, printed::SimAbsent()) && !road.sent) return {};
      break;
    case Fault::Notices:
    case Fault::EchoAfterRestart:
      // Set aside as the module says them: the road is a healthy one.
      if (checked && delivered && pictureExact) return {};
      break;
  }
  return QStringLiteral("check ended %1 \"%2\", send %3 \"%4\"%5")
      .arg(road.check.code)
      .arg(road.check.reason)
      .arg(road.sent ? QString::number(road.send.code) : QStringLiteral("not run"))
      .arg(road.send.reason)
      .arg(road.sent && road.send.code == 0 && !pictureExact ? QStringLiteral(", picture differs")
                                                             : QString());
}

}  // namespace zel::soak
