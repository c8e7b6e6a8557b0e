// The reply dispatcher against a fake window and port: which row fires on
// which byte, what it leaves in the monitor, the status label, the flags and
// on the wire.

#include "dialogue_rig.h"
#include "support/expected.h"

#include <QTimer>
#include <QtTest>

using namespace zel;
using namespace zel::test;

namespace {

// The two spaces before 'ready!' are part of what row 1 matches: the 'banner with one space' row
// below expects no reaction to a single space.
const QByteArray kBanner = "+EIND: 128  ready!";
const QByteArray kOk = "\r\nOK\r\n";

}  // namespace

// Drives a DialogueRig by setting pending flags and feeding module bytes, then checks what reached
// the monitor, the status label, the port, the flags and the receive buffer.
class ReplyDispatcherTest : public QObject {
  Q_OBJECT
 private slots:
  // Each reply, fed byte by byte: nothing happens before its last byte, and
  // that byte does exactly what its row says.
  void rowFiresOnItsLastByte_data() {
    // flags is the bitmask of pending work set before the reply, and flagsAfter is the one
    // expected after it. appends are the monitor entries in order, and writes are the bytes sent
    // to the port.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArrayList>("appends");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<int>("flagsAfter");
    QTest::addColumn<bool>("actionButtonsEnabled");

    // An empty status stands for no status change at all: the test then expects an empty statuses
    // list.
    const QByteArray none;
    // Each answer is its prefix line followed by a blank line and OK, the shape the SIM, operator
    // and signal steps wait for.
    const QByteArray sim = "\r\n+ESIMS: 1\r\n\r\nOK\r\n";
    const QByteArray noSim = "\r\n+ESIMS: 0\r\n\r\nOK\r\n";
    const QByteArray cops = "\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n";
    const QByteArray noCops = "\r\n+COPS: 0\r\n\r\nOK\r\n";
    const QByteArray csq = "\r\n+CSQ: 23,99\r\n\r\nOK\r\n";

    QTest::newRow("1 banner") << 0 << kBanner << QByteArrayList{Replied(kBanner), Sent("ATE0\r\n")}
                              << none << QByteArrayList{"ATE0\r\n"} << 0 << false;
    // The banner clears only the upload-start bit; kSim and kBaud9600 pass through unchanged.
    QTest::newRow("1 banner drops an unanswered upload start")
        << int(kUploadStart | kSim | kBaud9600) << kBanner
        << QByteArrayList{Replied(kBanner), Sent("ATE0\r\n")} << none << QByteArrayList{"ATE0\r\n"}
        << int(kSim | kBaud9600) << false;
    // Unlike the other rows, the echo-off reply is logged behind the GPRS label break rather than
    // through Replied, and nothing is written.
    QTest::newRow("2 echo off") << 0 << QByteArray("ATE0\r\n\r\nOK\r\n")
                                << QByteArrayList{expected::GprsLabelBreak() + "ATE0\r\n\r\nOK\r\n"}
                                << expected::StatusEchoOff() << QByteArrayList{} << 0 << false;
    QTest::newRow("3 bare OK") << 0 << kOk << QByteArrayList{Replied(kOk)} << none
                               << QByteArrayList{} << 0 << false;
    QTest::newRow("4 picture upload OK")
        << 0 << QByteArray("\r\nPICTURE UPLOAD OK\r\n")
        << QByteArrayList{Replied("\r\nPICTURE UPLOAD OK\r\n")} << expected::StatusPictureUploaded()
        << QByteArrayList{} << int(kUploaded) << false;
    QTest::newRow("5 file system error")
        << 0 << QByteArray("\r\nFile system ERROR!\r\n")
        << QByteArrayList{Replied("\r\nFile system ERROR!\r\n")}
        << expected::StatusFileSystemError() << QByteArrayList{} << 0 << false;
    // With an upload start pending, the error clears it and logs a refusal line, while the pending
    // 9600 switch survives.
    QTest::newRow("5 file system error refuses the upload start")
        << int(kUploadStart | kBaud9600) << QByteArray("\r\nFile system ERROR!\r\n")
        << QByteArrayList{Replied("\r\nFile system ERROR!\r\n"), expected::UploadRefusedByModule()}
        << expected::StatusFileSystemError() << QByteArrayList{} << int(kBaud9600) << false;
    // Here the rate-switch bit is the one cleared: kSim | kBaud9600 leaves kSim, and no refusal
    // line appears.
    QTest::newRow("6 error keeps a query's flag, refuses the rate switch")
        << int(kSim | kBaud9600) << QByteArray("\r\nERROR\r\n")
        << QByteArrayList{Replied("\r\nERROR\r\n")} << none << QByteArrayList{} << int(kSim)
        << false;
    QTest::newRow("6 error refuses the upload start")
        << int(kUploadStart) << QByteArray("\r\nERROR\r\n")
        << QByteArrayList{Replied("\r\nERROR\r\n"), expected::UploadRefusedByModule()} << none
        << QByteArrayList{} << 0 << false;
    // As with the bare OK, the upload start goes first: the rate switch waits.
    QTest::newRow("6 error refuses the upload start, not the rate switch")
        << int(kUploadStart | kBaud115200) << QByteArray("\r\nERROR\r\n")
        << QByteArrayList{Replied("\r\nERROR\r\n"), expected::UploadRefusedByModule()} << none
        << QByteArrayList{} << int(kBaud115200) << false;
    // A picture data error neither sets a status nor clears kUploaded.
    QTest::newRow("7 picture data error keeps uploaded")
        << int(kUploaded) << QByteArray("\r\nPICTURE DATA ERROR\r\n")
        << QByteArrayList{Replied("\r\nPICTURE DATA ERROR\r\n")} << none << QByteArrayList{}
        << int(kUploaded) << false;
    QTest::newRow("8 sending") << 0 << QByteArray("\r\nMMS SENDING...\r\n")
                               << QByteArrayList{Replied("\r\nMMS SENDING...\r\n")}
                               << expected::StatusMmsSending() << QByteArrayList{} << 0 << false;
    // Rows 9 and 10 are the only ones here whose actionButtonsEnabled is true.
    QTest::newRow("9 sent") << 0 << QByteArray("\r\nMMS SEND OK\r\n")
                            << QByteArrayList{Replied("\r\nMMS SEND OK\r\n")}
                            << expected::StatusMmsSent() << QByteArrayList{} << 0 << true;
    QTest::newRow("10 send failed") << 0 << QByteArray("\r\nMMS SEND FAIL\r\n")
                                    << QByteArrayList{Replied("\r\nMMS SEND FAIL\r\n")}
                                    << expected::StatusMmsFailed() << QByteArrayList{} << 0 << true;
    // The SIM step hands over to the operator step: kSim becomes kOperator and AT+COPS? is
    // written. With no SIM, the flag is simply cleared.
    QTest::newRow("11 SIM present")
        << int(kSim) << sim
        << QByteArrayList{Replied(sim), expected::VerdictSimPresent(), Sent("AT+COPS?\r\n")} << none
        << QByteArrayList{"AT+COPS?\r\n"} << int(kOperator) << false;
    QTest::newRow("11 no SIM") << int(kSim) << noSim
                               << QByteArrayList{Replied(noSim), expected::VerdictSimAbsent()}
                               << none << QByteArrayList{} << 0 << false;
    QTest::newRow("12 registered")
        << int(kOperator) << cops
        << QByteArrayList{Replied(cops), expected::VerdictRegistered(), Sent("AT+CSQ\r\n")} << none
        << QByteArrayList{"AT+CSQ\r\n"} << int(kSignal) << false;
    // '+COPS: 0' without an operator name logs only the reply, with no verdict, and clears
    // kOperator without a next command.
    QTest::newRow("12 not registered")
        << int(kOperator) << noCops << QByteArrayList{Replied(noCops)} << none << QByteArrayList{}
        << 0 << false;
    QTest::newRow("13 signal") << int(kSignal) << csq
                               << QByteArrayList{Replied(csq), expected::VerdictSignalNormal()}
                               << none << QByteArrayList{} << 0 << false;
    // The answer's prefix and OK come in the other order: the step still
    // waits for the later of the two.
    QTest::newRow("13 prefix after the OK")
        << int(kSignal) << QByteArray("\r\n\r\nOK\r\n+CSQ:")
        << QByteArrayList{Replied("\r\n\r\nOK\r\n+CSQ:"), expected::VerdictSignalAbnormal()} << none
        << QByteArrayList{} << 0 << false;
  }
  // Splitting off the last byte shows the match is made on the completing byte; for kOk,
  // '\r\nOK\r' is fed first and then '\n'. Before that byte, nothing may be logged, written or
  // changed and the bytes must sit in the buffer; after it, the buffer must be empty.
  void rowFiresOnItsLastByte() {
    QFETCH(int, flags);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArrayList, appends);
    QFETCH(QByteArray, status);
    QFETCH(QByteArrayList, writes);
    QFETCH(int, flagsAfter);
    QFETCH(bool, actionButtonsEnabled);

    DialogueRig rig;
    rig.SetFlags(flags);
    rig.Feed(reply.chopped(1));
    QVERIFY2(rig.panel.appends.isEmpty(), rig.panel.Monitor().constData());
    QVERIFY(rig.panel.statuses.isEmpty());
    QVERIFY(rig.port.writes.isEmpty());
    QCOMPARE(rig.State().receiveBuffer.Bytes(), reply.chopped(1));
    QCOMPARE(rig.Flags(), flags);

    rig.Feed(reply.right(1));
    QCOMPARE(rig.Appends(), appends);
    QCOMPARE(rig.panel.statuses, status.isEmpty() ? QList<QByteArray>{} : QList{status});
    QCOMPARE(rig.Writes(), writes);
    QCOMPARE(rig.Flags(), flagsAfter);
    QVERIFY(rig.State().receiveBuffer.IsEmpty());
    QVERIFY(rig.panel.AllActionButtonsDisabled(!actionButtonsEnabled));
  }

  // What must not match: the buffer is kept for whatever comes later.
  void unmatchedRepliesStay_data() {
    // None of these may fire: the checks require no output, no close and a buffer holding exactly
    // the fed bytes.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("SIM answer nobody awaits") << 0 << QByteArray("\r\n+ESIMS: 1\r\n\r\nOK\r\n");
    QTest::newRow("operator answer while SIM awaited")
        << int(kSim) << QByteArray("\r\n+COPS: 0,0,\"X\"\r\n\r\nOK\r\n");
    // The bare-OK row needs the buffer to equal the framed OK, so leading text keeps it from
    // firing even with an upload start and a rate switch pending. The extra blank line in the next
    // row blocks it the same way.
    QTest::newRow("OK after other text")
        << int(kBaud115200 | kUploadStart) << QByteArray("junk\r\nOK\r\n");
    QTest::newRow("OK after a blank line") << int(kBaud9600) << QByteArray("\r\n\r\nOK\r\n");
    QTest::newRow("lower case") << 0 << QByteArray("\r\nok\r\n");
    // A lead byte before the banner hides it, since the receive buffer matches only at character
    // starts.
    QTest::newRow("banner after a lead byte") << 0
                                              << QByteArray(
                                                     "\xB0"
                                                     "+EIND: 128  ready!");
    QTest::newRow("banner with one space") << 0 << QByteArray("+EIND: 128 ready!");
    // The signal step needs the OK as well as the prefix, so the prefix alone changes nothing.
    QTest::newRow("signal prefix with a space needs OK")
        << int(kSignal) << QByteArray("\r\n+CSQ: 23,99\r\n");
  }
  void unmatchedRepliesStay() {
    QFETCH(int, flags);
    QFETCH(QByteArray, bytes);
    DialogueRig rig;
    rig.SetFlags(flags);
    rig.Feed(bytes);
    QVERIFY2(rig.panel.appends.isEmpty(), rig.panel.Monitor().constData());
    QVERIFY(rig.panel.statuses.isEmpty());
    QVERIFY(rig.port.writes.isEmpty());
    QCOMPARE(rig.port.closeCalls, 0);
    QCOMPARE(rig.Flags(), flags);
    QCOMPARE(rig.State().receiveBuffer.Bytes(), bytes);
  }

  // Row 3's cases, tried in order A, B, C after the OK has been logged.
  void bareOkCases_data() {
    // streamed is whether the picture streamer ran and portClosed whether the port was closed
    // once; statuses lists the status texts in order.
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("streamed");
    QTest::addColumn<bool>("portClosed");
    QTest::addColumn<int>("flagsAfter");
    QTest::addColumn<QByteArrayList>("statuses");
    QTest::newRow("C: nothing pending") << 0 << false << false << 0 << QByteArrayList{};
    QTest::newRow("A: upload start") << int(kUploadStart) << true << false << 0 << QByteArrayList{};
    // With an upload start pending, case A consumes it and leaves both rate bits for a later OK.
    QTest::newRow("A wins over B") << int(kUploadStart | kBaud115200 | kBaud9600) << true << false
                                   << int(kBaud115200 | kBaud9600) << QByteArrayList{};
    QTest::newRow("B: 9600") << int(kBaud9600) << false << true << 0
                             << QByteArrayList{expected::StatusRate9600Set()};
    QTest::newRow("B: 115200") << int(kBaud115200) << false << true << 0
                               << QByteArrayList{expected::StatusRate115200Set()};
    // With both rate bits set, both are cleared, the 9600 status comes before the 115200 one, and
    // the port is still closed only once.
    QTest::newRow("B: both, 115200 last")
        << int(kBaud115200 | kBaud9600) << false << true << 0
        << QByteArrayList{expected::StatusRate9600Set(), expected::StatusRate115200Set()};
    // The bare OK leaves query and upload flags alone.
    QTest::newRow("C: test flags untouched")
        << int(kSim | kOperator | kUploaded) << false << false << int(kSim | kOperator | kUploaded)
        << QByteArrayList{};
  }
  void bareOkCases() {
    QFETCH(int, flags);
    QFETCH(bool, streamed);
    QFETCH(bool, portClosed);
    QFETCH(int, flagsAfter);
    QFETCH(QByteArrayList, statuses);
    DialogueRig rig;
    int streams = 0;
    // Starts true so that a streamer run with the upload bit still set fails the check below.
    bool uploadFlagWhileStreaming = true;
    QByteArray monitorWhenStreaming;
    rig.dialogue.SetPictureStreamer([&] {
      ++streams;
      uploadFlagWhileStreaming = rig.State().uploadStartPending;
      monitorWhenStreaming = rig.panel.Monitor();
    });
    rig.SetFlags(flags);
    rig.Feed(kOk);
    QCOMPARE(streams, streamed ? 1 : 0);
    if (streamed) {
      QVERIFY(!uploadFlagWhileStreaming);  // cleared before the stream starts
      // The monitor already holds the logged OK when the stream begins, so logging precedes
      // streaming.
      QCOMPARE(monitorWhenStreaming, Replied(kOk));
    }
    QCOMPARE(rig.port.closeCalls, portClosed ? 1 : 0);
    QCOMPARE(rig.Flags(), flagsAfter);
    QCOMPARE(QByteArrayList(rig.panel.statuses), statuses);
    QCOMPARE(rig.Appends(), QByteArrayList{Replied(kOk)});
  }

  // With no streamer installed, case A still consumes the upload bit and the rate switch still
  // waits: kBaud9600 stays and the port stays open.
  void uploadStartWithoutStreamerStillClearsFlag() {
    DialogueRig rig;
    rig.SetFlags(kUploadStart | kBaud9600);
    rig.Feed(kOk);
    QCOMPARE(rig.Flags(), int(kBaud9600));
    QCOMPARE(rig.port.closeCalls, 0);
  }

  // Each reply fires as its own last byte arrives and empties the buffer, so the next one is again
  // alone for its equals test. The bare OK with nothing pending adds no status, hence two statuses
  // for three replies.
  void backToBackReplies() {
    DialogueRig rig;
    rig.Feed(kOk + "\r\nPICTURE UPLOAD OK\r\n" + "\r\nMMS SENDING...\r\n");
    QCOMPARE(rig.Appends(), (QByteArrayList{Replied(kOk), Replied("\r\nPICTURE UPLOAD OK\r\n"),
                                            Replied("\r\nMMS SENDING...\r\n")}));
    QCOMPARE(QByteArrayList(rig.panel.statuses),
             (QByteArrayList{expected::StatusPictureUploaded(), expected::StatusMmsSending()}));
    QVERIFY(rig.State().pictureUploaded);
  }

  // Unmatched text blocks every "equals" row until a send empties the buffer
  // or a "contains" row logs it along with its own reply.
  void textBeforeOkIsLoggedWithTheNextBanner() {
    // Nothing is logged for 'junk', OK and ERROR, because the leading text keeps every equals row
    // from firing. The banner, a contains row, then logs all bytes up to its end in one entry and
    // leaves 'tail'. kBaud115200 is still set because the bare OK never matched.
    DialogueRig rig;
    rig.SetFlags(kBaud115200);
    rig.Feed("junk" + kOk + "\r\nERROR\r\n");
    QVERIFY(rig.panel.appends.isEmpty());
    rig.Feed("xx" + kBanner + "tail");
    QCOMPARE(rig.Appends(), (QByteArrayList{Replied("junk" + kOk + "\r\nERROR\r\nxx" + kBanner),
                                            Sent("ATE0\r\n")}));
    QCOMPARE(rig.State().receiveBuffer.Bytes(), QByteArray("tail"));
    QCOMPARE(rig.Flags(), int(kBaud115200));
    // After the send the next bare OK is alone in the buffer again.
    rig.dialogue.SendToModule("AT\r\n", true);
    rig.Feed(kOk);
    // The close is case B of the bare OK, which can now fire on the still-pending kBaud115200.
    QCOMPARE(rig.port.closeCalls, 1);
  }

  void nulBytesAddNothingButRowsAreTested() {
    DialogueRig rig;
    // The explicit length 9 keeps the embedded NULs. With them dropped, the bytes read
    // '\r\nOK\r\n' and row 3 fires.
    rig.Feed(QByteArray("\0\r\nO\0K\r\0\n", 9));
    QCOMPARE(rig.Appends(), QByteArrayList{Replied(kOk)});

    // A flag set while its whole answer already waits in the buffer: the
    // next byte, even a NUL, lets the step run.
    const QByteArray answer = "\r\n+ESIMS: 0\r\n\r\nOK\r\n";
    // With no SIM query pending, the answer stays whole in the buffer.
    rig.Feed(answer);
    QCOMPARE(rig.State().receiveBuffer.Bytes(), answer);
    rig.dialogue.Test().SetSimQueryPending(true);
    rig.Feed(QByteArray(1, '\0'));
    // mid(1) skips the OK entry logged at the start of this test.
    QCOMPARE(rig.panel.appends.mid(1),
             (QList<QByteArray>{Replied(answer), expected::VerdictSimAbsent()}));
    QVERIFY(!rig.State().simQueryPending);
  }

  // Bytes delivered during row 1's wait run their own calls; a reply they
  // complete is handled there, and what they leave is dropped by the send.
  // Row 2, tested afterwards in the outer call, then finds an empty buffer.
  void repliesDuringTheBannerWait() {
    DialogueRig rig;
    // A zero-delay timer delivers these bytes while the banner's wait runs. The echo-off reply is
    // logged before the ATE0 send, and the trailing '\r\nOK' never reaches the monitor.
    QTimer::singleShot(0, [&] { rig.Feed("ATE0\r\n\r\nOK\r\n\r\nOK"); });
    rig.Feed(kBanner);
    QCOMPARE(rig.Appends(),
             (QByteArrayList{Replied(kBanner), expected::GprsLabelBreak() + "ATE0\r\n\r\nOK\r\n",
                             Sent("ATE0\r\n")}));
    QCOMPARE(QByteArrayList(rig.panel.statuses), QByteArrayList{expected::StatusEchoOff()});
    QVERIFY(rig.State().receiveBuffer.IsEmpty());
    QCOMPARE(rig.Writes(), QByteArrayList{"ATE0\r\n"});
  }

  // The banner waits 10 ms before the echo-off command goes out.
  void bannerWaitsBeforeEchoOff() {
    DialogueRig rig;
    QList<int> asked;
    // The observer records each wait length requested, and the elapsed time confirms the wait was
    // really spent.
    rig.dialogue.SetWaitObserver([&](int ms) { asked.append(ms); });
    QElapsedTimer clock;
    clock.start();
    rig.Feed(kBanner);
    QCOMPARE(asked, QList<int>{expected::kEchoOffAfterBannerMs});
    QVERIFY(clock.elapsed() >= expected::kEchoOffAfterBannerMs);
    QCOMPARE(rig.Writes(), QByteArrayList{"ATE0\r\n"});
  }

  void windowClosingDuringTheBannerWait() {
    DialogueRig rig;
    // Shutdown begun from inside the wait stops the ATE0 write; only the banner's own entry is
    // logged.
    QTimer::singleShot(0, [&] { rig.dialogue.BeginShutdown(); });
    QElapsedTimer clock;
    clock.start();
    rig.Feed(kBanner);
    QVERIFY(rig.port.writes.isEmpty());
    QCOMPARE(rig.Appends(), QByteArrayList{Replied(kBanner)});
    // Nothing more is handled once the window is going away.
    rig.Feed(kOk);
    QCOMPARE(rig.panel.appends.size(), 1);
  }

  void windowClosingDuringThePictureStream() {
    DialogueRig rig;
    // The streamer starts shutdown, so the later MMS SEND OK is not logged and the buttons are
    // checked as all disabled.
    rig.dialogue.SetPictureStreamer([&] { rig.dialogue.BeginShutdown(); });
    rig.SetFlags(kUploadStart);
    rig.Feed(kOk);
    rig.Feed("\r\nMMS SEND OK\r\n");
    QCOMPARE(rig.Appends(), QByteArrayList{Replied(kOk)});
    QVERIFY(rig.panel.AllActionButtonsDisabled(true));
  }
};

QTEST_GUILESS_MAIN(ReplyDispatcherTest)
#include "test_reply_dispatcher.moc"
