// Off the happy path, through the real window and the simulated module: a
// module that restarts in the middle of a picture, a connection-test step
// that falls due while a picture streams, a late OK after a refused picture,
// and a port named by typing it into the port box.

#include "support/app_rig.h"
#include "support/cpu_time.h"
#include "support/expected.h"
#include "support/gui_support.h"
#include "support/module_answer.h"
#include "support/monitor_text.h"

#include "ui/recipients_box.h"
#include "ui/upload_progress_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

using zel::ActionButton;
using zel::test::Answer;
using zel::test::AppRig;
using zel::test::Bytes;
using zel::test::Replied;
using zel::test::Sent;
using zel::ui::ControlState;
namespace ex = zel::expected;

namespace {

// Picture bytes in no order, without an "A" or an "a": the part of a picture
// that reaches a restarted module is line noise to it and cannot begin a
// command (nor end the picture early, as the end line would).
QByteArray Filler(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator random(20261212);
  for (char& c : bytes) {
    c = char(random.bounded(256));
    if (c == 'A' || c == 'a') ++c;
  }
  return bytes;
}

// Picture bytes in which "AT" stands every 50 bytes and no "\r" at all: the
// part that reaches a restarted module opens a command line there that
// nothing in the picture ends.
QByteArray OpenLineFiller(qsizetype size) {
  QByteArray bytes = Filler(size);
  for (char& c : bytes) {
    if (c == '\r') ++c;
  }
  for (qsizetype at = 0; at + 2 <= size; at += 50) bytes.replace(at, 2, "AT");
  return bytes;
}

// A text as the module's "say" switches take it: \r and \n escaped.
QString Escaped(QByteArrayView text) {
  QString out;
  for (char c : text) {
    if (c == '\r') out += QStringLiteral("\\r");
    else if (c == '\n') out += QStringLiteral("\\n");
    else out += QLatin1Char(c);
  }
  return out;
}

// An information line as the module frames it, followed by its OK.

}  // namespace

class E2eOffPathTest : public QObject {
  Q_OBJECT

 private slots:
  void moduleRestartCutsTheUploadShort_data();
  void moduleRestartCutsTheUploadShort();
  void stepFallingDueDuringAStreamGoesOutAfterIt();
  void lateOkAfterARefusedPictureStreamsNothing();
  void typedPortNameOpensThatPort_data();
  void typedPortNameOpensThatPort();
  void cleanup();
};

void E2eOffPathTest::cleanup() {
  for (const char* n : {"3", "16"}) qunsetenv(QByteArray("ZELMORAN_COM") + n);
}

void E2eOffPathTest::moduleRestartCutsTheUploadShort_data() {
  QTest::addColumn<bool>("openLine");
  QTest::newRow("picture that cannot begin a command") << false;
  // Without the line end before it, the echo-off would only add to the
  // command line the picture began, and never be confirmed.
  QTest::newRow("picture that leaves a command line open") << true;
}

void E2eOffPathTest::moduleRestartCutsTheUploadShort() {
  QFETCH(bool, openLine);
  // The module restarts once, after the first 1000 bytes of a picture: its
  // banner again, echo on, out of upload mode, the picture lost.
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner", "--restart-after", "1000"}));
  const QByteArray picture = openLine ? OpenLineFiller(99999) : Filler(99999);
  rig.ChoosePicture(rig.WriteTempFile(QStringLiteral("picture.jpg"), picture));
  QVERIFY(!rig.ChosenPicture().isEmpty());
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.ClickClear();

  rig.Click(ActionButton::Upload);
  QVERIFY(!rig.NextEvent("upload-start").isEmpty());
  QVERIFY(!rig.NextEvent("restart", 20000).isEmpty());
  // The tool's echo-off, on a line of its own, which the restarted module
  // still echoes.
  QVERIFY(!rig.NextEvent("cmd ATE0", 20000).isEmpty());
  const QByteArray echoOff = Bytes(ex::kLineEnd) + Bytes(ex::kEchoOff);
  const QByteArray cut = ex::PictureLengthLine(99999) + Sent(ex::kUploadStart) + Replied(ex::kOk) +
                         Replied("\r\n" + Bytes(ex::kBanner)) + Sent(echoOff);
  const QByteArray confirmed = ex::GprsLabelBreak() + Bytes(ex::kEchoOffConfirmed);
  QVERIFY(rig.WaitUntil([&] { return rig.Monitor().endsWith(confirmed); }, 10000));
  const QByteArray monitor = rig.Monitor();
  QVERIFY(monitor.startsWith(cut));
  // How much of the picture reached the restarted module after it started
  // depends on when the tool saw the banner; with an open line the module
  // echoes and refuses it before it confirms: two notices, the ERROR no
  // answer to the echo-off.
  if (openLine) {
    qInfo("the picture's open line %s refused",
          monitor.contains(Bytes(ex::kError)) ? "was" : "was not");
  } else {
    QCOMPARE(monitor, cut + confirmed);
  }
  QCOMPARE(rig.Status(), ex::StatusUploadCutByRestart());
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
  QCOMPARE(rig.Window().Progress()->Position(), 0);

  // The module holds no picture, and the tool knows it.
  QTest::keyClicks(rig.Window().Recipients(), QStringLiteral("13800000000"));
  rig.Click(ActionButton::Send);
  QCOMPARE(rig.Monitor(), monitor + ex::PictureNotUploaded());

  // The line works as before: the next upload goes through whole.
  rig.ClickClear();
  rig.Click(ActionButton::Upload);
  QCOMPARE(rig.NextEventNumber("picture", 20000), qint64(picture.size()));
  QTRY_COMPARE(rig.Status(), ex::StatusPictureUploaded());
  QCOMPARE(rig.PictureKept(), picture);

  // What the module heard: the picture up to where the tool saw the banner,
  // then the echo-off at once, and never the end command of the cut upload.
  QVERIFY(rig.ClosePort());
  const QByteArray start = Bytes(ex::kUploadStart), end = Bytes(ex::kUploadEnd);
  const QByteArray first = Bytes(ex::kEchoOff) + start;
  const QByteArray second = start + picture + end;
  const QByteArray recorded = rig.Recorded();
  QVERIFY(recorded.startsWith(first));
  QVERIFY(recorded.endsWith(echoOff + second));
  const qsizetype sent = recorded.size() - first.size() - (echoOff + second).size();
  qInfo("picture bytes written before the restart was seen: %lld", static_cast<long long>(sent));
  QVERIFY2(sent >= 1000 && sent < picture.size(), qPrintable(QString::number(sent)));
  QCOMPARE(recorded.mid(first.size(), sent), picture.left(sent));
}

void E2eOffPathTest::stepFallingDueDuringAStreamGoesOutAfterIt() {
  // The module keeps the SIM answer back and gives it once 1000 bytes of a
  // picture are in: the SIM step runs in the middle of the stream.
  const QByteArray simAnswer = Answer("+ESIMS: 1");
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner", "--silent-on", "AT+ESIMS?", "--say-after",
                     QStringLiteral("1000:") + Escaped(simAnswer)}));
  const QByteArray picture = Filler(99999);
  rig.ChoosePicture(rig.WriteTempFile(QStringLiteral("picture.jpg"), picture));
  QVERIFY(!rig.ChosenPicture().isEmpty());
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.ClickClear();

  rig.Click(ActionButton::Test);
  QVERIFY(!rig.NextEvent("cmd AT+ESIMS?").isEmpty());
  rig.Click(ActionButton::Upload);
  QCOMPARE(rig.NextEventNumber("picture", 20000), qint64(picture.size()));
  QVERIFY(!rig.NextEvent("cmd AT+CSQ", 20000).isEmpty());

  // The operator query waited for the end command and went out right after
  // it, with its echo; the module's answers to both were all read.
  const QByteArray monitor =
      Sent(ex::kSimQuery) + ex::PictureLengthLine(99999) + Sent(ex::kUploadStart) +
      Replied(ex::kOk) + Replied(simAnswer) + ex::VerdictSimPresent() + Sent(ex::kUploadEnd) +
      Sent(ex::kOperatorQuery) + Replied(ex::kPictureUploadOk) +
      Replied(Answer("+COPS: 0,0,\"CHINA MOBILE\"")) + ex::VerdictRegistered() +
      Sent(ex::kSignalQuery) + Replied(Answer("+CSQ: 23,99")) + ex::VerdictSignalNormal();
  QTRY_COMPARE(rig.Monitor(), monitor);
  QCOMPARE(rig.Status(), ex::StatusPictureUploaded());
  QCOMPARE(rig.PictureKept(), picture);

  QVERIFY(rig.ClosePort());
  QCOMPARE(rig.Recorded(), Bytes(ex::kEchoOff) + Bytes(ex::kSimQuery) + Bytes(ex::kUploadStart) +
                               picture + Bytes(ex::kUploadEnd) + Bytes(ex::kOperatorQuery) +
                               Bytes(ex::kSignalQuery));
}

void E2eOffPathTest::lateOkAfterARefusedPictureStreamsNothing() {
  // The module does not answer the upload start until the test says so.
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner", "--silent-on", "AT^MMSUPSTART"}));
  const QString small = rig.WriteTempFile(QStringLiteral("small.jpg"), Filler(1000));
  const QString large = rig.WriteTempFile(QStringLiteral("large.jpg"), Filler(100000));
  QVERIFY(!small.isEmpty() && !large.isEmpty());
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.ClickClear();

  rig.ChoosePicture(small);
  rig.Click(ActionButton::Upload);
  QVERIFY(!rig.NextEvent("cmd AT^MMSUPSTART").isEmpty());
  rig.ChoosePicture(large);
  rig.Click(ActionButton::Upload);
  rig.Say(ex::kOk);

  const QByteArray monitor = ex::PictureLengthLine(1000) + Sent(ex::kUploadStart) +
                             ex::PictureLengthLine(100000) + ex::PictureTooLarge() +
                             Replied(ex::kOk);
  QTRY_COMPARE(rig.Monitor(), monitor);
  QCOMPARE(rig.Status(), ex::StatusPictureChosen());
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));

  // Nothing of either picture, and no end command.
  QVERIFY(rig.ClosePort());
  QCOMPARE(rig.Monitor(), monitor);
  QCOMPARE(rig.Recorded(), Bytes(ex::kEchoOff) + Bytes(ex::kUploadStart));
}

void E2eOffPathTest::typedPortNameOpensThatPort_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("port");
  QTest::newRow("COM16, beyond the entries") << "COM16" << 16;
  QTest::newRow("com3, lower case") << "com3" << 3;
  QTest::newRow("blanks around") << " COM3 " << 3;
  // Text that names no port opens none: not COM1, which may be another
  // module on the station. The box says why.
  QTest::newRow("a name that is no port") << "modem" << 0;
  QTest::newRow("a blank inside") << "COM 3" << 0;
  QTest::newRow("a number alone") << "3" << 0;
}

void E2eOffPathTest::typedPortNameOpensThatPort() {
  QFETCH(QString, typed);
  QFETCH(int, port);
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner"}));
  if (port != 1) {
    // Only the typed port leads to the module; COM1 and COM3 lead to it
    // when the text names no port.
    qputenv("ZELMORAN_COM" + QByteArray::number(port == 0 ? 3 : port),
            rig.Sim().Device().toLocal8Bit());
    qputenv("ZELMORAN_COM1", port == 0 ? rig.Sim().Device().toLocal8Bit()
                                       : QByteArray("/dev/zelmoran-no-such-port"));
  }
  QComboBox* box = rig.Window().PortBox();
  box->lineEdit()->selectAll();
  QTest::keyClicks(box->lineEdit(), typed);
  QCOMPARE(box->currentText(), typed);

  if (port == 0) {
    zel::test::ModalDismisser dismisser;
    rig.ClickToggle();
    QTRY_COMPARE(dismisser.texts.size(), 1);
    QVERIFY2(dismisser.texts.first().contains(ex::open_failure::kNotAPortName.arg(typed.trimmed())),
             qPrintable(dismisser.texts.first()));
    QCOMPARE(rig.ControlState(), std::optional(ControlState::PortClosed));
    QVERIFY(!rig.app().Port().IsOpen());
    QTest::qWait(200);
    QVERIFY(!rig.Sim().Events().contains("open"));
    QCOMPARE(rig.Recorded(), QByteArray());
    return;
  }
  QVERIFY(rig.OpenAndConfirmEchoOff());
  QCOMPARE(rig.app().Port().Settings().portNumber, port);
  QVERIFY(rig.ClosePort());
  QCOMPARE(rig.Recorded(), Bytes(ex::kEchoOff));
}

QTEST_MAIN(E2eOffPathTest)
#include "test_e2e_off_path.moc"
