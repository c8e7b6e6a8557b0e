// zelmoran-modsim's picture upload as the tool meets it, over a real pty:
// the picture out byte for byte, the MMS outcomes, and a hang-up, a restart
// or words said after picture bytes.

#include "modsim/modsim_host_steps.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <termios.h>
#include <unistd.h>

using namespace zel::test;

class ModsimUploadTest : public QObject {
  Q_OBJECT

 private slots:
  void uploadReachesPictureOutByteForByte() {
    QTemporaryDir dir;
    const QString pictureFile = dir.filePath("picture.jpg");
    const QString recordFile = dir.filePath("record.bin");
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(
        Connect(sim, host, {"--no-banner", "--picture-out", pictureFile, "--record", recordFile}));
    QVERIFY(EchoOff(sim, host));
    const QByteArray picture = SamplePicture(5000);
    QVERIFY(Upload(sim, host, picture));

    QFile written(pictureFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == picture);
    QFile record(recordFile);
    QVERIFY(record.open(QIODevice::ReadOnly));
    QVERIFY(record.readAll() == "ATE0\r\nAT^MMSUPSTART\r\n" + picture + "AT^MMSUPEND\r\n");
  }

  void mmsOutcome_data() {
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QByteArray>("finalReply");
    QTest::newRow("ok") << "ok" << QByteArray("\r\nMMS SEND OK\r\n");
    QTest::newRow("fail") << "fail" << QByteArray("\r\nMMS SEND FAIL\r\n");
    QTest::newRow("none") << "none" << QByteArray();
  }

  void mmsOutcome() {
    QFETCH(QString, outcome);
    QFETCH(QByteArray, finalReply);
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--no-banner", "--mms-result", outcome}));
    QVERIFY(EchoOff(sim, host));
    QVERIFY(Upload(sim, host, SamplePicture(300)));
    QVERIFY(host.Write("AT^MMSSEND=13800000000,a@b.cn;title\r\n"));
    QCOMPARE(sim.NextEvent("mms "), QByteArray("mms 13800000000,a@b.cn;title"));
    QCOMPARE(sim.NextEvent("mms-outcome"), "mms-outcome " + outcome.toLatin1());
    QCOMPARE(host.Drain(), "\r\nMMS SENDING...\r\n" + finalReply);
  }

  void hangUpAfterPictureBytes() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--no-banner", "--hangup-after", "1000"}));
    QVERIFY(EchoOff(sim, host));
    QCOMPARE(Ask(sim, host, "AT^MMSUPSTART"), kOk);
    host.Write(SamplePicture(3000));  // may fail part-way: the device is going
    QVERIFY(host.WaitForHangUp(3000));
    char byte;
    QVERIFY(::read(host.Fd(), &byte, 1) <= 0);
    QVERIFY(!sim.NextEvent("hangup").isEmpty());
    // Like an adapter plugged in again: a new device; the old one is gone.
    const QByteArray device = sim.NextEvent("device ");
    QVERIFY(!device.isEmpty());
    QVERIFY(device.mid(7) != sim.Device().toLocal8Bit());
    QVERIFY(!QFile::exists(sim.Device()));
  }

  // Once, after 1000 bytes of a picture, the module restarts: its banner,
  // echo on again, out of upload mode (the rest of the picture is noise to
  // it), and the picture it held is gone.
  void restartAfterPictureBytes() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--no-banner", "--restart-after", "1000"}));
    QVERIFY(EchoOff(sim, host));
    QVERIFY(Upload(sim, host, NoisePicture(500)));  // held by the module
    QCOMPARE(Ask(sim, host, "AT^MMSUPSTART"), kOk);
    QVERIFY(host.Write(NoisePicture(3000)));
    QVERIFY(!sim.NextEvent("restart").isEmpty());
    QVERIFY(!sim.NextEvent("banner").isEmpty());
    QCOMPARE(host.ReadUntil(kBanner), kBanner);
    QCOMPARE(Ask(sim, host, "ATE0"), "ATE0\r\n" + kOk);
    QCOMPARE(Ask(sim, host, "AT^MMSSEND=13800000000"), QByteArray("\r\nERROR\r\n"));
    QVERIFY(Upload(sim, host, NoisePicture(3000)));
  }

  // After the first ATE0 of an opening the module restarts without a
  // banner: echo is on again, for the rest of that opening. The next
  // opening restarts again after its first ATE0.
  void echoBackAfterARestartWithoutBanner() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--no-banner", "--echo-after-restart"}));
    QCOMPARE(Ask(sim, host, "ATE0"), "ATE0\r\n" + kOk);
    QVERIFY(sim.Events().contains("restart-silent"));
    QCOMPARE(Ask(sim, host, "AT+CSQ"), "AT+CSQ\r\n\r\n+CSQ: 23,99\r\n" + kOk);
    QCOMPARE(Ask(sim, host, "ATE0"), "ATE0\r\n" + kOk);
    QCOMPARE(Ask(sim, host, "AT+CSQ"), "\r\n+CSQ: 23,99\r\n" + kOk);
    QCOMPARE(sim.Events().count("restart-silent"), 1);
    QVERIFY(!sim.Events().contains("banner"));

    host.Close();
    QVERIFY(!sim.NextEvent("close").isEmpty());
    QVERIFY(host.Open(sim.Device().toLocal8Bit(), 9600));
    QVERIFY(!sim.NextEvent("open").isEmpty());
    QCOMPARE(Ask(sim, host, "ATE0"), "ATE0\r\n" + kOk);
    QCOMPARE(Ask(sim, host, "AT^MMSUPSTART"), "AT^MMSUPSTART\r\n" + kOk);
  }

  // Once, after 100 bytes of a picture, the module says what it was given;
  // the picture goes on.
  void sayAfterPictureBytes() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--no-banner", "--say-after", "100:\\r\\nRING\\r\\n"}));
    QVERIFY(EchoOff(sim, host));
    QCOMPARE(Ask(sim, host, "AT^MMSUPSTART"), kOk);
    const QByteArray picture = NoisePicture(300);
    QVERIFY(host.Write(picture));
    QCOMPARE(sim.NextEvent("say"), QByteArray("say 8"));
    QCOMPARE(host.ReadUntil("\r\nRING\r\n"), QByteArray("\r\nRING\r\n"));
    QVERIFY(host.Write("AT^MMSUPEND\r\n"));
    QCOMPARE(sim.NextEvent("picture"), QByteArray("picture 300"));
    QCOMPARE(host.ReadUntil("\r\nPICTURE UPLOAD OK\r\n"), QByteArray("\r\nPICTURE UPLOAD OK\r\n"));
    QVERIFY(Upload(sim, host, picture));
    QVERIFY(sim.NextEvent("say", 200).isEmpty());
  }
};

QTEST_GUILESS_MAIN(ModsimUploadTest)
#include "modsim_upload_test.moc"
