/*
 * Keeps one log file per port for a run. The constructor copies each port's given name and device.
 * Open() makes the folder, then each file with its header and port line, and Take() appends each
 * event's record line to its port's file as it arrives. Write() pushes every byte through an
 * unbuffered file. On the first error, Fail() drops that file, reports it on the error stream and
 * clears allWritten_, so later lines for that port are skipped without a word. EndInterrupted()
 * gives each record still without a result an interrupted entry.
 */
#include "cli/port_logs.h"

#include "link/conversation_record.h"

#include <QDir>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

namespace zel::cli {

namespace {

// Two ports given alike (or made alike by the safe name) get "-2", "-3" ...
constexpr int kMaxSameName = 100;

}  // namespace

// logs_ follows the order of `ports`, so the index each PortEvent carries in Take() picks its
// port's log.
PortLogs::PortLogs(QString folder, QDateTime started, const QList<PortRequest>& ports, FILE* err)
    : folder_(std::move(folder)), started_(std::move(started)), err_(err) {
  logs_.resize(static_cast<size_t>(ports.size()));
  for (qsizetype i = 0; i < ports.size(); ++i) {
    logs_[static_cast<size_t>(i)].given = ports.at(i).given;
    logs_[static_cast<size_t>(i)].device = ports.at(i).device;
  }
}

QString PortLogs::FileName(const QDateTime& started, const QString& port) {
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
  QString name = port;
  // Only one leading slash goes. "/dev/ttyUSB0" becomes "dev/ttyUSB0", and the replace below turns
  // the remaining slash into '_', giving "dev_ttyUSB0".
  if (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
  name.replace(unsafe, QStringLiteral("_"));
  return started.toString(QStringLiteral("yyyyMMdd-HHmmss.zzz")) + QLatin1Char('_') + name +
         QStringLiteral(".log");
}

QString PortLogs::PathOf(int index) const { return logs_.at(static_cast<size_t>(index)).path; }

void PortLogs::Open() {
  // When the folder cannot be made, no file is opened, so every log keeps a null file and each
  // Write() returns at once.
  if (!MakeFolder()) return;
  for (Log& log : logs_) OpenLog(log);
}

bool PortLogs::MakeFolder() {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder_.toStdString()), error);
  if (!error) return true;
  allWritten_ = false;
  std::fprintf(err_,
               "zelmoran-cli: cannot create the log folder %s: %s; no port's record is kept\n",
               qPrintable(folder_), error.message().c_str());
  std::fflush(err_);
  return false;
}

void PortLogs::OpenLog(Log& log) {
  const QDir folder(folder_);
  const QString name = FileName(started_, log.given);
  QString path = folder.filePath(name);
  // A taken name gets "-2" up to "-100" before ".log" (chopped(4) removes ".log"). If every one of
  // those exists too, the "-100" path is kept, the NewOnly open fails, and Fail() reports it.
  for (int n = 2; QFile::exists(path) && n <= kMaxSameName; ++n) {
    path = folder.filePath(name.chopped(4) + QStringLiteral("-%1.log").arg(n));
  }
  log.path = path;
  auto file = std::make_unique<QFile>(path);
  // Unbuffered: each line goes to the system as it is written, and a full
  // disk shows at the line that did not fit.
  if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
    Fail(log, QStringLiteral("create"), file->errorString());
    return;
  }
  log.file = std::move(file);
  Write(log, record::HeaderText(started_).chopped(1));
  Write(log, record::FactLine("port", (log.given + QLatin1Char(' ') + log.device).toUtf8()));
}

void PortLogs::Take(const PortEvent& event) {
  // An event whose port index is outside the list is ignored.
  if (event.port < 0 || static_cast<size_t>(event.port) >= logs_.size()) return;
  Log& log = logs_[static_cast<size_t>(event.port)];
  if (!event.recordLine.isEmpty()) Write(log, event.recordLine);
  // A final event marks the log, so EndInterrupted() adds no second result to it.
  if (event.final) log.finished = true;
}

void PortLogs::EndInterrupted(int exitCode) {
  const QByteArray payload = "result " + QByteArray::number(exitCode) + " interrupted";
  for (Log& log : logs_) {
    if (log.finished) continue;
    log.finished = true;
    Write(log, record::EntryLine(QTime::currentTime(), record::Tag::Event, payload));
  }
}

void PortLogs::Write(Log& log, const QByteArray& line) {
  if (!log.file) return;
  const QByteArray bytes = line + '\n';
  qint64 done = 0;
  while (done < bytes.size()) {
    // A write cut short by a full disk or a size limit says why only when
    // the rest is tried.
    const qint64 n = log.file->write(bytes.constData() + done, bytes.size() - done);
    // If a write takes no bytes, that log ends: Fail() drops the file, so every later line for
    // this port is lost.
    if (n <= 0) {
      Fail(log, QStringLiteral("write"), log.file->errorString());
      return;
    }
    done += n;
  }
}

void PortLogs::Fail(Log& log, const QString& what, const QString& reason) {
  allWritten_ = false;
  log.file.reset();
  const QString lost = what == QLatin1String("create")
                           ? QStringLiteral("no record of %1 is kept").arg(log.given)
                           : QStringLiteral("the rest of the record of %1 is lost").arg(log.given);
  const QString message = QStringLiteral("zelmoran-cli: cannot %1 the log %2: %3; %4\n")
                              .arg(what, log.path, reason, lost);
  std::fputs(message.toUtf8().constData(), err_);
  std::fflush(err_);
}

}  // namespace zel::cli
