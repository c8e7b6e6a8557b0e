// zelmoran-road: the road of one MMS through the real window, on COM1:
// open, connection test, picture upload, MMS send, each awaited as the
// operator would await it; then the monitor's bytes and a picture of the
// window are written for the caller to check, and last the monitor's bytes
// once the help button has put its text there.
//
//   zelmoran-road PICTURE RECIPIENTS TITLE MONITOR-OUT SHOT-OUT HELP-OUT
//
// Exit code 0 when every step reached its outcome, 1 when one did not (it
// says which on stderr; the monitor and the picture are written all the
// same), 2 for bad usage.

#include "app/app.h"
#include "link/texts.h"
#include "mms/picture_chooser.h"
#include "ui/main_window.h"
#include "ui/recipients_box.h"
#include "ui/title_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// The picture the operator would pick in the dialog.
class GivenPicture : public zel::PictureChooser {
 public:
  explicit GivenPicture(QString path) : path_(std::move(path)) {}
  std::optional<QString> Choose() override { return path_; }

 private:
  QString path_;
};

// Runs the event loop until `done` holds or the time is up.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 7) {
    std::fprintf(stderr,
                 "usage: zelmoran-road PICTURE RECIPIENTS TITLE MONITOR-OUT SHOT-OUT HELP-OUT\n");
    return 2;
  }
  GivenPicture picture(args[1]);

  zel::App app;
  zel::ui::MainWindow& window = app.Window();
  app.SetPictureChooser(&picture);
  app.Show();

  auto status = [&window](const QByteArray& expected) {
    return [&window, expected] { return window.StatusCaption() == expected; };
  };
  auto monitorHas = [&window](const QByteArray& text) {
    return [&window, text] { return window.MonitorBytes().contains(text); };
  };
  // A message box (an open that failed, say) would wait for a click that
  // never comes: it is closed, and what it said is told on stderr.
  QString boxText;
  QTimer boxWatch;
  QObject::connect(&boxWatch, &QTimer::timeout, [&boxText] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    if (const auto* message = qobject_cast<QMessageBox*>(box)) {
      boxText += message->text() + QLatin1Char(' ') + message->informativeText();
    }
    box->close();
  });
  boxWatch.start(100);

  const char* failed = nullptr;
  window.ToggleButton()->click();
  if (!WaitUntil(status(zel::texts::StatusEchoOff()), 10000)) failed = "the echo-off";
  if (!failed) {
    window.ActionButtonWidget(zel::ActionButton::Test)->click();
    if (!WaitUntil(monitorHas(zel::texts::VerdictSignalNormal()), 10000)) {
      failed = "the connection test";
    }
  }
  if (!failed) {
    window.ActionButtonWidget(zel::ActionButton::Upload)->click();
    if (!WaitUntil(status(zel::texts::StatusPictureUploaded()), 60000)) failed = "the upload";
  }
  if (!failed) {
    window.Recipients()->setPlainText(args[2]);
    window.Title()->setText(args[3]);
    window.ActionButtonWidget(zel::ActionButton::Send)->click();
    if (!WaitUntil(status(zel::texts::StatusMmsSent()), 10000)) failed = "the MMS send";
  }

  bool written = WriteFile(args[4], window.MonitorBytes()) && window.grab().save(args[5]);
  window.HelpButton()->click();
  written = WriteFile(args[6], window.MonitorBytes()) && written;
  window.close();  // releases the port, as the operator's close does
  app.Finish();
  if (failed) std::fprintf(stderr, "zelmoran-road: %s did not reach its outcome\n", failed);
  if (!boxText.isEmpty()) {
    std::fprintf(stderr, "zelmoran-road: the window showed a message: %s\n",
                 boxText.toUtf8().constData());
  }
  if (!written) std::fprintf(stderr, "zelmoran-road: cannot write the monitor or the picture\n");
  return failed || !written ? 1 : 0;
}
