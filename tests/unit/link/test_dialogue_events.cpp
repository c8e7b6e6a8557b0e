// The dialogue's named events, as a front end without a window hears them:
// which reply a handler recognised, which verdict the connection test gave,
// the rate switch's end, the notices by kind, a refusal, and every received
// byte. The module's answers are spelled out as a module sends them.

#include "dialogue_rig.h"
#include "link/dialogue_events.h"

#include <QtTest>

using zel::DialogueEvents;
using zel::ModuleReply;
using zel::Verdict;
using zel::test::DialogueRig;

namespace {

// Writes each event as a short line, in order.
class Recorder : public DialogueEvents {
 public:
  // Each event becomes one line here, appended in arrival order, so a test can compare the whole
  // sequence with a single QCOMPARE.
  QStringList events;
  // Counts every byte reported through ByteReceived, including bytes that later turn out to be
  // notices, echoes or refusals.
  int bytes = 0;

  void ByteReceived(uint8_t) override { ++bytes; }
  void ReplyMatched(ModuleReply reply, const QByteArray& text) override {
    // Names are looked up by the enumerator's integer value, so this array must list them in
    // ModuleReply's declaration order; a reordered enum would print the wrong name.
    static const char* const names[] = {"Banner",           "EchoOffConfirmed", "Ok",
                                        "PictureUploadOk",  "FileSystemError",  "Error",
                                        "PictureDataError", "MmsSending",       "MmsSendOk",
                                        "MmsSendFail",      "SimAnswer",        "OperatorAnswer",
                                        "SignalAnswer"};
    // The reply text is percent-encoded so that framing shows up; for example "\r\nOK\r\n" prints
    // as %0D%0AOK%0D%0A and "+" prints as %2B.
    events << QStringLiteral("reply %1 [%2]")
                  .arg(QLatin1String(names[int(reply)]),
                       QString::fromLatin1(text.toPercentEncoding()));
  }
  void VerdictGiven(Verdict verdict) override {
    // This array is indexed by int(verdict), so it must follow Verdict's declaration order.
    static const char* const names[] = {"SimPresent",    "SimAbsent",    "Registered",
                                        "NotRegistered", "SignalNormal", "SignalAbnormal"};
    events << QStringLiteral("verdict %1").arg(QLatin1String(names[int(verdict)]));
  }
  void RateSwitched(int rate) override { events << QStringLiteral("rate %1").arg(rate); }
  void Notice(QByteArrayView kind, const QByteArray& bytes) override {
    events << QStringLiteral("notice %1 [%2]")
                  .arg(QString::fromLatin1(kind), QString::fromLatin1(bytes.toPercentEncoding()));
  }
  void ModuleRefused(const QByteArray& command, const QByteArray& line) override {
    // The command is trimmed, so "ATE0\r\n" prints as "ATE0", while the refusing line is printed
    // as it arrives.
    events << QStringLiteral("refused %1 [%2]")
                  .arg(QString::fromLatin1(command.trimmed()), QString::fromLatin1(line));
  }
};

// Canned answers framed with CR LF around both the information line and OK, the way the rows below
// expect the module to send them.
const QByteArray kSimAnswer = "\r\n+ESIMS: 1\r\n\r\nOK\r\n";
const QByteArray kOperatorAnswer = "\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n";
const QByteArray kSignalAnswer = "\r\n+CSQ: 23,99\r\n\r\nOK\r\n";

}  // namespace

class DialogueEventsTest : public QObject {
  Q_OBJECT

 private slots:
  void connectionTest_data();
  void connectionTest();
  void replies_data();
  void replies();
  void echo();
  void rateSwitch();
  void silentWithoutListener();
};

// Each row lists the three answers and the full event sequence; a failing verdict ends the
// sequence early.
void DialogueEventsTest::connectionTest_data() {
  QTest::addColumn<QByteArray>("sim");
  QTest::addColumn<QByteArray>("op");
  QTest::addColumn<QByteArray>("signal");
  QTest::addColumn<QStringList>("expected");

  // This is kSimAnswer percent-encoded; it is shared by the rows where the SIM check passes.
  const QString simReply = "reply SimAnswer [%0D%0A%2BESIMS%3A%201%0D%0A%0D%0AOK%0D%0A]";
  const QString opReply =
      "reply OperatorAnswer [%0D%0A%2BCOPS%3A%200%2C0%2C%22CHINA%20MOBILE%22%0D%0A%0D%0AOK%0D%0A]";
  QTest::newRow("all well")
      << kSimAnswer << kOperatorAnswer << kSignalAnswer
      << QStringList{simReply,
                     "verdict SimPresent",
                     opReply,
                     "verdict Registered",
                     "reply SignalAnswer [%0D%0A%2BCSQ%3A%2023%2C99%0D%0A%0D%0AOK%0D%0A]",
                     "verdict SignalNormal"};
  // After SimAbsent no operator or signal reply is recorded, even though the test still delivers
  // three times, so the test stops at the first failing check.
  QTest::newRow("no SIM")
      << QByteArray("\r\n+ESIMS: 0\r\n\r\nOK\r\n") << kOperatorAnswer << kSignalAnswer
      << QStringList{"reply SimAnswer [%0D%0A%2BESIMS%3A%200%0D%0A%0D%0AOK%0D%0A]",
                     "verdict SimAbsent"};
  QTest::newRow("not registered")
      << kSimAnswer << QByteArray("\r\n+COPS: 0\r\n\r\nOK\r\n") << kSignalAnswer
      << QStringList{simReply, "verdict SimPresent",
                     "reply OperatorAnswer [%0D%0A%2BCOPS%3A%200%0D%0A%0D%0AOK%0D%0A]",
                     "verdict NotRegistered"};
  // Only the CSQ value differs from "all well": 6 instead of 23 turns SignalNormal into
  // SignalAbnormal.
  QTest::newRow("weak signal")
      << kSimAnswer << kOperatorAnswer << QByteArray("\r\n+CSQ: 6,99\r\n\r\nOK\r\n")
      << QStringList{simReply,
                     "verdict SimPresent",
                     opReply,
                     "verdict Registered",
                     "reply SignalAnswer [%0D%0A%2BCSQ%3A%206%2C99%0D%0A%0D%0AOK%0D%0A]",
                     "verdict SignalAbnormal"};
}

void DialogueEventsTest::connectionTest() {
  QFETCH(QByteArray, sim);
  QFETCH(QByteArray, op);
  QFETCH(QByteArray, signal);
  QFETCH(QStringList, expected);

  DialogueRig rig;
  Recorder recorder;
  // The recorder must be installed before Start, otherwise the first query's events would be
  // missed.
  rig.dialogue.Channel().SetEvents(&recorder);
  // The keys are the exact command bytes including "\r\n", so a command written in any other form
  // gets no answer.
  rig.answers = {{"AT+ESIMS?\r\n", sim}, {"AT+COPS?\r\n", op}, {"AT+CSQ\r\n", signal}};
  rig.dialogue.Test().Start();
  // One delivery for each of the three queries, SIM, operator and signal, in the order the test
  // sends them.
  for (int step = 0; step < 3; ++step) rig.Deliver();
  QCOMPARE(recorder.events, expected);
}

void DialogueEventsTest::replies_data() {
  QTest::addColumn<bool>("echoOffAwaits");
  QTest::addColumn<QByteArray>("received");
  QTest::addColumn<QStringList>("expected");

  // A line before the banner is a line of its own.
  QTest::newRow("banner after noise")
      << false << QByteArray("xx\r\n+EIND: 128  ready!\r\n")
      << QStringList{"notice other [xx%0D%0A]", "reply Banner [%2BEIND%3A%20128%20%20ready%21]"};
  QTest::newRow("echo off confirmed")
      << true << QByteArray("ATE0\r\n\r\nOK\r\n")
      << QStringList{"reply EchoOffConfirmed [ATE0%0D%0A%0D%0AOK%0D%0A]"};
  // Without the echoed "ATE0" line, a bare OK still confirms echo-off.
  QTest::newRow("echo off, the bare OK")
      << true << QByteArray("\r\nOK\r\n") << QStringList{"reply EchoOffConfirmed [%0D%0AOK%0D%0A]"};
  // ERROR in answer to the awaited ATE0 produces only a refusal and no reply event.
  QTest::newRow("echo off refused")
      << true << QByteArray("ATE0\r\n\r\nERROR\r\n") << QStringList{"refused ATE0 [ERROR]"};
  // An answer nobody awaits is notices, line by line; so is an outcome.
  QTest::newRow("unawaited answer")
      << false << kSimAnswer
      << QStringList{"notice other [%0D%0A%2BESIMS%3A%201%0D%0A]", "notice other [%0D%0AOK%0D%0A]"};
  // PICTURE UPLOAD OK with no upload awaiting it is reported as an ordinary notice.
  QTest::newRow("unawaited outcome")
      << false << QByteArray("\r\nPICTURE UPLOAD OK\r\n")
      << QStringList{"notice other [%0D%0APICTURE%20UPLOAD%20OK%0D%0A]"};
  // What the module says on its own is heard as a notice, before the
  // answer after it.
  QTest::newRow("notice, then OK") << true << QByteArray("\r\n+CIEV: 2,3\r\n\r\nOK\r\n")
                                   << QStringList{"notice +CIEV [%0D%0A%2BCIEV%3A%202%2C3%0D%0A]",
                                                  "reply EchoOffConfirmed [%0D%0AOK%0D%0A]"};
}

void DialogueEventsTest::replies() {
  QFETCH(bool, echoOffAwaits);
  QFETCH(QByteArray, received);
  QFETCH(QStringList, expected);

  DialogueRig rig;
  Recorder recorder;
  rig.dialogue.Channel().SetEvents(&recorder);
  // When the row's flag is set, the dialogue awaits the echo-off confirmation; otherwise nothing
  // is awaited, so lines can only become notices or the banner.
  if (echoOffAwaits) rig.dialogue.SwitchEchoOff();
  rig.Feed(received);
  QCOMPARE(recorder.events, expected);
  // The byte count must equal the whole input, so bytes set aside as notices are still reported
  // one by one.
  QCOMPARE(recorder.bytes, received.size());
}

// The echo of a command sent, as the runner hears it.
void DialogueEventsTest::echo() {
  DialogueRig rig;
  Recorder recorder;
  rig.dialogue.Channel().SetEvents(&recorder);
  // The operator answer is empty, so the sequence ends at the SIM verdict and the test only checks
  // how the echo was split off.
  rig.answers = {{"AT+ESIMS?\r\n", "AT+ESIMS?\r\n" + kSimAnswer}, {"AT+COPS?\r\n", QByteArray()}};
  rig.dialogue.Test().Start();
  // A single delivery: the echo comes first as "notice echo", then the SIM reply still matches as
  // if the echo had not been there.
  rig.Deliver();
  QCOMPARE(recorder.events,
           (QStringList{"notice echo [AT%2BESIMS%3F%0D%0A]",
                        "reply SimAnswer [%0D%0A%2BESIMS%3A%201%0D%0A%0D%0AOK%0D%0A]",
                        "verdict SimPresent"}));
}

void DialogueEventsTest::rateSwitch() {
  DialogueRig rig;
  Recorder recorder;
  rig.dialogue.Channel().SetEvents(&recorder);
  rig.answers = {{"AT+IPR=115200\r\n", "\r\nOK\r\n"}};
  // The rate has to be chosen before SwitchModuleBaudRate, which sends AT+IPR=115200 as keyed in
  // answers.
  rig.dialogue.Rate().SetNextSwitchRate(zel::SwitchRate::Bps115200);
  rig.dialogue.Rate().SwitchModuleBaudRate();
  rig.Deliver();
  // The OK reply comes before "rate 115200", so the switch is reported only after the module
  // accepts it.
  QCOMPARE(recorder.events, (QStringList{"reply Ok [%0D%0AOK%0D%0A]", "rate 115200"}));
  // After the switch the rig's port is left closed.
  QVERIFY(!rig.port.open);
}

// The window sets no listener: the dialogue runs as before.
void DialogueEventsTest::silentWithoutListener() {
  DialogueRig rig;
  rig.answers = {{"AT+ESIMS?\r\n", kSimAnswer}};
  rig.dialogue.Test().Start();
  rig.Deliver();
  // With no listener set, the dialogue still moves on to AT+COPS? after the SIM answer, so a
  // missing listener does not stop the exchange.
  QCOMPARE(rig.Writes(), (QByteArrayList{"AT+ESIMS?\r\n", "AT+COPS?\r\n"}));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no window is created.
QTEST_GUILESS_MAIN(DialogueEventsTest)
#include "test_dialogue_events.moc"
