/*
 * Turns the command-line arguments into SimOptions and writes the usage text, both from one static
 * table of rules, so a switch in the table is parsed and listed in the help alike. Each rule holds
 * a switch name, the name of its value (or none for a plain switch), a help line and a function
 * that checks the value, stores it in SimOptions and returns false to reject it. ParseSimOptions
 * walks the arguments in order, finds each one's rule, takes its value after '=' or from the next
 * argument, and stops at the first error. SimUsage lists the rules in table order.
 */
#include "tools/modsim/sim_options.h"

#include "tools/modsim/control_commands.h"

#include <functional>

namespace zel::modsim {
namespace {

// Accepts only text that converts to a whole number within [min, max], both ends included; on
// failure *out is left untouched, so the field keeps its default. With min 0, both "abc" and "-5"
// fail.
bool ToInt(const QString& text, qint64 min, qint64 max, qint64* out) {
  bool ok = false;
  const qint64 v = text.toLongLong(&ok);
  if (!ok || v < min || v > max) return false;
  *out = v;
  return true;
}

// apply receives the whole SimOptions, so one rule may set several fields, as --say-after sets
// both its text and its count.
struct OptionRule {
  const char* name;
  const char* valueName;  // nullptr: a plain switch
  const char* help;
  std::function<bool(SimOptions&, const QString&)> apply;
};

// The range check runs on 64 bits before narrowing, and every bound passed here (at most 4000000
// or 1 << 30) fits an int, so the cast cannot wrap.
bool SetInt(int* field, const QString& v, qint64 min, qint64 max) {
  qint64 n = 0;
  if (!ToInt(v, min, max, &n)) return false;
  *field = int(n);
  return true;
}

// An identity is one printable ASCII line.
bool SetIdentity(QByteArray* field, const QString& v) {
  // An empty value is rejected here. Each character must lie in 0x20..0x7e, so tabs, line ends and
  // non-ASCII letters all fail, and toLatin1 then turns each remaining character into one byte of
  // the same value.
  if (v.isEmpty()) return false;
  for (QChar c : v) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
  }
  *field = v.toLatin1();
  return true;
}

// Built once, on first use, as a function-local static; ParseSimOptions keeps a pointer into it,
// which stays valid because the list is never changed afterwards.
const QList<OptionRule>& Rules() {
  static const QList<OptionRule> rules = {
      {"--exit-on-hangup", nullptr,
       "exit when the host closes the port (default: serve the next open)",
       [](SimOptions& o, const QString&) {
         o.exitOnHangup = true;
         return true;
       }},
      {"--no-banner", nullptr, "send no start-up banner when the host opens the port",
       [](SimOptions& o, const QString&) {
         o.banner = false;
         return true;
       }},
      {"--banner-delay", "MS", "wait this long after the host made the line raw (default 100)",
       [](SimOptions& o, const QString& v) { return SetInt(&o.bannerDelayMs, v, 0, 600000); }},
      {"--no-sim", nullptr, "report no SIM card (+ESIMS: 0)",
       [](SimOptions& o, const QString&) {
         o.simPresent = false;
         return true;
       }},
      {"--no-sim-in-session", "K",
       "report no SIM only in the K-th host session (the first open is 1; each open is one)",
       [](SimOptions& o, const QString& v) { return SetInt(&o.noSimInSession, v, 1, 1 << 30); }},
      {"--unregistered", nullptr, "report no network (+COPS: 0, without an operator name)",
       [](SimOptions& o, const QString&) {
         o.registered = false;
         return true;
       }},
      {"--csq", "N", "signal figure in the +CSQ answer (default 23)",
       [](SimOptions& o, const QString& v) { return SetInt(&o.signal, v, 0, 999); }},
      {"--rate", "BPS", "the module's line rate at start (default 9600)",
       [](SimOptions& o, const QString& v) { return SetInt(&o.rate, v, 1, 4000000); }},
      {"--picture-out", "FILE", "write every received picture to FILE",
       [](SimOptions& o, const QString& v) {
         // The path is stored before it is checked, but a rejected value ends the whole parse with
         // an error.
         o.pictureOut = v;
         return !v.isEmpty();
       }},
      {"--record", "FILE", "append every byte received from the host to FILE",
       [](SimOptions& o, const QString& v) {
         o.record = v;
         return !v.isEmpty();
       }},
      {"--mms-result", "ok|fail|none", "outcome of an MMS send (default ok)",
       [](SimOptions& o, const QString& v) {
         // The words must match exactly, so another case such as "OK" is rejected.
         if (v == QLatin1String("ok")) o.mmsOutcome = MmsOutcome::Ok;
         else if (v == QLatin1String("fail")) o.mmsOutcome = MmsOutcome::Fail;
         else if (v == QLatin1String("none")) o.mmsOutcome = MmsOutcome::None;
         else return false;
         return true;
       }},
      {"--mms-delay", "MS", "pause between MMS SENDING... and the outcome (default 200)",
       [](SimOptions& o, const QString& v) { return SetInt(&o.mmsDelayMs, v, 0, 600000); }},
      {"--error-on", "PREFIX", "answer ERROR to commands starting with PREFIX (repeatable)",
       [](SimOptions& o, const QString& v) {
         // Each use of the switch appends one prefix, so the list keeps argument order.
         o.errorOn.append(v.toLocal8Bit());
         return !v.isEmpty();
       }},
      {"--cme-error-on", "PREFIX:CODE",
       "answer +CME ERROR: CODE to commands starting with PREFIX (repeatable)",
       [](SimOptions& o, const QString& v) {
         // The last colon splits, so a prefix may itself hold colons: "AT+X:1:500" gives prefix
         // "AT+X:1" and code "500". A colon at the start or at the end is rejected.
         const qsizetype colon = v.lastIndexOf(QLatin1Char(':'));
         if (colon <= 0 || colon + 1 >= v.size()) return false;
         o.cmeErrorOn.append({v.left(colon).toLocal8Bit(), v.mid(colon + 1).toLocal8Bit()});
         return true;
       }},
      {"--say-before", "KEY:TEXT",
       "send TEXT (escapes as for say) before the answer to each command starting with KEY "
       "(a KEY beginning with AT), or before each reply line starting with KEY (repeatable)",
       [](SimOptions& o, const QString& v) {
         // Here the first colon splits, so colons stay in the text: "OK:a:b" gives key "OK" and
         // text "a:b", which passes through Unescape before it is stored.
         const qsizetype colon = v.indexOf(QLatin1Char(':'));
         if (colon <= 0 || colon + 1 >= v.size()) return false;
         o.sayBefore.append(
             {v.left(colon).toLocal8Bit(), Unescape(v.mid(colon + 1).toLocal8Bit())});
         return true;
       }},
      {"--silent-on", "PREFIX", "ignore commands starting with PREFIX, no reply (repeatable)",
       [](SimOptions& o, const QString& v) {
         o.silentOn.append(v.toLocal8Bit());
         return !v.isEmpty();
       }},
      {"--silent", nullptr, "never answer anything (no banner, echo or reply)",
       [](SimOptions& o, const QString&) {
         o.silent = true;
         return true;
       }},
      {"--noise", "N", "send N junk bytes after each banner",
       [](SimOptions& o, const QString& v) { return SetInt(&o.noise, v, 0, 1 << 20); }},
      {"--hangup-after", "N", "drop the line after N bytes of a picture",
       [](SimOptions& o, const QString& v) {
         // Stored straight into the 64-bit field, with no narrowing step.
         return ToInt(v, 0, qint64(1) << 40, &o.hangupAfter);
       }},
      {"--restart-after", "N",
       "restart once, after N bytes of a picture: banner, echo on, out of upload mode, picture lost",
       [](SimOptions& o, const QString& v) {
         return ToInt(v, 0, qint64(1) << 40, &o.restartAfter);
       }},
      {"--say-after", "N:TEXT", "send TEXT (escapes as for say) once, after N bytes of a picture",
       [](SimOptions& o, const QString& v) {
         // One text and one count are kept, so a later --say-after replaces both. The text is
         // stored before the count is checked, but a bad count ends the parse anyway.
         const qsizetype colon = v.indexOf(QLatin1Char(':'));
         if (colon <= 0 || colon + 1 >= v.size()) return false;
         o.sayText = Unescape(v.mid(colon + 1).toLocal8Bit());
         return ToInt(v.left(colon), 0, qint64(1) << 40, &o.sayAfter);
       }},
      {"--imei", "DIGITS", "the serial number AT+CGSN answers (default 490154203237518)",
       [](SimOptions& o, const QString& v) { return SetIdentity(&o.imei, v); }},
      {"--revision", "TEXT", "the firmware revision AT+CGMR answers (default MODSIM_V1.0)",
       [](SimOptions& o, const QString& v) { return SetIdentity(&o.revision, v); }},
      {"--identity-prefixed", nullptr,
       "answer \"+CGSN: \" and \"+CGMR: \" before them (default: bare lines)",
       [](SimOptions& o, const QString&) {
         o.identityPrefixed = true;
         return true;
       }},
      {"--paced", nullptr, "read no faster than the host's line rate (10 bits a byte)",
       [](SimOptions& o, const QString&) {
         o.paced = true;
         return true;
       }},
      {"--replay", "FILE",
       "play the module of a conversation record (docs/record-format.md) instead",
       [](SimOptions& o, const QString& v) {
         o.replay = v;
         return !v.isEmpty();
       }},
      {"--speed", "X", "replay: the record's pauses divided by X (default 1; 0: no pauses)",
       [](SimOptions& o, const QString& v) {
         bool ok = false;
         const double x = v.toDouble(&ok);
         // !(x >= 0) also rejects NaN, which fails every comparison; infinity is caught by x >
         // 1e6.
         if (!ok || !(x >= 0) || x > 1e6) return false;
         o.replaySpeed = x;
         return true;
       }},
      {"--on-divergence", "stop|error",
       "replay: when the host leaves the record, answer nothing more (default) or ERROR to every command",
       [](SimOptions& o, const QString& v) {
         if (v == QLatin1String("stop")) o.onDivergence = DivergenceAction::Stop;
         else if (v == QLatin1String("error")) o.onDivergence = DivergenceAction::Error;
         else return false;
         return true;
       }},
      {"--notices", "SEED",
       "send unsolicited result codes (+CREG, +CIEV, RING, +CMTI, +EIND, +CGEV ...), other makes' "
       "indications (+QIND, +ECSQ, Call Ready, +CPIN: READY) and made-up +XYZ: n lines at moments "
       "drawn from SEED: on their own, between a command and its answer, between the lines of an "
       "answer; never inside a picture upload or a reply",
       [](SimOptions& o, const QString& v) { return ToInt(v, 0, 0xFFFFFFFFLL, &o.noticesSeed); }},
      {"--echo-after-restart", nullptr,
       "after answering the first ATE0 of each opening, restart without a banner: echo is on again",
       [](SimOptions& o, const QString&) {
         o.echoAfterRestart = true;
         return true;
       }},
  };
  return rules;
}

}  // namespace

ParsedOptions ParseSimOptions(const QStringList& arguments) {
  ParsedOptions result;
  QString replayOnly;  // a switch of the replay, given
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString name = arguments[i];
    QString value;
    bool inlineValue = false;
    // Help ends the parse at once, so later arguments, even unknown ones, are never looked at; an
    // error in an earlier argument would already have returned.
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
      result.help = true;
      return result;
    }
    // Only a "--" argument with '=' past its first character splits: "--csq=12" becomes name
    // "--csq" and value "12", and "--csq=" gives an empty value that goes to the rule like any
    // other.
    if (const qsizetype eq = name.indexOf(QLatin1Char('='));
        name.startsWith(QLatin1String("--")) && eq > 0) {
      value = name.mid(eq + 1);
      name = name.left(eq);
      inlineValue = true;
    }
    const OptionRule* rule = nullptr;
    // The scan does not stop at a match; the last rule with that name wins.
    for (const OptionRule& s : Rules()) {
      if (name == QLatin1String(s.name)) rule = &s;
    }
    if (!rule) {
      // The error quotes the argument as given, any inline value included.
      result.error = QStringLiteral("unknown option %1").arg(arguments[i]);
      return result;
    }
    // A switch that needs a value and has none inline takes the next argument whatever it is:
    // "--csq --paced" hands "--paced" to the csq rule, which rejects it.
    if (rule->valueName && !inlineValue) {
      if (i + 1 >= arguments.size()) {
        result.error = QStringLiteral("%1 needs %2").arg(name, QLatin1String(rule->valueName));
        return result;
      }
      value = arguments[++i];
    } else if (!rule->valueName && inlineValue) {
      result.error = QStringLiteral("%1 takes no value").arg(name);
      return result;
    }
    if (!rule->apply(result.options, value)) {
      result.error = QStringLiteral("bad value for %1: %2").arg(name, value);
      return result;
    }
    // Only the last replay-only switch is remembered; the check waits until every argument is
    // seen, so --replay may come before or after it.
    if (name == QLatin1String("--speed") || name == QLatin1String("--on-divergence"))
      replayOnly = name;
  }
  // Only the error is set here; the options parsed so far stay in result alongside it.
  if (!replayOnly.isEmpty() && result.options.replay.isEmpty()) {
    result.error = QStringLiteral("%1 belongs to --replay").arg(replayOnly);
  }
  return result;
}

QString SimUsage() {
  QString text = QStringLiteral(
      "usage: zelmoran-modsim [options]\n"
      "Plays an MMS module on a pseudo-terminal. The first line of output is the\n"
      "device path; every later line is one event, printed once what the module\n"
      "sent for it has been written: open, close, banner, noise N, cmd LINE,\n"
      "rate N, upload-start, picture N, picture-error N, mms ARGS,\n"
      "mms-outcome ok|fail|none, ignored N (bytes at the wrong rate), garbled N,\n"
      "say N, hangup, device PATH (the new device after a hang-up), restart,\n"
      "restart-silent, notice LINE, starting N (bytes that came before the banner\n"
      "of an opening, which a module still starting takes no notice of).\n"
      "Standard input takes one command a line: banner, say TEXT (\\r \\n \\t \\\\ \\xHH),\n"
      "noise N, hangup, restart, quit. Its end is ignored.\n"
      "A command line begins at its AT prefix; bytes before it on the line are\n"
      "line noise, neither echoed nor answered.\n"
      "With --replay FILE it plays the module of a conversation record instead: after\n"
      "each command the host sends (and each open, and each picture) the bytes the\n"
      "record's module sent, paced as recorded. Its events: open, close, cmd LINE,\n"
      "picture N, picture-tail N (recorded M), replay-done (the record is played\n"
      "out), divergence WHERE: WHAT (also on standard error).\n\n");
  // Each line pads the name and value name on the right to 26 columns (the negative field width of
  // arg), then the help; a longer left side pushes the help further right.
  for (const auto& s : Rules()) {
    QString left = QLatin1String(s.name);
    if (s.valueName) left += QLatin1Char(' ') + QLatin1String(s.valueName);
    text += QStringLiteral("  %1 %2\n").arg(left, -26).arg(QLatin1String(s.help));
  }
  return text;
}

}  // namespace zel::modsim
