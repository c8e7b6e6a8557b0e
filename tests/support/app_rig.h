#pragma once
// The one rig for the whole tool in this process: the real window (zel::App,
// offscreen) with COM1 pointed at a pseudo-terminal, driven by clicks as an
// operator would. Start() plays the module with zelmoran-modsim, which
// records every byte it receives and keeps the last picture in files of the
// rig; StartOn() points COM1 at a pseudo-terminal the caller plays itself.
// Used by the end-to-end tests, the fault suite and the benchmarks.

#include "app/app.h"
#include "serial/serial_port.h"
#include "support/control_states.h"
#include "support/fake_chooser.h"
#include "support/modsim_process.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QPushButton;

namespace zel::test {

class AppRig {
 public:
  AppRig() = default;
  AppRig(const AppRig&) = delete;
  AppRig& operator=(const AppRig&) = delete;
  // The window (and the port with it) goes before the module it talks to.
  ~AppRig();

  // Starts the module with `moduleArgs`, points COM1 at it, shows the window.
  bool Start(QStringList moduleArgs = {});
  // Points COM1 at `device` and shows the window; no module is started.
  bool StartOn(const QString& device);

  App& app() { return *app_; }
  ui::MainWindow& Window() { return app_->Window(); }
  ModsimProcess& Sim() { return sim_; }
  QString TempPath(const QString& name) const { return dir_.filePath(name); }
  // Writes `content` to the rig's file `name`; its path, empty on failure.
  QString WriteTempFile(const QString& name, const QByteArray& content);

  // --- the operator's side ---
  QPushButton* Button(ActionButton button);
  void Click(QAbstractButton* button);
  void ClickToggle();
  void ClickClear();
  // False (and nothing clicked) when the button is disabled.
  bool Click(ActionButton button);
  // What the picture dialog answers from now on (nothing: cancel).
  void ChoosePicture(std::optional<QString> path);
  QString ChosenPicture() const { return chooser_.next.value_or(QString()); }
  int PictureChoices() const { return chooser_.calls; }
  // Chooses `path` and clicks the upload button.
  void Upload(const QString& path);

  std::optional<ui::ControlState> ControlState() const;
  bool InState(ui::ControlState state) const { return ControlState() == state; }
  QByteArray Monitor();
  QByteArray Status();

  // Chooses `rate` in the rate box (as typed when it is not offered) unless
  // empty, clicks "打开" and, with a module started, waits until the module
  // has seen the host open the line.
  bool OpenPort(const QString& rate = {});
  // Opens the port and waits for the module's answer to the echo-off command.
  bool OpenAndConfirmEchoOff(const QString& rate = {});
  // Clicks "关闭" and, with a module started, waits until it has noticed;
  // what it received is then all in Recorded().
  bool ClosePort();

  // Waits in the event loop (no polling) until `done` holds; false on timeout.
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

  // --- the module's side (Start() only) ---
  // The next event line of the module, after those already taken, that
  // starts with `prefix`; empty when none comes in time. The event loop runs
  // meanwhile, so the window goes on handling the line.
  QByteArray NextEvent(QByteArrayView prefix, int timeoutMs = 5000);
  // The figure after the event's name ("picture 1000" gives 1000); -1 when
  // the event did not come.
  qint64 NextEventNumber(QByteArrayView name, int timeoutMs = 5000);
  // Makes the module send `text` to the host, as it is.
  void Say(QByteArrayView text);
  QByteArray Recorded() const;
  QByteArray PictureKept() const;
  QString RecordPath() const { return dir_.filePath(QStringLiteral("received.bin")); }
  QString PictureOutPath() const { return dir_.filePath(QStringLiteral("picture.bin")); }

  // Called with every received byte just before the dispatcher sees it, so
  // a benchmark can timestamp replies where the tool meets them. Until the
  // first call the App's own wiring is left untouched.
  void SetTap(std::function<void(uint8_t)> tap);

 private:
  bool ShowWindow(const QString& device);

  QTemporaryDir dir_;
  ModsimProcess sim_;
  bool simStarted_ = false;
  FakeChooser chooser_;  // outlives the App that holds it
  std::function<void(uint8_t)> tap_;
  bool tapWired_ = false;
  std::unique_ptr<App> app_;
  qsizetype taken_ = 0;
};

}  // namespace zel::test
