// zelmoran-modsim --replay: the module of a conversation record, played to a
// host on a real pty. It says what the record's module said, after the same
// steps of the host, paced as recorded; it takes picture bytes of the
// recorded length and checks them when the record holds them; and when the
// host leaves the record it says so, naming both sides, then answers nothing
// or ERROR. The records are written out here, line by line.

#include "modsim/modsim_harness.h"
#include "support/modsim_process.h"
#include "support/run_command.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using zel::test::CommandResult;
using zel::test::ModsimProcess;
using zel::test::PtyHost;
using zel::test::RunCommand;

namespace {

// The same bytes the records play at their banner lines.
const QByteArray kBanner = "\r\n+EIND: 128  ready!\r\n";
// The connection record splits this across two reads, at .210 and .211; the host reads them
// joined.
const QByteArray kEchoOffReply = "ATE0\r\n\r\nOK\r\n";
const QByteArray kOperatorReply = "\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n";
const QByteArray kError = "\r\nERROR\r\n";

// The banner 100 ms after the open, the echo-off answer in two reads, and
// the operator's answer three seconds after its question.
const QByteArray kConnectionRecord =
    "# zelmoran record 1\n"
    "# started 2026-12-13T09:15:02.000+08:00\n"
    "09:15:02.000 ! open COM1 /dev/pts/9\n"
    "09:15:02.100 < \\x0D\\x0A+EIND: 128  ready!\\x0D\\x0A\n"
    "09:15:02.105 | +EIND: 128  ready!\n"
    "09:15:02.200 | PC：\n"
    "09:15:02.200 > ATE0\\x0D\\x0A\n"
    "09:15:02.210 < ATE0\\x0D\\x0A\\x0D\\x0AOK\n"
    "09:15:02.211 < \\x0D\\x0A\n"
    "09:15:02.300 > AT+COPS?\\x0D\\x0A\n"
    "09:15:05.300 < \\x0D\\x0A+COPS: 0,0,\"CHINA MOBILE\"\\x0D\\x0A\\x0D\\x0AOK\\x0D\\x0A\n"
    "09:15:05.400 ! close\n";

// A RING that came just as the host wrote its next command, which dropped
// it unread; the record keeps it after its "discarded" event.
const QByteArray kDroppedRecord =
    "# zelmoran record 1\n"
    "09:15:02.000 ! open COM1 /dev/pts/9\n"
    "09:15:02.100 < \\x0D\\x0A+EIND: 128  ready!\\x0D\\x0A\n"
    "09:15:02.200 > ATE0\\x0D\\x0A\n"
    "09:15:02.210 < ATE0\\x0D\\x0A\\x0D\\x0AOK\\x0D\\x0A\n"
    "09:15:02.300 ! discarded 8\n"
    "09:15:02.300 < \\x0D\\x0ARING\\x0D\\x0A\n"
    "09:15:02.300 > AT+COPS?\\x0D\\x0A\n"
    "09:15:02.320 < \\x0D\\x0A+COPS: 0,0,\"CHINA MOBILE\"\\x0D\\x0A\\x0D\\x0AOK\\x0D\\x0A\n";

// An upload whose four picture bytes the record holds (or only counts).
QByteArray UploadRecord(bool holdsBytes) {
  return QByteArray(
             "# zelmoran record 1\n"
             "09:00:00.000 ! open COM1 /dev/pts/9\n"
             "09:00:00.100 > AT^MMSUPSTART\\x0D\\x0A\n"
             "09:00:00.110 < \\x0D\\x0AOK\\x0D\\x0A\n") +
         (holdsBytes ? "09:00:00.200 * 2 \\xFF\\xD8\n09:00:00.201 * 2 \\x00A\n"
                     : "09:00:00.200 * 2\n09:00:00.201 * 2\n") +
         "09:00:00.400 > AT^MMSUPEND\\x0D\\x0A\n"
         "09:00:00.420 < \\x0D\\x0APICTURE UPLOAD OK\\x0D\\x0A\n";
}

// The module restarted after 512 picture bytes; the record's host sent 256
// more before it heard the banner (or none), then the echo-off.
QByteArray RestartRecord(bool tailRecorded) {
  return QByteArray(
             "# zelmoran record 1\n"
             "09:00:00.000 ! open COM1 /dev/pts/9\n"
             "09:00:00.100 > AT^MMSUPSTART\\x0D\\x0A\n"
             "09:00:00.110 < \\x0D\\x0AOK\\x0D\\x0A\n"
             "09:00:00.200 * 256\n"
             "09:00:00.230 * 256\n"
             "09:00:00.235 < \\x0D\\x0A+EIND: 128  ready!\\x0D\\x0A\n") +
         (tailRecorded ? "09:00:00.260 * 256\n" : "09:00:00.260 | +EIND: 128  ready!\n") +
         "09:00:00.275 > ATE0\\x0D\\x0A\n"
         "09:00:00.280 < ATE0\\x0D\\x0A\\x0D\\x0AOK\\x0D\\x0A\n";
}

// Cycles through seven values from `first`: Bytes(3, 'b') is "bcd", and with 'b' no byte is 'A' or
// 'a'. Bytes(0, ...) is empty, and writing it sends nothing.
QByteArray Bytes(qsizetype n, char first) {
  QByteArray bytes(n, Qt::Uninitialized);
  for (qsizetype i = 0; i < n; ++i) bytes[i] = char(first + i % 7);
  return bytes;
}

}  // namespace

class ModsimReplayTest : public QObject {
  Q_OBJECT

 private:
  // One directory for the whole object; initTestCase fails the run if it could not be made.
  QTemporaryDir dir_;

  // Numbered names (record-1.log, record-2.log, ...) keep one run's records apart. An open failure
  // or a short write returns an empty path.
  QString WriteRecord(const QByteArray& text) {
    const QString path = dir_.filePath(QStringLiteral("record-%1.log").arg(++records_));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return {};
    return path;
  }
  // Pre-incremented, so the first record is number 1.
  int records_ = 0;

  // Fixed at 9600; the "open" event shows the simulator noticed the host.
  bool Connect(ModsimProcess& sim, PtyHost& host, const QStringList& arguments) {
    return sim.Start(arguments) && host.Open(sim.Device().toLocal8Bit(), 9600) &&
           !sim.NextEvent("open").isEmpty();
  }
  // Opens, hears the banner, and takes the echo-off step of kConnectionRecord.
  bool EchoOff(ModsimProcess& sim, PtyHost& host, const QStringList& arguments) {
    // Waits for the whole banner before ATE0, as the record's host did, and then for the whole
    // echo-off reply.
    return Connect(sim, host, arguments) && host.ReadUntil(kBanner) == kBanner &&
           host.Write("ATE0\r\n") && host.ReadUntil(kEchoOffReply) == kEchoOffReply &&
           !sim.NextEvent("cmd ATE0").isEmpty();
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // The wait is measured from the host's AT+COPS? (02.300) to the recorded reply (05.300), a gap
  // of 3000 ms.
  void playsTheRecordPacedAsRecorded_data() {
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("notBeforeMs");
    QTest::addColumn<int>("beforeMs");
    // Three recorded seconds: a quarter of them at speed 4, none at speed 0.
    QTest::newRow("speed 4") << QStringLiteral("4") << 750 << 60'000;
    QTest::newRow("speed 0") << QStringLiteral("0") << 0 << 2900;
  }
  // The clock starts just before the write, so the time taken includes the replay's paced wait.
  // The 5000 ms read limit covers the 750 ms of speed 4.
  void playsTheRecordPacedAsRecorded() {
    QFETCH(QString, speed);
    QFETCH(int, notBeforeMs);
    QFETCH(int, beforeMs);
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(EchoOff(sim, host, {"--replay", WriteRecord(kConnectionRecord), "--speed", speed}));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(host.Write("AT+COPS?\r\n"));
    QCOMPARE(host.ReadUntil(kOperatorReply, 5000), kOperatorReply);
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= notBeforeMs && took < beforeMs, qPrintable(QString::number(took)));
    QCOMPARE(sim.NextEvent("cmd "), QByteArray("cmd AT+COPS?"));
    QVERIFY(!sim.NextEvent("replay-done").isEmpty());
    // No event of the run may report a divergence.
    for (const QByteArray& event : sim.Events())
      QVERIFY2(!event.startsWith("divergence"), event.constData());
  }

  // What the record's host dropped unread never reached it; played, it
  // might be read this time.
  void bytesTheHostDroppedUnreadAreNotPlayed() {
    // The record's "discarded 8" matches the 8 bytes of "\r\nRING\r\n". Since ReadUntil returns
    // all it read, an exact operator reply shows no RING came first.
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(EchoOff(sim, host, {"--replay", WriteRecord(kDroppedRecord), "--speed", "0"}));
    QVERIFY(host.Write("AT+COPS?\r\n"));
    QCOMPARE(host.ReadUntil(kOperatorReply, 5000), kOperatorReply);
    QVERIFY(!sim.NextEvent("replay-done").isEmpty());
    for (const QByteArray& event : sim.Events())
      QVERIFY2(!event.startsWith("divergence"), event.constData());
  }

  void divergenceIsSaidThenNothingIsAnswered_data() {
    QTest::addColumn<QString>("onDivergence");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("then");
    QTest::newRow("stop") << QStringLiteral("stop") << QByteArray()
                          << QByteArray("nothing is answered from now on");
    QTest::newRow("error") << QStringLiteral("error") << kError
                           << QByteArray("every command is answered with ERROR from now on");
  }
  void divergenceIsSaidThenNothingIsAnswered() {
    QFETCH(QString, onDivergence);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, then);
    const QString record = WriteRecord(kConnectionRecord);
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(
        EchoOff(sim, host, {"--replay", record, "--speed", "0", "--on-divergence", onDivergence}));
    QVERIFY(host.Write("AT+CSQ\r\n"));
    QCOMPARE(sim.NextEvent("divergence"),
             QByteArray(
                 R"(divergence line 10: host sent "AT+CSQ\r\n"; record has > "AT+COPS?\r\n")"));
    // Three hundred quiet ms: "stop" says nothing and "error" says ERROR.
    QCOMPARE(host.Drain(300), answer);
    // The command the record has, too late: the module has left the conversation.
    QVERIFY(host.Write("AT+COPS?\r\n"));
    // Sending the recorded command afterwards gets the same answer, so the replay does not take up
    // the record again.
    QCOMPARE(host.Drain(300), answer);
    // Standard error names the record's path, the line, both sides and what the module does from
    // now on.
    QCOMPARE(
        QString::fromUtf8(sim.Process().readAllStandardError()),
        QStringLiteral(
            "zelmoran-modsim: the host left the record %1 at line 10: it sent \"AT+CSQ\\r\\n\", "
            "the record has > \"AT+COPS?\\r\\n\" next; %2\n")
            .arg(record, QString::fromLatin1(then)));
  }

  void aHostThatOpensAgainLeavesTheRecord() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(EchoOff(sim, host, {"--replay", WriteRecord(kConnectionRecord), "--speed", "0"}));
    host.Close();
    QVERIFY(!sim.NextEvent("close").isEmpty());
    QVERIFY(host.Open(sim.Device().toLocal8Bit(), 9600));
    QCOMPARE(sim.NextEvent("divergence"),
             QByteArray(
                 R"(divergence line 10: host opened the line; record has > "AT+COPS?\r\n")"));
    QCOMPARE(host.Drain(300), QByteArray());
  }

  void pictureOfTheRecordedLength_data() {
    QTest::addColumn<bool>("holdsBytes");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("divergence");
    // Built with an explicit length of 4 because of the zero byte. The literal is split so that
    // "A" is not read as a further hex digit of \x00.
    const QByteArray same(
        "\xFF\xD8\x00"
        "A",
        4);
    QTest::newRow("bytes held, the same") << true << same << QByteArray();
    QTest::newRow("counted, other bytes") << false << QByteArray("abcd") << QByteArray();
    QTest::newRow("bytes held, one differs")
        << true
        << QByteArray(
               "\xFF\xD8\x01"
               "A",
               4)
        << QByteArray(
               R"(divergence line 5: host sent picture byte 3 as "\x01" where the record has "\x00"; )"
               R"(record has * 4 picture bytes)");
    // Three bytes and then the end line, where the record counts 4.
    QTest::newRow("counted, shorter")
        << false << QByteArray("abc")
        << QByteArray(R"(divergence line 5: host sent "AT^MMSUPEND\r\n" after 3 picture bytes; )"
                      R"(record has * 4 picture bytes)");
  }
  // The picture goes in two writes, the first 2 bytes and then the rest, matching the record's two
  // picture lines.
  void pictureOfTheRecordedLength() {
    QFETCH(bool, holdsBytes);
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, divergence);
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(
        Connect(sim, host, {"--replay", WriteRecord(UploadRecord(holdsBytes)), "--speed", "0"}));
    QVERIFY(host.Write("AT^MMSUPSTART\r\n"));
    QCOMPARE(host.ReadUntil("OK\r\n"), QByteArray("\r\nOK\r\n"));
    QVERIFY(host.Write(picture.left(2)));
    QVERIFY(host.Write(picture.mid(2)));
    QVERIFY(host.Write("AT^MMSUPEND\r\n"));
    // An empty divergence means the upload plays through. Otherwise the empty drain shows PICTURE
    // UPLOAD OK was never said.
    if (divergence.isEmpty()) {
      QCOMPARE(host.ReadUntil("UPLOAD OK\r\n"), QByteArray("\r\nPICTURE UPLOAD OK\r\n"));
      QCOMPARE(sim.NextEvent("picture"), QByteArray("picture 4"));
      QVERIFY(!sim.NextEvent("replay-done").isEmpty());
    } else {
      QCOMPARE(sim.NextEvent("divergence"), divergence);
      QCOMPARE(host.Drain(300), QByteArray());
    }
  }

  // The module spoke in the middle of the picture: the host may send more or
  // fewer picture bytes before it hears that than the record's host did.
  void pictureBytesBeforeTheHostHeardTheModule_data() {
    QTest::addColumn<bool>("tailRecorded");
    QTest::addColumn<int>("tail");
    QTest::newRow("more than recorded") << true << 768;
    QTest::newRow("as recorded") << true << 256;
    QTest::newRow("none, some recorded") << true << 0;
    QTest::newRow("some, none recorded") << false << 256;
  }
  void pictureBytesBeforeTheHostHeardTheModule() {
    QFETCH(bool, tailRecorded);
    QFETCH(int, tail);
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(
        Connect(sim, host, {"--replay", WriteRecord(RestartRecord(tailRecorded)), "--speed", "0"}));
    QVERIFY(host.Write("AT^MMSUPSTART\r\n"));
    QCOMPARE(host.ReadUntil("OK\r\n"), QByteArray("\r\nOK\r\n"));
    QVERIFY(host.Write(Bytes(512, 'b')));
    QCOMPARE(host.ReadUntil(kBanner), kBanner);
    QVERIFY(host.Write(Bytes(tail, 'b')));
    QVERIFY(host.Write("ATE0\r\n"));
    QCOMPARE(host.ReadUntil(kEchoOffReply), kEchoOffReply);
    QCOMPARE(sim.NextEvent("picture-tail"), "picture-tail " + QByteArray::number(tail) +
                                                " (recorded " + (tailRecorded ? "256" : "0") + ")");
    QVERIFY(!sim.NextEvent("replay-done").isEmpty());
  }

  void anotherCommandAfterThePictureTailLeavesTheRecord() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--replay", WriteRecord(RestartRecord(true)), "--speed", "0"}));
    QVERIFY(host.Write("AT^MMSUPSTART\r\n"));
    QCOMPARE(host.ReadUntil("OK\r\n"), QByteArray("\r\nOK\r\n"));
    QVERIFY(host.Write(Bytes(512, 'b')));
    QCOMPARE(host.ReadUntil(kBanner), kBanner);
    QVERIFY(host.Write(Bytes(100, 'b') + "ATE1\r\n"));
    QCOMPARE(
        sim.NextEvent("divergence"),
        QByteArray(
            R"(divergence line 9: host sent "ATE1\r" after 100 picture bytes; record has > "ATE0\r\n")"));
  }

  void malformedRecordIsRefusedNamingTheLine() {
    const QString record =
        WriteRecord("# zelmoran record 1\n09:00:00.000 ! open\n09:00:00.100 > AT\\q\n");
    const CommandResult result = RunCommand(ModsimProcess::Binary(), {"--replay", record});
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(QString::fromUtf8(result.err),
             QStringLiteral("zelmoran-modsim: %1: line 3: a backslash that does not begin \\xNN\n")
                 .arg(record));
    QVERIFY(result.out.isEmpty());
  }

  // --speed without --replay exits with 2. Only the start of standard error is compared, since
  // more may follow the first line.
  void replaySwitchesNeedARecord() {
    const CommandResult result = RunCommand(ModsimProcess::Binary(), {"--speed", "2"});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.startsWith("zelmoran-modsim: --speed belongs to --replay\n"),
             result.err.constData());
  }
};

// Runs the slots under a core application without a GUI, initTestCase first.
QTEST_GUILESS_MAIN(ModsimReplayTest)
#include "modsim_replay_test.moc"
