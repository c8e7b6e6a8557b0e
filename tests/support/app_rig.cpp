/*
 * Drives the real App window with clicks while a zelmoran-modsim process plays the module. Start()
 * adds recording switches to the module's arguments, starts it, then ShowWindow() points COM1 at
 * the device and builds the App; StartOn() skips the module. The operator helpers act on the
 * window's widgets, while NextEvent() reads the module's event lines through the cursor taken_,
 * which only moves forward. SetTap() rewires the port's byte handler once, putting a tap in front
 * of the dialogue's channel.
 */
#include "support/app_rig.h"

#include "support/expected.h"
#include "support/picture_files.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace zel::test {

AppRig::~AppRig() {
  // Resetting the App first closes the port before the module process is stopped.
  app_.reset();
  sim_.Stop();
}

bool AppRig::Start(QStringList moduleArgs) {
  if (!dir_.isValid()) return false;
  // Appended after the caller's switches, so the module writes everything it receives and the last
  // picture into the rig's temporary directory, which Recorded() and PictureKept() read back.
  moduleArgs << QStringLiteral("--record") << RecordPath() << QStringLiteral("--picture-out")
             << PictureOutPath();
  if (!sim_.Start(moduleArgs)) return false;
  simStarted_ = true;
  return ShowWindow(sim_.Device());
}

bool AppRig::StartOn(const QString& device) { return ShowWindow(device); }

bool AppRig::ShowWindow(const QString& device) {
  // COM1's device goes through the environment and is set before the App is constructed on the
  // next line.
  qputenv("ZELMORAN_COM1", device.toLocal8Bit());
  app_ = std::make_unique<App>();
  app_->SetPictureChooser(&chooser_);
  app_->Show();
  return QTest::qWaitForWindowExposed(&Window());
}

QString AppRig::WriteTempFile(const QString& name, const QByteArray& content) {
  const QString path = TempPath(name);
  return WriteFile(path, content) ? path : QString();
}

QPushButton* AppRig::Button(ActionButton button) { return Window().ActionButtonWidget(button); }
void AppRig::Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
void AppRig::ClickToggle() { Click(Window().ToggleButton()); }
void AppRig::ClickClear() { Click(Window().ClearButton()); }

bool AppRig::Click(ActionButton button) {
  QPushButton* widget = Button(button);
  if (!widget->isEnabled()) return false;
  Click(widget);
  return true;
}

void AppRig::ChoosePicture(std::optional<QString> path) { chooser_.next = std::move(path); }

void AppRig::Upload(const QString& path) {
  ChoosePicture(path);
  Click(ActionButton::Upload);
}

std::optional<ui::ControlState> AppRig::ControlState() const {
  return ui::ReadControlState(app_->Window());
}
QByteArray AppRig::Monitor() { return Window().MonitorBytes(); }
QByteArray AppRig::Status() { return Window().StatusCaption(); }

bool AppRig::OpenPort(const QString& rate) {
  if (!rate.isEmpty()) {
    QComboBox* rates = Window().RateBox();
    const int index = rates->findText(rate);
    // findText gives -1 when the rate is not offered; the rate, say "250000", is then typed into
    // the box as edit text.
    if (index >= 0) {
      rates->setCurrentIndex(index);
    } else {
      rates->setEditText(rate);
    }
  }
  ClickToggle();
  if (!InState(ui::ControlState::PortOpen)) return false;
  // Without a started module, as after StartOn(), there are no event lines, so the control state
  // alone decides.
  return !simStarted_ || !NextEvent("open").isEmpty();
}

bool AppRig::OpenAndConfirmEchoOff(const QString& rate) {
  // The open shows "设备已连接." at once; the module's OK to ATE0 replaces it.
  return OpenPort(rate) && WaitUntil([this] { return Status() == expected::StatusEchoOff(); });
}

bool AppRig::ClosePort() {
  ClickToggle();
  if (!InState(ui::ControlState::PortClosed)) return false;
  return !simStarted_ || !NextEvent("close").isEmpty();
}

bool AppRig::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  // Sleeps in the event loop between events; the timer only ends the wait
  // at the deadline. Whatever changes `done` comes as an event.
  QDeadlineTimer deadline(timeoutMs);
  QTimer wake;
  // The single-shot timer posts an event at the deadline, so WaitForMoreEvents returns and the
  // expiry check runs even when nothing else happens.
  wake.setSingleShot(true);
  wake.start(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

QByteArray AppRig::NextEvent(QByteArrayView prefix, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (true) {
    const QList<QByteArray>& events = sim_.Events();
    // taken_ persists across calls, so each event line is taken once; lines passed over for not
    // matching the prefix are not seen by later calls either.
    while (taken_ < events.size()) {
      const QByteArray& line = events[taken_++];
      if (line.startsWith(prefix)) return line;
    }
    if (deadline.hasExpired()) return {};
    // qWait runs the event loop, so the window goes on working while the events are polled every 5
    // ms.
    QTest::qWait(5);
  }
}

qint64 AppRig::NextEventNumber(QByteArrayView name, int timeoutMs) {
  // The space after the name keeps "picture" from matching a longer name; for "picture 1000",
  // mid(8) gives "1000".
  const QByteArray line = NextEvent(name.toByteArray() + ' ', timeoutMs);
  bool ok = false;
  const qint64 n = line.mid(name.size() + 1).toLongLong(&ok);
  return ok ? n : -1;
}

void AppRig::Say(QByteArrayView text) {
  QByteArray line = "say ";
  // A backslash is doubled, printable ASCII passes as is, and any other byte is written as \x and
  // two hex digits: a carriage return becomes "\x0d".
  for (char c : text) {
    if (c == '\\') line += "\\\\";
    else if (c >= 0x20 && c < 0x7f) line += c;
    else line += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
  }
  sim_.Command(line);
}

QByteArray AppRig::Recorded() const { return ReadFile(RecordPath()); }
QByteArray AppRig::PictureKept() const { return ReadFile(PictureOutPath()); }

void AppRig::SetTap(std::function<void(uint8_t)> tap) {
  tap_ = std::move(tap);
  // The handler is installed only once; later calls just replace tap_, which the installed lambda
  // reads at every byte.
  if (tapWired_) return;
  tapWired_ = true;
  // The same wiring as the App's own, with the tap in front of the dispatcher.
  app_->Port().SetByteHandler([this](uint8_t byte) {
    if (tap_) tap_(byte);
    app_->Dialogue().Channel().OnModuleByte(byte);
  });
}

}  // namespace zel::test
