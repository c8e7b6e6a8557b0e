// The command channel and the waits: SendToModule against a fake port,
// Delay and ProcessEvents against the event loop, the exit hook.

#include "dialogue_rig.h"
#include "support/expected.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace zel;
using namespace zel::test;

// Drives the dialogue's command channel and its waits through a DialogueRig, whose fake port
// records writes and whose panel records what the window shows. SendToModule is checked for its
// result, what reaches the port, what the monitor shows and the receive buffer it empties. Delay
// and ProcessEvents are checked against timers and queued calls on the real event loop. After
// BeginShutdown every wait, send and panel update must do nothing, and ReleaseLinkState must act
// only on its first call.
class CommandChannelTest : public QObject {
  Q_OBJECT
 private slots:
  void send_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("shown");  // empty: nothing shown

    // Built with an explicit length of six, because the C-string constructor would stop at the
    // NUL; the rows then show the port getting all six bytes while the monitor shows only what
    // comes before the NUL.
    const QByteArray withNul("AT\0X\r\n", 6);
    QTest::newRow("command") << QByteArray("ATE0\r\n") << true << true << false << true
                             << expected::PcLabel() + "ATE0\r\n";
    QTest::newRow("NUL: all written, shown up to it")
        << withNul << true << true << false << true << expected::PcLabel() + "AT";
    QTest::newRow("chunk without echo")
        << withNul << false << true << false << true << QByteArray();
    // With the port closed the send returns false and the port gets nothing, yet the monitor still
    // shows the command.
    QTest::newRow("closed port: echo all the same")
        << QByteArray("AT+CSQ\r\n") << true << false << false << false
        << expected::PcLabel() + "AT+CSQ\r\n";
    // The fake port keeps a failed write in its list, so this row expects the write and the echo
    // but a false result.
    QTest::newRow("failed write") << QByteArray("AT\r\n") << true << true << true << false
                                  << expected::PcLabel() + "AT\r\n";
  }
  void send() {
    QFETCH(QByteArray, data);
    QFETCH(bool, echo);
    QFETCH(bool, portOpen);
    QFETCH(bool, writeFails);
    QFETCH(bool, result);
    QFETCH(QByteArray, shown);
    DialogueRig rig;
    rig.port.open = portOpen;
    rig.port.failWrites = writeFails;
    // Leaves a partial SIM answer in the receive buffer, so each row can show that the send
    // empties it whether or not the write succeeds.
    rig.Feed("\r\n+ESIMS: 1\r\n");  // an unfinished reply
    QVERIFY(!rig.State().receiveBuffer.IsEmpty());

    QCOMPARE(rig.dialogue.SendToModule(data, echo), result);
    QVERIFY(rig.State().receiveBuffer.IsEmpty());
    QCOMPARE(rig.Writes(), portOpen ? QByteArrayList{data} : QByteArrayList{});
    QCOMPARE(rig.Appends(), shown.isEmpty() ? QByteArrayList{} : QByteArrayList{shown});
    // The emptied buffer matches from scratch: the old prefix is gone.
    rig.dialogue.Test().SetSimQueryPending(true);
    // A bare OK with no +ESIMS line before it must leave the SIM query pending.
    rig.Feed("\r\n\r\nOK\r\n");
    QVERIFY(rig.State().simQueryPending);
  }

  void actionButtonsOnly() {
    DialogueRig rig;
    rig.panel.portBoxEnabled = false;
    // These values are set before both calls and must survive them: only the action buttons follow
    // SetActionButtonsDisabled.
    rig.panel.toggleCaption = expected::CaptionClose();
    rig.dialogue.SetActionButtonsDisabled(false);
    QVERIFY(rig.panel.AllActionButtonsDisabled(false));
    rig.dialogue.SetActionButtonsDisabled(true);
    QVERIFY(rig.panel.AllActionButtonsDisabled(true));
    QVERIFY(!rig.panel.portBoxEnabled);
    QVERIFY(rig.panel.rateBoxEnabled);
    QCOMPARE(rig.panel.toggleCaption, expected::CaptionClose());
  }

  void delayWaitsAndDispatches() {
    DialogueRig rig;
    bool ran = false;
    // A zero timer queued before the wait runs only if Delay turns the event loop instead of
    // sleeping.
    QTimer::singleShot(0, [&] { ran = true; });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(rig.dialogue.Delay(30));
    QVERIFY(clock.elapsed() >= 30);
    QVERIFY(ran);

    QVERIFY(rig.dialogue.Delay(0));
    QVERIFY(rig.dialogue.Delay(-5));
  }

  // A wait nested in a wait holds the outer one up, never the reverse.
  void nestedDelay() {
    DialogueRig rig;
    bool innerResult = false;
    // The inner 40 ms wait starts from a timer inside the outer 5 ms wait, so the outer returns
    // only after the inner, at least 40 ms in all.
    QTimer::singleShot(0, [&] { innerResult = rig.dialogue.Delay(40); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(rig.dialogue.Delay(5));
    QVERIFY(innerResult);
    QVERIFY(clock.elapsed() >= 40);
  }

  void processEventsRunsWhatIsPending() {
    DialogueRig rig;
    int runs = 0;
    QMetaObject::invokeMethod(
        qApp, [&] { ++runs; }, Qt::QueuedConnection);
    QVERIFY(rig.dialogue.ProcessEvents());
    QCOMPARE(runs, 1);
  }

  // Once the window is closing every wait returns false at once, also the
  // one under way, and the window's controls are no longer touched.
  void shutdown() {
    DialogueRig rig;
    // Shutdown begins about 5 ms into a 5 s wait; the 2 s bound shows that wait ending early with
    // false.
    QTimer::singleShot(5, [&] { rig.dialogue.BeginShutdown(); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!rig.dialogue.Delay(5000));
    QVERIFY(clock.elapsed() < 2000);

    clock.restart();
    QVERIFY(!rig.dialogue.Delay(1000));
    QVERIFY(!rig.dialogue.ProcessEvents());
    QVERIFY(clock.elapsed() < 500);

    QVERIFY(!rig.dialogue.SendToModule("AT\r\n", true));
    rig.dialogue.SetStatus("x");
    // The buttons staying disabled after this call with false shows that the call was ignored.
    rig.dialogue.SetActionButtonsDisabled(false);
    QVERIFY(rig.port.writes.isEmpty());
    QVERIFY(rig.panel.appends.isEmpty());
    QVERIFY(rig.panel.statuses.isEmpty());
    QVERIFY(rig.panel.AllActionButtonsDisabled(true));
  }

  void releaseRunsOnce() {
    DialogueRig rig;
    // The three command texts are set when the rig is built; the first release empties them along
    // with the receive buffer.
    QCOMPARE(rig.State().uploadStartCommand, QByteArray("AT^MMSUPSTART"));
    QCOMPARE(rig.State().uploadEndCommand, QByteArray("AT^MMSUPEND"));
    QCOMPARE(rig.State().mmsSendCommand, QByteArray("AT^MMSSEND"));
    rig.Feed("partial");

    rig.dialogue.ReleaseLinkState();
    QVERIFY(rig.dialogue.Released());
    QVERIFY(rig.State().uploadStartCommand.isEmpty());
    QVERIFY(rig.State().uploadEndCommand.isEmpty());
    QVERIFY(rig.State().mmsSendCommand.isEmpty());
    QVERIFY(rig.State().receiveBuffer.IsEmpty());

    // A second run would empty the buffer again.
    rig.Feed("partial");
    // The bytes fed after the first release are still there, so this second call did nothing.
    rig.dialogue.ReleaseLinkState();
    QCOMPARE(rig.State().receiveBuffer.Bytes(), QByteArray("partial"));
  }
};

QTEST_GUILESS_MAIN(CommandChannelTest)
#include "test_command_channel.moc"
