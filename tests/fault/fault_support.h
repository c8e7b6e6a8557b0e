#pragma once
// Helpers for the fault suite: what this process holds (descriptors,
// threads, serial lock files), how much CPU it burns, and the whole tool
// (zel::App) wired to the simulated module with a picture chooser that needs
// no dialog.

#include "app/app.h"
#include "link/gbk.h"
#include "support/expected.h"
#include "serial/serial_port.h"
#include "support/modsim_process.h"
#include "unit/mms/mms_rig.h"  // PictureBytes, ProcessHoldsOpen, Gbk
#include "support/control_states.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include <sys/resource.h>

namespace zel::test {

// --- what the process holds ---

inline int EntriesIn(const char* dir) {
  return static_cast<int>(
      QDir(QString::fromLatin1(dir)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}
inline int OpenDescriptorCount() { return EntriesIn("/proc/self/fd"); }
inline int ThreadCount() { return EntriesIn("/proc/self/task"); }

// QSerialPort's lock files ("LCK..<device>", the device's path below /dev
// with '/' as '_'), wherever the system keeps them.
inline QStringList SerialLockFiles() {
  QStringList found;
  for (const char* dir : {"/var/lock", "/run/lock", "/tmp", "/var/spool/locks", "/var/spool/uucp",
                          "/etc/locks"}) {
    const QDir d(QString::fromLatin1(dir));
    for (const QString& name : d.entryList({QStringLiteral("LCK..*")}, QDir::Files | QDir::System)) {
      found << d.filePath(name);
    }
  }
  return found;
}

// The lock file name QSerialPort uses for `device` ("/dev/pts/3" -> "LCK..pts_3").
inline QString LockNameOf(const QString& device) {
  QString name = device;
  if (name.startsWith(QLatin1String("/dev/"))) name = name.mid(5);
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  return QStringLiteral("LCK..") + name;
}

inline bool LockFileLeftFor(const QString& device) {
  const QString name = LockNameOf(device);
  for (const QString& path : SerialLockFiles()) {
    if (QFileInfo(path).fileName() == name) return true;
  }
  return false;
}

// --- CPU ---

// User plus system time of every thread of this process, in milliseconds.
inline double CpuTimeMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The share of one CPU this process used while its event loop ran for `ms`.
inline double CpuShareOver(int ms) {
  const double before = CpuTimeMs();
  QElapsedTimer clock;
  clock.start();
  QTest::qWait(ms);
  return (CpuTimeMs() - before) / static_cast<double>(std::max<qint64>(clock.elapsed(), 1));
}

// --- files ---

inline bool WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// --- the tool ---

// The whole tool, its COM1 pointed at a simulated module started with `args`.
struct ToolRig {
  ModsimProcess sim;
  FakeChooser chooser;  // the picture dialog's stand-in
  std::unique_ptr<App> app;

  bool Start(const QStringList& args = {}) {
    if (!sim.Start(args)) return false;
    qputenv("ZELMORAN_COM1", sim.Device().toLocal8Bit());
    app = std::make_unique<App>();
    app->SetPictureChooser(&chooser);
    app->Show();
    return true;
  }

  ui::MainWindow& Window() { return app->Window(); }
  const LinkState& State() const { return app->Dialogue().State(); }

  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  void ClickToggle() { Click(Window().ToggleButton()); }
  void ClickAction(ActionButton button) { Click(Window().ActionButtonWidget(button)); }

  std::optional<ui::ControlState> ControlState() const {
    return ui::ReadControlState(app->Window());
  }
  bool InState(ui::ControlState state) const { return ControlState() == state; }
  QByteArray Status() { return Window().StatusCaption(); }

  // Opens the port and waits until the module has switched its echo off.
  bool OpenAndSettle() {
    ClickToggle();
    QElapsedTimer clock;
    clock.start();
    while (Status() != expected::StatusEchoOff() && clock.elapsed() < 5000) QTest::qWait(5);
    return Status() == expected::StatusEchoOff() && InState(ui::ControlState::PortOpen);
  }

  // Chooses `path` and clicks the upload button.
  void Upload(const QString& path) {
    chooser.next = path;
    ClickAction(ActionButton::Upload);
  }
};

// Runs `action` once, from the event loop, the first time `condition` holds
// after one of `sender`'s `signal`s. Whatever handler is under way at that
// moment (a wait included) runs the action nested inside it.
template <typename Sender, typename Signal>
void ArmTripwire(Sender* sender, Signal signal, std::function<bool()> condition,
                 std::function<void()> action) {
  auto fired = std::make_shared<bool>(false);
  QObject::connect(sender, signal, sender, [=] {
    if (*fired || !condition()) return;
    *fired = true;
    QTimer::singleShot(0, sender, action);
  });
}

}  // namespace zel::test
