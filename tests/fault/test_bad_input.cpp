// What an operator can type or pick that the tool must survive, tried in the
// window against the simulated module: odd rate texts, no port selected,
// pictures that are missing, unwritable, empty, at and over the size limit,
// or that shrink or vanish while they stream; recipients that are a dash,
// empty, 300 characters long, two lines, or not in GBK; a huge title.

#include "fault_support.h"
#include "support/expected.h"
#include "support/gui_support.h"
#include "ui/recipients_box.h"
#include "ui/title_box.h"
#include "ui/upload_progress_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace zel;
using namespace zel::test;
using zel::ui::ControlState;

namespace {

const QByteArray kRecipient = "13800138000";

// Bytes of the module's events since the rig started, as one text to search.
QByteArray AllEvents(AppRig& rig) { return rig.Sim().Events().join('\n'); }

}  // namespace

class BadInputTest : public QObject {
  Q_OBJECT
 private slots:
  void rateTexts_data();
  void rateTexts();
  void noPortSelectedOpensComOne();
  void pictures_data();
  void pictures();
  void recipients_data();
  void recipients();
  void titleOfTenThousandCharacters();

 private:
  // Open, settled, with a small picture in the module: a send is possible.
  void ReadyToSend(AppRig& rig, QTemporaryDir& dir) {
    QVERIFY(rig.OpenAndConfirmEchoOff());
    const QString path = dir.filePath(QStringLiteral("small.jpg"));
    QVERIFY(WriteFile(path, PictureBytes(300)));
    rig.Upload(path);
    QTRY_COMPARE(rig.Status(), expected::StatusPictureUploaded());
    QVERIFY(rig.app().Dialogue().PictureUploaded());
  }
};

void BadInputTest::rateTexts_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("rate");          // what the port is set to
  QTest::addColumn<int>("moduleRate");    // the simulated module's own rate
  QTest::addColumn<QByteArray>("heard");  // what the module makes of the echo-off; empty: no open
  // A pseudo-terminal takes any rate above 0; QSerialPort refuses 0 itself.
  QTest::newRow("letters") << "abc" << 0 << 9600 << QByteArray();
  QTest::newRow("negative") << "-5" << 0 << 9600 << QByteArray();
  QTest::newRow("beyond 32 bits") << "99999999999" << 2147483647 << 9600 << QByteArray("ignored 6");
  QTest::newRow("full-width digits")
      << QStringLiteral("１１５２００") << 115200 << 115200 << QByteArray("cmd ATE0");
}

void BadInputTest::rateTexts() {
  QFETCH(QString, typed);
  QFETCH(int, rate);
  QFETCH(int, moduleRate);
  QFETCH(QByteArray, heard);
  AppRig rig;
  QVERIFY(rig.Start(
      {QStringLiteral("--no-banner"), QStringLiteral("--rate"), QString::number(moduleRate)}));
  QLineEdit* edit = rig.Window().RateBox()->lineEdit();
  edit->selectAll();
  TypeText(edit, typed);
  QCOMPARE(rig.Window().RateBox()->currentText(), typed);
  const QByteArray statusBefore = rig.Status();

  ModalDismisser dismisser;
  rig.ClickToggle();
  QCOMPARE(rig.app().Port().Settings().baudRate, rate);
  if (!heard.isEmpty()) {
    QVERIFY2(dismisser.texts.isEmpty(), qPrintable(dismisser.texts.join(QLatin1Char('\n'))));
    QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
    // The echo-off went out at that rate: understood at the module's own,
    // taken for line noise at any other.
    QVERIFY2(rig.Sim().WaitForEvent(heard), AllEvents(rig).constData());
  } else {
    // Refused by the device: the box says so, and nothing else changed.
    QCOMPARE(dismisser.texts.size(), 1);
    QVERIFY2(dismisser.texts.first().contains(QStringLiteral("不接受这组线路设置")),
             qPrintable(dismisser.texts.first()));
    QCOMPARE(rig.ControlState(), std::optional(ControlState::PortClosed));
    QCOMPARE(rig.Status(), statusBefore);
    QVERIFY(!rig.app().Port().IsOpen());
  }
}

void BadInputTest::noPortSelectedOpensComOne() {
  AppRig rig;
  QVERIFY(rig.Start({QStringLiteral("--no-banner")}));
  rig.Window().PortBox()->setCurrentIndex(-1);
  QCOMPARE(rig.Window().PortBox()->currentIndex(), -1);
  QCOMPARE(rig.Window().PortText(), QString());
  rig.ClickToggle();
  QCOMPARE(rig.app().Port().Settings().portNumber, 1);
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
  QVERIFY(rig.Sim().WaitForEvent("cmd ATE0"));
}

void BadInputTest::pictures_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("missing") << "missing";
  QTest::newRow("read-only") << "read-only";
  QTest::newRow("0 bytes") << "empty";
  QTest::newRow("99999 bytes") << "limit";
  QTest::newRow("100000 bytes") << "over";
  QTest::newRow("shrinks while streaming") << "shrinks";
  QTest::newRow("vanishes while streaming") << "vanishes";
}

void BadInputTest::pictures() {
  QFETCH(QString, kind);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  AppRig rig;
  QVERIFY(rig.Start({QStringLiteral("--no-banner")}));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  ui::MainWindow& window = rig.Window();
  const QByteArray monitorBefore = window.MonitorBytes();
  QString path = dir.filePath(QStringLiteral("picture.jpg"));

  if (kind == "missing") {
    rig.Upload(path);
    // Refused in silence: the status names the chosen picture, nothing else.
    QCOMPARE(rig.Status(), expected::StatusPictureChosen());
    QCOMPARE(window.MonitorBytes(), monitorBefore);
    QCOMPARE(rig.app().Dialogue().Channel().PendingCount(), 0);
    QTest::qWait(200);
    QVERIFY(!AllEvents(rig).contains("upload-start"));
    if (kind == "missing") QVERIFY(!QFile::exists(path));
    return;
  }

  if (kind == "over") {
    QVERIFY(WriteFile(path, PictureBytes(100000)));
    rig.Upload(path);
    QCOMPARE(window.MonitorBytes(),
             monitorBefore + expected::PictureLengthLine(100000) + expected::PictureTooLarge());
    QCOMPARE(rig.app().Dialogue().Channel().PendingCount(), 0);
    QVERIFY2(!ProcessHoldsOpen(path), "the refused picture is closed");
    QTest::qWait(200);
    QVERIFY(!AllEvents(rig).contains("upload-start"));
    return;
  }

  const int length = kind == "empty" ? 0 : kind == "limit" ? 99999 : 5000;
  const QByteArray picture = PictureBytes(length);
  QVERIFY(WriteFile(path, picture));
  // The upload only reads the picture: a read-only one goes like any other.
  if (kind == "read-only") {
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));
  }
  QByteArray expected = picture;
  if (kind == "shrinks" || kind == "vanishes") {
    // The file changes in the events the stream dispatches after its fourth
    // chunk: 1024 bytes are out, the shrunk file still has 476 to give.
    ArmTripwire(
        window.Progress(), &QProgressBar::valueChanged,
        [&] { return window.Progress()->Position() == 3; },
        [&, path] {
          if (kind == "shrinks") {
            QVERIFY(QFile::resize(path, 1500));
          } else {
            QVERIFY(QFile::remove(path));
          }
        });
    if (kind == "shrinks") expected = picture.left(1500);
  }
  rig.Upload(path);
  QVERIFY(window.MonitorBytes().startsWith(monitorBefore + expected::PictureLengthPrefix() +
                                           QByteArray::number(length) + "\r\n"));

  if (kind == "empty") {
    // Only the start and end commands: the module keeps no empty picture.
    QVERIFY(rig.Sim().WaitForEvent("picture-error 0"));
    QTRY_VERIFY(window.MonitorBytes().endsWith(Replied(expected::kPictureDataError)));
    QVERIFY(!rig.app().Dialogue().PictureUploaded());
  } else {
    QVERIFY2(rig.Sim().WaitForEvent("picture " + QByteArray::number(expected.size()), 30000),
             AllEvents(rig).constData());
    QTRY_COMPARE(rig.Status(), expected::StatusPictureUploaded());
    QCOMPARE(rig.PictureKept(), expected);
    // A file that shrank under the stream is no longer the picture chosen.
    QCOMPARE(window.MonitorBytes().contains(expected::PictureChangedDuringUpload()),
             kind == "shrinks");
  }
  QCOMPARE(window.Progress()->Position(), 0);
  QVERIFY(!ProcessHoldsOpen(path));
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
}

void BadInputTest::recipients_data() {
  QTest::addColumn<QString>("typed");    // "\n" stands for the Enter key
  QTest::addColumn<QByteArray>("sent");  // the recipients sent; empty: refused
  QTest::newRow("a dash") << "-" << QByteArray();
  QTest::newRow("empty") << "" << QByteArray();
  QTest::newRow("301 typed, 300 taken") << QString(301, QLatin1Char('1')) << QByteArray(300, '1');
  QTest::newRow("a line break") << "13800138000\n13900139000" << QByteArray();
  QTest::newRow("outside GBK") << QStringLiteral("138한") << QByteArray();
}

void BadInputTest::recipients() {
  QFETCH(QString, typed);
  QFETCH(QByteArray, sent);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  AppRig rig;
  QVERIFY(rig.Start({QStringLiteral("--no-banner")}));
  ReadyToSend(rig, dir);
  ui::RecipientsBox* box = rig.Window().Recipients();
  box->setFocus();
  for (const QString& line : typed.split(QLatin1Char('\n'))) {
    if (box->toPlainText().size() > 0) QTest::keyClick(box, Qt::Key_Return);
    TypeText(box, line);
  }
  const QByteArray monitorBefore = rig.Window().MonitorBytes();

  rig.Click(ActionButton::Send);
  if (sent.isEmpty()) {
    QCOMPARE(rig.Window().MonitorBytes(), monitorBefore + expected::InvalidRecipients());
    QVERIFY(rig.app().Dialogue().PictureUploaded());
    QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
    QTest::qWait(200);
    QVERIFY(!rig.Recorded().contains("AT^MMSSEND"));
  } else {
    QVERIFY(rig.Sim().WaitForEvent("mms "));
    QVERIFY(rig.Recorded().endsWith("AT^MMSSEND=" + sent + "\r\n"));
    QTRY_COMPARE(rig.Status(), expected::StatusMmsSent());
    QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
  }
}

void BadInputTest::titleOfTenThousandCharacters() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  AppRig rig;
  QVERIFY(rig.Start({QStringLiteral("--no-banner")}));
  ReadyToSend(rig, dir);
  const QByteArray title(10000, 't');
  rig.Window().Recipients()->setPlainText(QString::fromLatin1(kRecipient));
  rig.Window().Title()->insert(QString::fromLatin1(title));
  QCOMPARE(rig.Window().TitleText().size(), 10000);

  rig.Click(ActionButton::Send);
  QCOMPARE(rig.ControlState(), std::optional(ControlState::Sending));
  // The whole command reaches the module, which refuses a line that long.
  const QByteArray command = "AT^MMSSEND=" + kRecipient + ";" + title + "\r\n";
  QTRY_VERIFY(rig.Recorded().endsWith(command));
  QTRY_VERIFY(rig.Window().MonitorBytes().endsWith(Replied(expected::kError)));
  QVERIFY(rig.Window().MonitorBytes().contains(Sent(command)));
  // The refusal ends the send: the buttons come back, the status says it failed.
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
  QCOMPARE(rig.Status(), expected::StatusMmsFailed());
}

QTEST_MAIN(BadInputTest)
#include "test_bad_input.moc"
