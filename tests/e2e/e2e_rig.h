#pragma once
// The whole tool against the simulated module: zelmoran-modsim on a real
// pseudo-terminal, ZELMORAN_COM1 pointed at it, and the real window (zel::App)
// driven by clicks. Also what the tests compare against: the module's event
// lines, every byte the module received (--record) and the picture it kept
// (--picture-out).

#include "app/app.h"
#include "link/module_dialogue.h"
#include "support/expected.h"
#include "mms/picture_chooser.h"
#include "serial/serial_port.h"
#include "support/modsim_process.h"
#include "support/control_states.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include <sys/resource.h>

namespace zel::test {

// The picture dialog as if the operator had confirmed `path` in it.
class FixedChooser : public PictureChooser {
 public:
  QString path;
  std::optional<QString> Choose() override { return path; }
};

// What the monitor shows for a command the PC sent, and for a reply.
inline QByteArray Sent(QByteArrayView command) { return expected::PcLabel() + command.toByteArray(); }
inline QByteArray Replied(QByteArrayView reply) { return expected::GprsLabel() + reply.toByteArray(); }

class E2eRig {
 public:
  E2eRig() = default;
  E2eRig(const E2eRig&) = delete;
  E2eRig& operator=(const E2eRig&) = delete;
  ~E2eRig() {
    // The window (and the port with it) goes before the module it talks to.
    app_.reset();
    sim_.Stop();
  }

  // Starts the module with `moduleArgs` (it records every byte it receives
  // and keeps the last picture in files of the rig), points COM1 at it and
  // shows the window.
  bool Start(QStringList moduleArgs = {}) {
    if (!dir_.isValid()) return false;
    moduleArgs << QStringLiteral("--record") << RecordPath() << QStringLiteral("--picture-out")
               << PictureOutPath();
    if (!sim_.Start(moduleArgs)) return false;
    qputenv("ZELMORAN_COM1", sim_.Device().toLocal8Bit());
    app_ = std::make_unique<App>();
    app_->SetPictureChooser(&chooser_);
    app_->Show();
    return QTest::qWaitForWindowExposed(&Window());
  }

  App& app() { return *app_; }
  ui::MainWindow& Window() { return app_->Window(); }
  ModsimProcess& Sim() { return sim_; }
  FixedChooser& Chooser() { return chooser_; }
  QString TempPath(const QString& name) const { return dir_.filePath(name); }

  QPushButton* Button(ActionButton button) { return Window().ActionButtonWidget(button); }
  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  void ClickToggle() { Click(Window().ToggleButton()); }
  void ClickClear() { Click(Window().ClearButton()); }
  void Click(ActionButton button) { Click(Button(button)); }

  std::optional<ui::ControlState> State() { return ui::ReadControlState(Window()); }
  QByteArray Monitor() { return Window().MonitorBytes(); }
  QByteArray Status() { return Window().StatusCaption(); }

  // The next event line of the module, after those already taken, that
  // starts with `prefix`; empty when none comes in time. The test's event
  // loop runs meanwhile, so the window goes on handling the line.
  QByteArray NextEvent(QByteArrayView prefix, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
      const QList<QByteArray>& events = sim_.Events();
      while (taken_ < events.size()) {
        const QByteArray& line = events[taken_++];
        if (line.startsWith(prefix)) return line;
      }
      if (deadline.hasExpired()) return {};
      QTest::qWait(5);
    }
  }
  // The figure after the event's name ("picture 1000" gives 1000); -1 when
  // the event did not come.
  qint64 NextEventNumber(QByteArrayView name, int timeoutMs = 5000) {
    const QByteArray line = NextEvent(name.toByteArray() + ' ', timeoutMs);
    bool ok = false;
    const qint64 n = line.mid(name.size() + 1).toLongLong(&ok);
    return ok ? n : -1;
  }

  // Makes the module send `text` to the host, as it is.
  void Say(QByteArrayView text) {
    QByteArray line = "say ";
    for (char c : text) {
      if (c == '\\') line += "\\\\";
      else if (c >= 0x20 && c < 0x7f) line += c;
      else line += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    sim_.Command(line);
  }

  // Clicks "打开" and waits until the module has seen the host open the line.
  bool OpenPort() {
    ClickToggle();
    return State() == ui::ControlState::PortOpen && !NextEvent("open").isEmpty();
  }
  // Opens the port and waits for the module's answer to the echo-off command.
  bool OpenAndConfirmEchoOff() {
    return OpenPort() && QTest::qWaitFor([&] { return Status() == expected::StatusEchoOff(); }, 5000);
  }
  // Clicks "关闭" and waits until the module has noticed; what it received
  // from this session is then all in Recorded().
  bool ClosePort() {
    ClickToggle();
    return State() == ui::ControlState::PortClosed && !NextEvent("close").isEmpty();
  }

  QByteArray Recorded() const { return ReadAll(RecordPath()); }
  QByteArray PictureKept() const { return ReadAll(PictureOutPath()); }

 private:
  QString RecordPath() const { return dir_.filePath(QStringLiteral("received.bin")); }
  QString PictureOutPath() const { return dir_.filePath(QStringLiteral("picture.bin")); }
  static QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  ModsimProcess sim_;
  FixedChooser chooser_;
  std::unique_ptr<App> app_;
  qsizetype taken_ = 0;
};

// Runs the event loop for `ms`, as the application's own exec() would.
inline void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The share of one CPU that this process (all its threads) used while its
// event loop ran for `ms`: a spinning reader or a busy timer shows here,
// an idle window blocks in its poll and scores close to 0. The repaint that
// follows the last change of the window is done first and not counted.
inline double CpuShareWhileIdle(int ms) {
  RunEventLoop(200);
  auto cpuSeconds = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  QElapsedTimer wall;
  wall.start();
  const double before = cpuSeconds();
  RunEventLoop(ms);
  return (cpuSeconds() - before) / (double(wall.elapsed()) / 1000.0);
}

}  // namespace zel::test
