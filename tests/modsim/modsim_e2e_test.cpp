// zelmoran-modsim as the tool meets it: the real binary, a real pty, a host
// that opens it raw at a rate like a serial program does. Its session: the
// banner, the echo, the answers, the rate switch, notices, a reopen, and the
// pace of the line.

#include "modsim/modsim_host_steps.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <termios.h>
#include <unistd.h>

using namespace zel::test;

class ModsimE2eTest : public QObject {
  Q_OBJECT

 private slots:
  void bannerWhenHostOpens_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("onDemand");
    QTest::addColumn<bool>("expectBanner");
    QTest::addColumn<int>("noise");
    QTest::newRow("on open") << QStringList{} << false << true << 0;
    QTest::newRow("on open, then noise") << QStringList{"--noise", "7"} << false << true << 7;
    QTest::newRow("suppressed") << QStringList{"--no-banner"} << false << false << 0;
    QTest::newRow("on demand") << QStringList{"--no-banner"} << true << true << 0;
  }

  void bannerWhenHostOpens() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, onDemand);
    QFETCH(bool, expectBanner);
    QFETCH(int, noise);
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, arguments));
    if (onDemand) sim.Command("banner");
    if (expectBanner) {
      QVERIFY(!sim.NextEvent("banner").isEmpty());
      const QByteArray got = host.Drain();
      QCOMPARE(got.left(kBanner.size()), kBanner);
      QCOMPARE(got.size(), kBanner.size() + noise);
    } else {
      QTest::qWait(300);  // three times the banner's delay
      QCOMPARE(Ask(sim, host, "AT"), "AT\r\n" + kOk);
    }
  }

  // A banner sent into a cooked line would be mangled and then discarded by
  // the host's flush; it must wait until the host has made the line raw.
  void bannerWaitsForRawLine() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(sim.Start({}));
    QVERIFY(host.Open(sim.Device().toLocal8Bit(), 9600, false));
    QVERIFY(!sim.NextEvent("open").isEmpty());
    QVERIFY(sim.NextEvent("banner", 400).isEmpty());
    QVERIFY(host.SetRate(9600));
    QVERIFY(!sim.NextEvent("banner").isEmpty());
    QCOMPARE(host.Drain(), kBanner);
  }

  // Until its banner the module is starting: a command sent then finds no
  // module to answer it, and none answers it after the banner either.
  void nothingIsTakenBeforeTheBanner() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--banner-delay", "300"}));
    QVERIFY(host.Write("ATE0\r\n"));
    QCOMPARE(sim.NextEvent("starting"), QByteArray("starting 6"));
    QVERIFY(!sim.NextEvent("banner").isEmpty());
    QCOMPARE(host.Drain(), kBanner);
    QVERIFY(!sim.Events().contains("cmd ATE0"));
    QCOMPARE(Ask(sim, host, "ATE0"), "ATE0\r\n" + kOk);
  }

  void echoUntilEchoOff() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--no-banner"}));
    QCOMPARE(Ask(sim, host, "AT+CSQ"), "AT+CSQ\r\n\r\n+CSQ: 23,99\r\n" + kOk);
    QCOMPARE(Ask(sim, host, "ATE0"), "ATE0\r\n" + kOk);
    QCOMPARE(Ask(sim, host, "ATE0"), kOk);
    QCOMPARE(Ask(sim, host, "AT+CSQ"), "\r\n+CSQ: 23,99\r\n" + kOk);
  }

  void answers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray error = "\r\nERROR\r\n";
    QTest::newRow("SIM present") << QStringList{} << QByteArray("AT+ESIMS?")
                                 << "\r\n+ESIMS: 1\r\n" + kOk;
    QTest::newRow("no SIM") << QStringList{"--no-sim"} << QByteArray("AT+ESIMS?")
                            << "\r\n+ESIMS: 0\r\n" + kOk;
    QTest::newRow("registered") << QStringList{} << QByteArray("AT+COPS?")
                                << "\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n" + kOk;
    QTest::newRow("unregistered") << QStringList{"--unregistered"} << QByteArray("AT+COPS?")
                                  << "\r\n+COPS: 0\r\n" + kOk;
    QTest::newRow("signal set") << QStringList{"--csq", "5"} << QByteArray("AT+CSQ")
                                << "\r\n+CSQ: 5,99\r\n" + kOk;
    QTest::newRow("error on prefix")
        << QStringList{"--error-on", "AT+CO"} << QByteArray("AT+COPS?") << error;
    QTest::newRow("stated error on prefix")
        << QStringList{"--cme-error-on", "AT+ESIMS:10"} << QByteArray("AT+ESIMS?")
        << QByteArray("\r\n+CME ERROR: 10\r\n");
    QTest::newRow("a line said before an answer")
        << QStringList{"--say-before", "AT+ESIMS:\\r\\nCall Ready\\r\\n"} << QByteArray("AT+ESIMS?")
        << "\r\nCall Ready\r\n\r\n+ESIMS: 1\r\n" + kOk;
    QTest::newRow("a line said before a reply line")
        << QStringList{"--say-before", "+ESIMS:\\r\\n+CGEV: ME PDN ACT 1\\r\\n"}
        << QByteArray("AT+ESIMS?") << "\r\n+CGEV: ME PDN ACT 1\r\n\r\n+ESIMS: 1\r\n" + kOk;
    QTest::newRow("silent on prefix")
        << QStringList{"--silent-on", "AT+CSQ"} << QByteArray("AT+CSQ") << QByteArray();
    QTest::newRow("silent module") << QStringList{"--silent"} << QByteArray("ATE0") << QByteArray();
    QTest::newRow("unknown command") << QStringList{} << QByteArray("AT+XYZ") << error;
    QTest::newRow("rate not a number") << QStringList{} << QByteArray("AT+IPR=fast") << error;
    QTest::newRow("MMS without picture")
        << QStringList{} << QByteArray("AT^MMSSEND=13800000000") << error;
    QTest::newRow("not a command") << QStringList{} << QByteArray("HELLO") << QByteArray();
  }

  void answers() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, arguments << "--no-banner"));
    if (!arguments.contains("--silent")) QVERIFY(EchoOff(sim, host));
    QCOMPARE(Ask(sim, host, command), answer);
  }

  void rateSwitchGarblesUntilHostFollows() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--no-banner"}));
    QVERIFY(EchoOff(sim, host));
    // The OK still travels at the old rate; then the module switches.
    QVERIFY(host.Write("AT+IPR=115200\r\n"));
    QCOMPARE(sim.NextEvent("rate"), QByteArray("rate 115200"));
    QVERIFY(!sim.NextEvent("cmd AT+IPR=115200").isEmpty());
    QCOMPARE(host.Drain(), kOk);

    QVERIFY(host.Write("AT+CSQ\r\n"));
    QVERIFY(!sim.NextEvent("ignored").isEmpty());
    sim.Command("say \\r\\nRING\\r\\n");
    const QByteArray garbled = sim.NextEvent("garbled ");
    QVERIFY(!garbled.isEmpty());
    const QByteArray seen = host.Drain();
    QCOMPARE(seen.size(), garbled.mid(8).toLongLong());
    QVERIFY(!seen.contains("RING"));
    QVERIFY(!seen.contains("+CSQ"));

    QVERIFY(host.SetRate(115200));
    QCOMPARE(Ask(sim, host, "AT+CSQ"), "\r\n+CSQ: 23,99\r\n" + kOk);
  }

  // A host that closes and opens again at once gets a fresh session, banner
  // and echo included, even though the device never looked unheld.
  void quickReopenStartsFreshSession() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {}));
    QVERIFY(!sim.NextEvent("banner").isEmpty());
    QCOMPARE(host.Drain(), kBanner);
    QVERIFY(EchoOff(sim, host));
    for (int round = 0; round < 3; ++round) {
      host.Close();
      QVERIFY(host.Open(sim.Device().toLocal8Bit(), 9600));
      QVERIFY(!sim.NextEvent("close").isEmpty());
      QVERIFY(!sim.NextEvent("open").isEmpty());
      QVERIFY(!sim.NextEvent("banner").isEmpty());
      QCOMPARE(host.Drain(), kBanner);
      QCOMPARE(Ask(sim, host, "ATE0"), "ATE0\r\n" + kOk);
    }
  }

  // A command begins at its AT prefix: noise before it on the line is
  // neither echoed nor part of the command, and a line without one is none.
  void commandBeginsAtItsPrefix() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--no-banner"}));  // echo on
    QVERIFY(
        host.Write("zz\x7f\x01"
                   "AT+CSQ\r\n"));
    QVERIFY(!sim.NextEvent("cmd AT+CSQ").isEmpty());
    QCOMPARE(host.Drain(), "AT+CSQ\r\n\r\n+CSQ: 23,99\r\n" + kOk);
    QCOMPARE(Ask(sim, host, "HELLO"), QByteArray());
  }

  // With --notices the module says unsolicited result codes of its own:
  // whole lines, framed as replies, at moments of its own, between a
  // command and its answer and between an answer's lines, never inside a
  // line nor while it reads a picture. Taken out, they leave the very
  // conversation a quiet module holds.
  void noticesAreWholeLinesBetweenTheReplies_data() {
    QTest::addColumn<int>("seed");
    QTest::newRow("seed 1") << 1;
    QTest::newRow("seed 2024") << 2024;
  }

  void noticesAreWholeLinesBetweenTheReplies() {
    QFETCH(int, seed);
    QTemporaryDir dir;
    const QString pictureFile = dir.filePath("picture.bin");
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host,
                    {"--no-banner", "--notices", QString::number(seed), "--mms-delay", "800",
                     "--picture-out", pictureFile}));
    QByteArray heard;
    const auto say = [&](const QByteArray& bytes, const QByteArray& event) {
      QVERIFY(host.Write(bytes));
      QVERIFY(!sim.NextEvent(event, 10000).isEmpty());
      heard += host.Drain(100);
    };
    const QByteArray picture = NoisePicture(3000);
    say("ATE0\r\n", "cmd ATE0");
    say("AT+ESIMS?\r\n", "cmd AT+ESIMS?");
    say("AT+COPS?\r\n", "cmd AT+COPS?");
    say("AT+CSQ\r\n", "cmd AT+CSQ");
    say("AT^MMSUPSTART\r\n", "upload-start");
    say(picture + "AT^MMSUPEND\r\n", "picture");
    say("AT^MMSSEND=13800000000\r\n", "mms-outcome");
    heard += host.ReadUntil("MMS SEND OK\r\n");

    // The codes a module sends on its own, other makes' lines and made-up
    // ones, spelled out here.
    static const QRegularExpression notice(
        QStringLiteral("\r\n(RING|NO CARRIER|Call Ready|"
                       "\\+(CRING|CLIP|CREG|CGREG|CEREG|CIEV|CMTI|CMT|CBM|CDS|CUSD|CTZV|"
                       "EIND|CGEV|CPIN|QIND|ECSQ|XYZ):[^\r\n]*)\r\n"));
    QString rest = QString::fromLatin1(heard);
    const qsizetype notices = rest.count(notice);
    rest.remove(notice);
    QCOMPARE(rest.toLatin1(), "ATE0\r\n" + kOk + "\r\n+ESIMS: 1\r\n" + kOk +
                                  "\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n" + kOk +
                                  "\r\n+CSQ: 23,99\r\n" + kOk + kOk + "\r\nPICTURE UPLOAD OK\r\n" +
                                  "\r\nMMS SENDING...\r\n" + "\r\nMMS SEND OK\r\n");
    // Each was told as an event once it was on its way; later ones may be
    // on their way still.
    QTest::qWait(200);
    qsizetype events = 0;
    for (const QByteArray& event : sim.Events()) events += event.startsWith("notice ");
    QVERIFY2(notices >= 1 && notices <= events,
             qPrintable(QStringLiteral("%1 of %2").arg(notices).arg(events)));
    // At least one fell between MMS SENDING... and the outcome, 800 ms apart.
    const QByteArray outcome = heard.mid(heard.indexOf("MMS SENDING..."));
    QVERIFY2(QString::fromLatin1(outcome.left(outcome.indexOf("MMS SEND OK"))).contains(notice),
             outcome.constData());
    QFile kept(pictureFile);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), picture);
  }

  void restartOnDemand() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--no-banner"}));
    QVERIFY(EchoOff(sim, host));
    sim.Command("restart");
    QVERIFY(!sim.NextEvent("restart").isEmpty());
    QVERIFY(!sim.NextEvent("banner").isEmpty());
    QCOMPARE(host.ReadUntil(kBanner), kBanner);
    QCOMPARE(Ask(sim, host, "AT+CSQ"), "AT+CSQ\r\n\r\n+CSQ: 23,99\r\n" + kOk);
  }

  void pacedReadingTakesLineTime() {
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--no-banner", "--paced"}));
    QVERIFY(EchoOff(sim, host));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(Upload(sim, host, SamplePicture(1280)));
    // 1293 bytes at 960 a second, less the 256 a line may hold in hand.
    QVERIFY2(timer.elapsed() >= 1000, qPrintable(QString::number(timer.elapsed())));
  }

  // A serial library puts back the echoing line it found when it closes;
  // what the module says at that moment must not come back to it as input.
  void wordsWaitWhileTheHostLineEchoes() {
    QTemporaryDir dir;
    const QString recordFile = dir.filePath("record.bin");
    ModsimProcess sim;
    PtyHost host;
    QVERIFY(Connect(sim, host, {"--no-banner", "--record", recordFile}));
    QVERIFY(EchoOff(sim, host));
    termios line{};
    QVERIFY(tcgetattr(host.Fd(), &line) == 0);
    line.c_lflag |= ECHO;
    QVERIFY(tcsetattr(host.Fd(), TCSANOW, &line) == 0);

    sim.Command("say \\r\\nRING\\r\\n");
    QVERIFY(!sim.NextEvent("say").isEmpty());
    QCOMPARE(host.Drain(200), QByteArray());
    line.c_lflag &= ~ECHO;
    QVERIFY(tcsetattr(host.Fd(), TCSANOW, &line) == 0);
    QCOMPARE(host.ReadUntil("RING\r\n"), QByteArray("\r\nRING\r\n"));

    // Nothing came back: the module holds only what the host wrote.
    host.Close();
    QVERIFY(!sim.NextEvent("close").isEmpty());
    QFile record(recordFile);
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll(), QByteArray("ATE0\r\n"));
  }
};

QTEST_GUILESS_MAIN(ModsimE2eTest)
#include "modsim_e2e_test.moc"
