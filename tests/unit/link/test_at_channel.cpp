// The AT channel against a fake window and port: bytes become lines, each
// answer goes to the command it answers and nowhere else, every other line
// is a notice by its kind, raw data holds the queue, and a command's time
// limit drops it. What the banner does: test_module_restart.cpp.

#include "dialogue_rig.h"
#include "support/expected.h"

#include <QtTest>

using namespace zel;
using namespace zel::test;

namespace {

struct Heard {
  QList<AtAnswer> answers;
  QList<AtAnswer> interims;
};

AtCommand Command(const QByteArray& bytes, Heard& heard, QList<QByteArray> prefixes = {}) {
  AtCommand command{.bytes = bytes, .prefixes = std::move(prefixes)};
  command.onAnswer = [&heard](const AtAnswer& answer) { heard.answers << answer; };
  command.onInterim = [&heard](const AtAnswer& answer) { heard.interims << answer; };
  return command;
}

}  // namespace

Q_DECLARE_METATYPE(zel::AnswerEnd)

class AtChannelTest : public QObject {
  Q_OBJECT
 private slots:
  // One command awaits; the module's bytes, fed one at a time.
  void answerGoesToItsCommand_data() {
    QTest::addColumn<int>("kind");  // 0 plain, 1 needs its information, 2 names its outcome
    QTest::addColumn<QByteArray>("module");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("end");
    QTest::addColumn<QByteArray>("finalLine");
    QTest::addColumn<QByteArrayList>("said");

    const int ok = int(AnswerEnd::Ok), error = int(AnswerEnd::Error);
    QTest::newRow("OK alone") << 0 << QByteArray("\r\nOK\r\n") << QByteArray("\r\nOK\r\n") << ok
                              << QByteArray("OK") << QByteArrayList{};
    QTest::newRow("information, then OK") << 1 << QByteArray("\r\n+CSQ: 23,99\r\n\r\nOK\r\n")
                                          << QByteArray("\r\n+CSQ: 23,99\r\n\r\nOK\r\n") << ok
                                          << QByteArray("OK") << QByteArrayList{};
    // What real modules say besides the codes anybody lists: never part of
    // the answer, never a delay, each a notice of its kind.
    QTest::newRow("a vendor's indication before the OK")
        << 0 << QByteArray("\r\n+QIND: SMS DONE\r\n\r\nOK\r\n") << QByteArray("\r\nOK\r\n") << ok
        << QByteArray("OK") << QByteArrayList{"notice +QIND: +QIND: SMS DONE"};
    QTest::newRow("a packet-domain event inside the answer")
        << 1 << QByteArray("\r\n+CSQ: 23,99\r\n\r\n+CGEV: ME PDN ACT 1\r\n\r\nOK\r\n")
        << QByteArray("\r\n+CSQ: 23,99\r\n\r\nOK\r\n") << ok << QByteArray("OK")
        << QByteArrayList{"notice +CGEV: +CGEV: ME PDN ACT 1"};
    QTest::newRow("lines on no list")
        << 0 << QByteArray("\r\n+XYZ: 7\r\n\r\nCall Ready\r\nmodem says hi\r\n\r\nOK\r\n")
        << QByteArray("\r\nOK\r\n") << ok << QByteArray("OK")
        << QByteArrayList{"notice other: +XYZ: 7", "notice Call Ready: Call Ready",
                          "notice other: modem says hi"};
    QTest::newRow("the command's echo")
        << 0 << QByteArray("AT+CSQ\r\n\r\nOK\r\n") << QByteArray("\r\nOK\r\n") << ok
        << QByteArray("OK") << QByteArrayList{"notice echo: AT+CSQ"};
    // A failure the module states is an answer: nothing waits on.
    QTest::newRow("ERROR") << 1 << QByteArray("\r\nERROR\r\n") << QByteArray("\r\nERROR\r\n")
                           << error << QByteArray("ERROR") << QByteArrayList{};
    QTest::newRow("+CME ERROR") << 1 << QByteArray("\r\n+CME ERROR: 10\r\n")
                                << QByteArray("\r\n+CME ERROR: 10\r\n") << error
                                << QByteArray("+CME ERROR: 10") << QByteArrayList{};
    QTest::newRow("+CMS ERROR") << 0 << QByteArray("\r\n+CMS ERROR: 500\r\n")
                                << QByteArray("\r\n+CMS ERROR: 500\r\n") << error
                                << QByteArray("+CMS ERROR: 500") << QByteArrayList{};
    QTest::newRow("its own outcome")
        << 2 << QByteArray("\r\nPICTURE UPLOAD OK\r\n") << QByteArray("\r\nPICTURE UPLOAD OK\r\n")
        << int(AnswerEnd::Outcome) << QByteArray("PICTURE UPLOAD OK") << QByteArrayList{};
    QTest::newRow("NUL bytes add nothing")
        << 0 << QByteArray("\r\n\0O\0K\r\n", 8) << QByteArray("\r\nOK\r\n") << ok
        << QByteArray("OK") << QByteArrayList{};
    QTest::newRow("bare line feeds") << 0 << QByteArray("\nOK\n") << QByteArray("\nOK\n") << ok
                                     << QByteArray("OK") << QByteArrayList{};
  }
  void answerGoesToItsCommand() {
    QFETCH(int, kind);
    QFETCH(QByteArray, module);
    QFETCH(QByteArray, answer);
    QFETCH(int, end);
    QFETCH(QByteArray, finalLine);
    QFETCH(QByteArrayList, said);
    DialogueRig rig;
    Heard heard;
    AtCommand command = Command("AT+CSQ\r\n", heard, {"+CSQ:"});
    command.needsInformation = kind == 1;
    if (kind == 2) command.outcomes = {QByteArrayView("PICTURE UPLOAD OK")};
    rig.Channel().Send(std::move(command));

    rig.Feed(module.chopped(1));
    QVERIFY(heard.answers.isEmpty());
    rig.Feed(module.right(1));
    QCOMPARE(heard.answers.size(), 1);
    QCOMPARE(heard.answers[0].bytes, answer);
    QCOMPARE(int(heard.answers[0].end), end);
    QCOMPARE(heard.answers[0].finalLine, finalLine);
    QCOMPARE(rig.events.Notices(), said);
    QCOMPARE(rig.Channel().PendingCount(), 0);
    // Each notice is in the monitor as the module said it, after its label.
    QCOMPARE(rig.panel.appends.size(), 1 + said.size());
  }

  void writeShowsTheCommand_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<QByteArray>("shown");  // empty: nothing shown
    QTest::addColumn<int>("pending");
    const QByteArray withNul("AT\0X\r\n", 6);
    QTest::newRow("command") << QByteArray("ATE0\r\n") << true << true << false
                             << expected::PcLabel() + "ATE0\r\n"
                             << 1;
    QTest::newRow("NUL: all written, shown up to it")
        << withNul << true << true << false << expected::PcLabel() + "AT" << 1;
    QTest::newRow("not logged") << withNul << false << true << false << QByteArray() << 1;
    // Shown all the same; nothing went out, so nothing awaits an answer.
    QTest::newRow("closed port") << QByteArray("AT+CSQ\r\n") << true << false << false
                                 << expected::PcLabel() + "AT+CSQ\r\n"
                                 << 0;
    QTest::newRow("failed write") << QByteArray("AT\r\n") << true << true << true
                                  << expected::PcLabel() + "AT\r\n"
                                  << 1;
  }
  void writeShowsTheCommand() {
    QFETCH(QByteArray, data);
    QFETCH(bool, logged);
    QFETCH(bool, portOpen);
    QFETCH(bool, writeFails);
    QFETCH(QByteArray, shown);
    QFETCH(int, pending);
    DialogueRig rig;
    rig.port.open = portOpen;
    rig.port.failWrites = writeFails;
    rig.Feed("\r\n+ESIMS: 1");  // a line cut short
    rig.Channel().Send({.bytes = data, .logged = logged});
    QCOMPARE(rig.Writes(), portOpen ? QByteArrayList{data} : QByteArrayList{});
    QCOMPARE(rig.Appends(), shown.isEmpty() ? QByteArrayList{} : QByteArrayList{shown});
    QCOMPARE(rig.Channel().PendingCount(), pending);
    // The line cut short went with the write: the next line stands alone.
    rig.Feed("\r\nRING\r\n");
    QCOMPARE(rig.events.Notices(), QByteArrayList{"notice RING: RING"});
  }

  // Once the front end is going away nothing is written or shown.
  void shutdownStopsEverything() {
    DialogueRig rig;
    rig.dialogue.BeginShutdown();
    QVERIFY(rig.dialogue.Closing());
    rig.Channel().Send({.bytes = "AT\r\n"});
    rig.dialogue.Show().SetStatus("x");
    rig.dialogue.Show().SetActionButtonsDisabled(false);
    rig.Feed("\r\nRING\r\n");
    QVERIFY(rig.port.writes.isEmpty());
    QVERIFY(rig.panel.appends.isEmpty());
    QVERIFY(rig.panel.statuses.isEmpty());
    QVERIFY(rig.panel.AllActionButtonsDisabled(true));
  }

  // The exit hook empties the command words (a command built after it goes
  // out as its bare tail) and the line being received.
  void releaseEmptiesTheCommandWords() {
    DialogueRig rig;
    QCOMPARE(rig.dialogue.Words().uploadStart, QByteArray("AT^MMSUPSTART"));
    QCOMPARE(rig.dialogue.Words().uploadEnd, QByteArray("AT^MMSUPEND"));
    QCOMPARE(rig.dialogue.Words().mmsSend, QByteArray("AT^MMSSEND"));
    rig.Feed("partial");
    rig.dialogue.ReleaseLinkState();
    QVERIFY(rig.dialogue.Words().uploadStart.isEmpty());
    QVERIFY(rig.dialogue.Words().uploadEnd.isEmpty());
    QVERIFY(rig.dialogue.Words().mmsSend.isEmpty());
    rig.Feed("\r\n");
    QVERIFY(rig.events.Notices().isEmpty());  // "partial" is gone: a blank line only
  }

  // Lines no command claims are notices, whatever they say, and go to no
  // handler; an outcome no pending command names is one too.
  void unclaimedLinesAreNotices() {
    DialogueRig rig;
    Heard heard;
    rig.Channel().Send(Command("AT+ESIMS?\r\n", heard, {"+ESIMS:"}));
    rig.Feed("\r\nMMS SEND OK\r\n\r\nRING\r\n\r\n+CREG: 1\r\n");
    QVERIFY(heard.answers.isEmpty());
    QCOMPARE(rig.events.Notices(), (QByteArrayList{"notice other: MMS SEND OK", "notice RING: RING",
                                                   "notice +CREG: +CREG: 1"}));
    QCOMPARE(rig.Appends().mid(1),
             (QByteArrayList{Replied("\r\nMMS SEND OK\r\n"), Replied("\r\nRING\r\n"),
                             Replied("\r\n+CREG: 1\r\n")}));
  }

  // Two commands await at once (a click while a query awaits): an OK goes
  // to the oldest that can take it, never to a query whose information has
  // not come.
  void eachOfTwoCommandsGetsItsOwnAnswer_data() {
    QTest::addColumn<bool>("queryFirst");
    QTest::newRow("rate switch, then a query") << false;
    QTest::newRow("an unanswered query, then the upload start") << true;
  }
  void eachOfTwoCommandsGetsItsOwnAnswer() {
    QFETCH(bool, queryFirst);
    DialogueRig rig;
    Heard plain, query;
    AtCommand q = Command("AT+ESIMS?\r\n", query, {"+ESIMS:"});
    q.needsInformation = true;
    if (queryFirst) rig.Channel().Send(std::move(q));
    rig.Channel().Send(Command("AT+IPR=115200\r\n", plain));
    if (!queryFirst) rig.Channel().Send(std::move(q));
    rig.Feed("\r\nOK\r\n");
    QCOMPARE(plain.answers.size(), 1);
    QVERIFY(query.answers.isEmpty());
    rig.Feed("\r\n+ESIMS: 1\r\n\r\nOK\r\n");
    QCOMPARE(query.answers.size(), 1);
    QCOMPARE(query.answers[0].bytes, QByteArray("\r\n+ESIMS: 1\r\n\r\nOK\r\n"));
    QCOMPARE(plain.answers.size(), 1);
  }

  // The MMS send's interim line leaves it pending; a line between it and
  // the outcome is a notice, and the outcome still comes through.
  void interimLineKeepsTheCommandPending() {
    DialogueRig rig;
    Heard heard;
    AtCommand send = Command("AT^MMSSEND=13800000000\r\n", heard);
    send.interim = "MMS SENDING...";
    send.outcomes = {QByteArrayView("MMS SEND OK"), QByteArrayView("MMS SEND FAIL")};
    rig.Channel().Send(std::move(send));
    rig.Feed("\r\nMMS SENDING...\r\n");
    QCOMPARE(heard.interims.size(), 1);
    QCOMPARE(heard.interims[0].bytes, QByteArray("\r\nMMS SENDING...\r\n"));
    rig.Feed("\r\n+CGEV: ME PDN ACT 1\r\n\r\nMMS SEND OK\r\n");
    QCOMPARE(heard.answers.size(), 1);
    QCOMPARE(heard.answers[0].bytes, QByteArray("\r\nMMS SEND OK\r\n"));
    QCOMPARE(int(heard.answers[0].end), int(AnswerEnd::Outcome));
    QCOMPARE(rig.events.Notices(), QByteArrayList{"notice +CGEV: +CGEV: ME PDN ACT 1"});
  }

  // While raw data holds the line, commands wait in the queue; they go out
  // after the first command given at the release.
  void commandsWaitForRawData() {
    DialogueRig rig;
    Heard heard;
    rig.Channel().HoldForRawData();
    QVERIFY(rig.panel.AllActionButtonsDisabled(true));
    rig.Channel().Send(Command("AT+COPS?\r\n", heard));
    bool written = false;
    rig.Channel().WriteRawData("picture", [&written](bool w) { written = w; });
    QTRY_VERIFY(written);
    QCOMPARE(rig.Writes(), QByteArrayList{"picture"});
    rig.Channel().ReleaseAfterRawData(Command("AT^MMSUPEND\r\n", heard));
    QCOMPARE(rig.Writes(), (QByteArrayList{"picture", "AT^MMSUPEND\r\n", "AT+COPS?\r\n"}));
    QCOMPARE(rig.Channel().PendingCount(), 2);
  }

  // A command with a time limit is dropped when it runs out, and named; a
  // late answer is then a notice. The window sets no limit.
  void timeLimitDropsTheCommand() {
    DialogueRig rig;
    Heard heard;
    rig.Channel().SetTimeoutPolicy([](const QByteArray&) { return 30; });
    rig.Channel().Send(Command("AT+CSQ\r\n", heard));
    QCOMPARE(rig.Channel().PendingCount(), 1);
    QTRY_COMPARE(rig.events.said, QByteArrayList{"timed out AT+CSQ"});
    QCOMPARE(rig.Channel().PendingCount(), 0);
    rig.Feed("\r\nOK\r\n");
    QVERIFY(heard.answers.isEmpty());
  }

  // A close ends the conversation: nothing awaits an answer on the next line.
  void closeDropsPendingCommands() {
    DialogueRig rig;
    Heard heard;
    rig.Channel().Send(Command("AT+IPR=9600\r\n", heard));
    rig.dialogue.ClosePort();
    QCOMPARE(rig.Channel().PendingCount(), 0);
    rig.port.open = true;
    rig.Feed("\r\nOK\r\n");
    QVERIFY(heard.answers.isEmpty());
  }

  // The same command asked for again before any of its answer came: one
  // answer serves, the first request is replaced.
  void sameCommandTwiceAwaitsOneAnswer() {
    DialogueRig rig;
    Heard first, second;
    rig.Channel().Send(Command("AT+CSQ\r\n", first));
    rig.Channel().Send(Command("AT+CSQ\r\n", second));
    QCOMPARE(rig.Channel().PendingCount(), 1);
    rig.Feed("\r\nOK\r\n");
    QVERIFY(first.answers.isEmpty());
    QCOMPARE(second.answers.size(), 1);
  }
};

QTEST_GUILESS_MAIN(AtChannelTest)
#include "test_at_channel.moc"
