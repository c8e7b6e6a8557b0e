/*
 * Turns the arguments of zelmoran-cli into a CommandLine: the options are read with
 * QCommandLineParser, then checked one by one in a fixed order, and the first problem found is put
 * in `error` and returned at once. Help and version skip every check and return only text. After
 * the options come the command word, that command's own arguments (CheckArguments), the rules of
 * send, and the ports, each mapped by MapPort. Both --log-dir and --junit switch on `keepRecord`,
 * so either one alone keeps each port's conversation.
 */
#include "cli/command_line.h"

#include "cli/record_store_options.h"

#include "link/gbk.h"
#include "link/texts.h"
#include "mms/picture_upload.h"
#include "mms/sendable_text.h"
#include "serial/port_names.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace zel::cli {

namespace {

// The least time the MMS outcome is awaited; a larger --timeout raises it, so `--timeout 300`
// gives 300000 ms.
constexpr int kMmsOutcomeMs = 120'000;

// Appended after Qt's own help text and before the results store's note, so --help shows the
// options, then these commands and exit codes.
const char* const kCommands =
    "Commands:\n"
    "  check                                   echo off, then SIM, registration and signal\n"
    "  upload PICTURE                          upload a picture (< 100000 bytes)\n"
    "  send PICTURE --to R[,R...] [--title T]  upload, then send it as an MMS\n"
    "  rate 9600|115200                        switch the module's own line rate\n"
    "  at COMMAND                              one raw AT command; print its reply\n"
    "\n"
    "Exit codes: 0 every port succeeded, 1 a module answered with a failure,\n"
    "2 bad usage or input (nothing written), 3 a port could not be opened or was\n"
    "lost, 4 an awaited reply did not come in time, 6 the picture changed while\n"
    "it was being sent, 130 interrupted. With several ports or rounds the highest\n"
    "code wins. A JUnit report or a log file that cannot be written whole, or a\n"
    "record kept neither in the results store (--db) nor in its spool, leaves\n"
    "that code as it is, except that a run that succeeded ends with 5. A results\n"
    "store that is away fails nothing: its records wait in the spool.\n"
    "\n"
    "zelmoran-cli report --db URL [--since DATE] [--station ID] [--json] [--html FILE]\n"
    "prints the store's records, modules, first-pass and final yield, each\n"
    "station's ports, the failure Pareto and the signal's distribution.\n"
    "\n"
    "What a module says on its own (RING, +CREG: ..., its echo) is printed as a\n"
    "notice event and changes no result.\n";

// The upper bound of --repeat.
constexpr int kMaxRounds = 1'000'000;

// The window's own message, without the line breaks that frame it in the monitor.
QString WindowWords(const QByteArray& gbkText) { return gbk::Decode(gbkText).trimmed(); }

// Nothing on text that is not a whole number, on zero or on a negative value: "12" gives 12, while
// "0", "-3" and "abc" give nothing.
std::optional<int> PositiveInt(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value <= 0) return std::nullopt;
  return value;
}

// Empty when the picture can be uploaded; otherwise why not.
QString PictureProblem(const QString& path) {
  // Checked in order: existence, a regular file, size, then whether it opens. A picture of exactly
  // kMaxPictureLength bytes passes, because only a larger one fails.
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("no such picture: %1").arg(path);
  if (!info.isFile()) return QStringLiteral("not a file: %1").arg(path);
  if (info.size() > PictureUpload::kMaxPictureLength) {
    return WindowWords(texts::PictureTooLarge()) +
           QStringLiteral(" (%1: %2 bytes)").arg(path).arg(info.size());
  }
  // The upload skips a picture it cannot open without a word; say so here.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly)) {
    return QStringLiteral("cannot open %1 for reading: %2").arg(path, file.errorString());
  }
  return {};
}

// Empty when a report can be written to `path` as far as can be told before
// the run; a full disk can still stop it at the end.
QString ReportFolderProblem(const QString& path) {
  // Only the folder is checked, so the file itself need not exist yet: "out/r.xml" fails with "no
  // folder" when out is missing, and passes when out is a writable folder.
  if (path.isEmpty()) return QStringLiteral("--junit takes a file name");
  const QFileInfo info(path);
  if (info.isDir()) return QStringLiteral("--junit names a folder, not a file: %1").arg(path);
  const QFileInfo folder(info.absolutePath());
  if (!folder.isDir())
    return QStringLiteral("no folder for the JUnit report: %1").arg(folder.filePath());
  if (!folder.isWritable()) {
    return QStringLiteral("cannot write the JUnit report into %1: no permission")
        .arg(folder.filePath());
  }
  return {};
}

// `args` still holds the command word at index 0, so `count` counts only the words after it. On
// success it also fills `job` (picture, switchTo or atCommand) as a side effect.
QString CheckArguments(const QStringList& args, Command command, JobRequest& job) {
  const auto want = [&](int count, const char* usage) -> QString {
    if (args.size() - 1 == count) return {};
    return QStringLiteral("usage: zelmoran-cli [options] %1").arg(QLatin1String(usage));
  };
  switch (command) {
    case Command::Check:
      return want(0, "check");
    case Command::Upload:
    case Command::Send: {
      QString usage =
          want(1, command == Command::Upload ? "upload PICTURE"
                                             : "send PICTURE --to R[,R...] [--title T]");
      if (!usage.isEmpty()) return usage;
      job.picture = args.at(1);
      return PictureProblem(job.picture);
    }
    case Command::Rate: {
      // Only the exact words are taken, so "09600" or "9600.0" gets the error below.
      if (QString usage = want(1, "rate 9600|115200"); !usage.isEmpty()) return usage;
      if (args.at(1) == QLatin1String("9600")) job.switchTo = 9600;
      else if (args.at(1) == QLatin1String("115200")) job.switchTo = 115200;
      else return QStringLiteral("rate takes 9600 or 115200, not %1").arg(args.at(1));
      return {};
    }
    case Command::At: {
      // At least one word is needed after "at"; more words are joined with single spaces, so `at
      // AT +CSQ` sends "AT +CSQ".
      if (args.size() < 2) return QStringLiteral("usage: zelmoran-cli [options] at COMMAND");
      // Words after "at" make one command, as a shell user would expect.
      const QString typed = args.mid(1).join(QLatin1Char(' '));
      for (QChar ch : typed) {
        // Tab, CR and LF are below 0x20 and are refused here, before encoding; this check runs on
        // the joined text.
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) {
          return QStringLiteral("the AT command holds a control character");
        }
      }
      const std::optional<QByteArray> bytes = gbk::EncodeExact(typed);
      // Nothing comes back when a character has no exact GBK form; an empty result covers `at ""`.
      if (!bytes || bytes->isEmpty()) {
        return QStringLiteral("the AT command is empty or holds characters the module cannot take");
      }
      job.atCommand = *bytes;
      return {};
    }
  }
  // Reached only by a Command value that no case above names.
  return {};
}

// One table serves both directions: ParseCommandLine matches the typed word against it, and
// CommandWord looks the word up from the command.
const QList<std::pair<QLatin1String, Command>> kNames = {{QLatin1String("check"), Command::Check},
                                                         {QLatin1String("upload"), Command::Upload},
                                                         {QLatin1String("send"), Command::Send},
                                                         {QLatin1String("rate"), Command::Rate},
                                                         {QLatin1String("at"), Command::At}};

}  // namespace

// Empty for a command the table does not list.
QString CommandWord(Command command) {
  for (const auto& [name, known] : kNames) {
    if (known == command) return name;
  }
  return {};
}

// The pattern matches case-insensitively and takes 1 to 999999 without a leading zero, so "com3"
// maps to port 3. "COM0" and "COM01" do not match and are kept as device paths exactly as given.
PortRequest MapPort(const QString& given) {
  static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,5})$"),
                                      QRegularExpression::CaseInsensitiveOption);
  PortRequest port;
  port.given = given;
  const QRegularExpressionMatch match = com.match(given);
  if (match.hasMatch()) {
    // The pattern is a port name: it always gives a number.
    port.portNumber = PortNumberFromText(given).value_or(1);
    port.namedAsCom = true;
    port.device = PortDevice(port.portNumber);
  } else {
    port.device = given;
  }
  return port;
}

// Every error path returns the partly filled result; a caller should trust its fields only when
// `error` is empty and `informational` is false.
CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine result;
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Tests MMS-capable GSM/GPRS modules on serial ports without a window: one job,\n"
      "run on every given port at once."));
  const QCommandLineOption portOption(
      QStringLiteral("port"),
      QStringLiteral("device path or COMn; repeat for more ports (default COM1)"),
      QStringLiteral("DEV"));
  const QCommandLineOption rateOption(QStringLiteral("rate"),
                                      QStringLiteral("line rate to open with (default 9600)"),
                                      QStringLiteral("N"));
  const QCommandLineOption timeoutOption(
      QStringLiteral("timeout"),
      QStringLiteral("seconds to wait for each awaited reply (default 10; the MMS outcome waits "
                     "120 s, or this when larger)"),
      QStringLiteral("S"));
  const QCommandLineOption jsonOption(QStringLiteral("json"),
                                      QStringLiteral("one JSON object per line"));
  const QCommandLineOption toOption(QStringLiteral("to"),
                                    QStringLiteral("send: recipients, comma-separated"),
                                    QStringLiteral("R[,R...]"));
  const QCommandLineOption titleOption(QStringLiteral("title"), QStringLiteral("send: MMS title"),
                                       QStringLiteral("T"));
  const QCommandLineOption junitOption(QStringLiteral("junit"),
                                       QStringLiteral(
                                           "write a JUnit XML report of the run to FILE"),
                                       QStringLiteral("FILE"));
  const QCommandLineOption identifyOption(
      QStringLiteral("identify"),
      QStringLiteral("after echo-off, ask each module for its serial number (AT+CGSN) and firmware "
                     "revision (AT+CGMR) and carry them in every result"));
  const QCommandLineOption repeatOption(
      QStringLiteral("repeat"),
      QStringLiteral("run the job N times on every port (burn-in), each round with its own result, "
                     "each port ending with a summary"),
      QStringLiteral("N"));
  const QCommandLineOption logDirOption(
      QStringLiteral("log-dir"),
      QStringLiteral("write each port's conversation record of this run into DIR (created if need "
                     "be), one file per port, named by the run's start and the port"),
      QStringLiteral("DIR"));
  const RecordStoreOptions storeOptions;
  // The store's options sit between the general and the send options, which is also the order in
  // which --help lists them.
  parser.addOptions({portOption, rateOption, timeoutOption, jsonOption, junitOption, identifyOption,
                     repeatOption, logDirOption});
  parser.addOptions(storeOptions.All());
  parser.addOptions({toOption, titleOption});
  const QCommandLineOption helpOption = parser.addHelpOption();
  const QCommandLineOption versionOption = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("COMMAND"),
                               QStringLiteral("check, upload, send, rate or at"),
                               QStringLiteral("COMMAND [ARGS]"));

  // Fails on an unknown option or on an option that is missing its value; Qt's own message becomes
  // the error.
  if (!parser.parse(arguments)) {
    result.error = parser.errorText();
    return result;
  }
  // Help and version are handled before any value is checked, so `--help --rate x` still prints
  // help.
  if (parser.isSet(helpOption)) {
    result.informational = true;
    result.text = parser.helpText() + QLatin1Char('\n') + QLatin1String(kCommands) +
                  RecordStoreOptions::HelpNote();
    return result;
  }
  if (parser.isSet(versionOption)) {
    result.informational = true;
    result.text = QStringLiteral("zelmoran-cli %1\n").arg(QStringLiteral(ZEL_VERSION));
    return result;
  }

  result.json = parser.isSet(jsonOption);
  JobRequest& job = result.job;
  if (parser.isSet(logDirOption)) {
    result.logDir = parser.value(logDirOption);
    // Catches `--log-dir=`, which is set but empty.
    if (result.logDir.isEmpty()) {
      result.error = QStringLiteral("--log-dir takes a folder");
      return result;
    }
    job.keepRecord = true;
  }
  if (parser.isSet(rateOption)) {
    const std::optional<int> rate = PositiveInt(parser.value(rateOption));
    if (!rate) {
      result.error = QStringLiteral("--rate takes a positive whole number, not %1")
                         .arg(parser.value(rateOption));
      return result;
    }
    job.lineRate = *rate;
  }
  if (parser.isSet(timeoutOption)) {
    bool ok = false;
    const double seconds = parser.value(timeoutOption).toDouble(&ok);
    // `!(seconds > 0)` also refuses NaN, so the accepted range is above 0 up to a day.
    if (!ok || !(seconds > 0) || seconds > 86400) {
      result.error = QStringLiteral("--timeout takes seconds above 0, not %1")
                         .arg(parser.value(timeoutOption));
      return result;
    }
    // Rounded up to a whole millisecond: 1.5 gives 1500, and 0.0001 gives 1 rather than 0.
    job.timeoutMs = static_cast<int>(std::ceil(seconds * 1000));
  }
  // Set even when --timeout is absent, from whatever job.timeoutMs already holds.
  job.mmsTimeoutMs = std::max(kMmsOutcomeMs, job.timeoutMs);
  job.identify = parser.isSet(identifyOption);
  if (parser.isSet(repeatOption)) {
    const std::optional<int> rounds = PositiveInt(parser.value(repeatOption));
    if (!rounds || *rounds > kMaxRounds) {
      result.error = QStringLiteral("--repeat takes a whole number from 1 to %1, not %2")
                         .arg(kMaxRounds)
                         .arg(parser.value(repeatOption));
      return result;
    }
    job.repeat = *rounds;
  }
  if (parser.isSet(junitOption)) {
    result.junitPath = parser.value(junitOption);
    if (QString problem = ReportFolderProblem(result.junitPath); !problem.isEmpty()) {
      result.error = problem;
      return result;
    }
    // The report carries each port's conversation.
    job.keepRecord = true;
  }

  // The store's own options may fill `result` and report their own problem.
  if (QString problem = storeOptions.Read(parser, result); !problem.isEmpty()) {
    result.error = problem;
    return result;
  }

  const QStringList args = parser.positionalArguments();
  if (args.isEmpty()) {
    result.error = QStringLiteral("no command given (check, upload, send, rate or at)");
    return result;
  }
  bool known = false;
  // The loop does not stop at a match, but the names are distinct, so at most one matches. The
  // comparison is case-sensitive, so "Check" is unknown.
  for (const auto& [name, command] : kNames) {
    if (args.first() == name) {
      job.command = command;
      known = true;
    }
  }
  if (!known) {
    result.error =
        QStringLiteral("unknown command %1 (check, upload, send, rate or at)").arg(args.first());
    return result;
  }
  // Checked before the command's arguments, so `upload p.jpg --to 1` reports this, not a picture
  // problem.
  if (job.command != Command::Send && (parser.isSet(toOption) || parser.isSet(titleOption))) {
    result.error = QStringLiteral("--to and --title belong to send");
    return result;
  }
  if (QString problem = CheckArguments(args, job.command, job); !problem.isEmpty()) {
    result.error = problem;
    return result;
  }
  // --to is required while --title may be absent; an unset option's value is empty, and that empty
  // title still goes through SendableTitle. Recipients are checked before the title, so only the
  // first of the two problems is reported.
  if (job.command == Command::Send) {
    if (!parser.isSet(toOption)) {
      result.error = QStringLiteral("send needs --to R[,R...]");
      return result;
    }
    job.recipients = parser.value(toOption);
    job.title = parser.value(titleOption);
    if (!SendableRecipients(job.recipients)) {
      result.error = WindowWords(texts::InvalidRecipients());
      return result;
    }
    if (!SendableTitle(job.title)) {
      result.error = WindowWords(texts::TitleNotSendable());
      return result;
    }
  }

  // --port may repeat, and its values keep the order in which they were given; this code does not
  // drop duplicates. `--port=` gets the error below, even when other ports are valid.
  QStringList given = parser.values(portOption);
  if (given.isEmpty()) given << QStringLiteral("COM1");
  for (const QString& port : given) {
    if (port.isEmpty()) {
      result.error = QStringLiteral("--port takes a device path or COMn");
      return result;
    }
    result.ports << MapPort(port);
  }
  return result;
}

}  // namespace zel::cli
