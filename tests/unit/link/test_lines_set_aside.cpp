// What a module says besides the answers awaited: its unsolicited result
// codes and its echo. Fed to the dispatcher byte by byte against a fake
// window and port: which lines are set aside, what the monitor shows, what
// stays in the buffer, and that the replies around them still match.

#include "dialogue_rig.h"
#include "support/expected.h"

#include <QTimer>
#include <QtTest>

using namespace zel;
using namespace zel::test;

namespace {

const QByteArray kOk = "\r\nOK\r\n";

// Records the set-aside lines, as the console runner hears them.
class AsideRecorder : public DialogueEvents {
 public:
  QList<QPair<AsideLine, QByteArray>> lines;
  void LineSetAside(AsideLine kind, const QByteArray& bytes) override {
    lines.append({kind, bytes});
  }
};

}  // namespace

class LinesSetAsideTest : public QObject {
  Q_OBJECT
 private slots:
  // One line after what the buffer already holds. A line is set aside when
  // its "\r\n" arrives, not a byte earlier; the bytes before it stay.
  void unsolicitedLines_data() {
    QTest::addColumn<QByteArray>("before");  // in the buffer first, matching nothing
    QTest::addColumn<QByteArray>("line");    // as the module frames it
    QTest::addColumn<QByteArray>("aside");   // logged and taken out; empty: the line stays

    const QByteArray none;
    // Every code of the table, framed as a module frames it.
    for (const char* code :
         {"RING", "NO CARRIER", "+CRING: VOICE", "+CLIP: \"13900000000\",129", "+CREG: 1",
          "+CREG: 0,1", "+CGREG: 1", "+CEREG: 1", "+CIEV: 2,3", "+CMTI: \"SM\",3",
          "+CMT: \"+8613900000000\",,\"24/05/01,08:00:00+32\"", "+CBM: 88", "+CDS: 6,1", "+CUSD: 0",
          "+CTZV: 32,0", "+EIND: 1", "+EIND: 2", "+EIND: 1280"}) {
      const QByteArray framed = "\r\n" + QByteArray(code) + "\r\n";
      QTest::addRow("%s", code) << none << framed << framed;
    }
    // Lines that are none of them stay for whoever awaits them.
    for (const char* other : {"RINGING", "ring", "+CMTX: 1", "+CREGS: 1", "+CSQ: 23,99",
                              "+ESIMS: 1", "+COPS: 0,0,\"CHINA MOBILE\"", "+EIND: 128",
                              "+EIND: 128 x", "x+CREG: 1", " +CREG: 1", "+CIEV"}) {
      QTest::addRow("not one: %s", other) << none << "\r\n" + QByteArray(other) + "\r\n" << none;
    }
    QTest::newRow("at the buffer's start, unframed")
        << none << QByteArray("+CREG: 1\r\n") << QByteArray("+CREG: 1\r\n");
    QTest::newRow("after unmatched text: its line end stays")
        << QByteArray("junk") << QByteArray("\r\n+CREG: 1\r\n") << QByteArray("+CREG: 1\r\n");
    QTest::newRow("after a whole line: the line stays")
        << QByteArray("\r\n+CSQ: 23,99\r\n") << QByteArray("\r\n+CIEV: 2,3\r\n")
        << QByteArray("\r\n+CIEV: 2,3\r\n");
    QTest::newRow("right after a line's end")
        << QByteArray("\r\n+CSQ: 23,99\r\n") << QByteArray("+CIEV: 2,3\r\n")
        << QByteArray("+CIEV: 2,3\r\n");
    QTest::newRow("after a lead byte")
        << QByteArray("\xB0") << QByteArray("\r\n+CREG: 1\r\n") << QByteArray("+CREG: 1\r\n");
    QTest::newRow("ended by a line feed alone") << none << QByteArray("\r\n+CREG: 1\n") << none;
    QTest::newRow("not at a line start") << QByteArray("abc") << QByteArray("+CREG: 1\r\n") << none;
  }
  void unsolicitedLines() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, aside);
    DialogueRig rig;
    AsideRecorder recorder;
    rig.dialogue.SetEvents(&recorder);
    rig.Feed(before + line.chopped(1));
    QVERIFY2(rig.panel.appends.isEmpty(), rig.panel.Monitor().constData());
    QCOMPARE(rig.State().receiveBuffer.Bytes(), before + line.chopped(1));

    rig.Feed(line.right(1));
    const QByteArray all = before + line;
    if (aside.isEmpty()) {
      QVERIFY(rig.panel.appends.isEmpty());
      QCOMPARE(rig.State().receiveBuffer.Bytes(), all);
      QVERIFY(recorder.lines.isEmpty());
    } else {
      QCOMPARE(rig.Appends(), QByteArrayList{Replied(aside)});
      QCOMPARE(rig.State().receiveBuffer.Bytes(), all.chopped(aside.size()));
      QCOMPARE(recorder.lines, (QList<QPair<AsideLine, QByteArray>>{{AsideLine::Notice, aside}}));
    }
    QVERIFY(rig.port.writes.isEmpty());
    QVERIFY(rig.panel.statuses.isEmpty());
  }

  // Notices among the replies the dialogue waits for: each reply is matched
  // as if the notices had never come.
  void noticesAmongReplies_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArrayList>("appends");
    QTest::addColumn<QByteArrayList>("statuses");
    QTest::addColumn<int>("flagsAfter");
    QTest::addColumn<int>("streams");

    const QByteArray creg = "\r\n+CREG: 1\r\n";
    const QByteArray ciev = "\r\n+CIEV: 2,3\r\n";
    const QByteArray ring = "\r\nRING\r\n";
    QTest::newRow("before the OK to the upload start")
        << int(kUploadStart) << creg + kOk << QByteArrayList{Replied(creg), Replied(kOk)}
        << QByteArrayList{} << 0 << 1;
    QTest::newRow("between MMS SENDING... and its outcome")
        << 0 << QByteArray("\r\nMMS SENDING...\r\n") + ciev + "\r\nMMS SEND OK\r\n"
        << QByteArrayList{Replied("\r\nMMS SENDING...\r\n"), Replied(ciev),
                          Replied("\r\nMMS SEND OK\r\n")}
        << QByteArrayList{expected::StatusMmsSending(), expected::StatusMmsSent()} << 0 << 0;
    QTest::newRow("before the rate switch's OK")
        << int(kBaud115200) << ring + kOk << QByteArrayList{Replied(ring), Replied(kOk)}
        << QByteArrayList{expected::StatusRate115200Set()} << 0 << 0;
    QTest::newRow("before the picture's confirmation")
        << 0 << creg + "\r\nPICTURE UPLOAD OK\r\n"
        << QByteArrayList{Replied(creg), Replied("\r\nPICTURE UPLOAD OK\r\n")}
        << QByteArrayList{expected::StatusPictureUploaded()} << int(kUploaded) << 0;
    QTest::newRow("before the signal answer")
        << int(kSignal) << ciev + "\r\n+CSQ: 23,99\r\n" + kOk
        << QByteArrayList{Replied(ciev), Replied("\r\n+CSQ: 23,99\r\n" + kOk),
                          expected::VerdictSignalNormal()}
        << QByteArrayList{} << 0 << 0;
    // Inside the connection-test answers: set aside, and the answer is
    // judged as if it had not been there.
    QTest::newRow("inside the SIM answer")
        << int(kSim) << "\r\n+ESIMS: 1\r\n" + creg + kOk
        << QByteArrayList{Replied(creg), Replied("\r\n+ESIMS: 1\r\n" + kOk),
                          expected::VerdictSimPresent(), Sent("AT+COPS?\r\n")}
        << QByteArrayList{} << int(kOperator) << 0;
    QTest::newRow("inside the operator answer")
        << int(kOperator) << "\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n" + ring + kOk
        << QByteArrayList{Replied(ring), Replied("\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n" + kOk),
                          expected::VerdictRegistered(), Sent("AT+CSQ\r\n")}
        << QByteArrayList{} << int(kSignal) << 0;
    QTest::newRow("inside the signal answer")
        << int(kSignal) << "\r\n+CSQ: 23,99\r\n" + ciev + kOk
        << QByteArrayList{Replied(ciev), Replied("\r\n+CSQ: 23,99\r\n" + kOk),
                          expected::VerdictSignalNormal()}
        << QByteArrayList{} << 0 << 0;
    QTest::newRow("two, back to back, before the OK")
        << int(kUploadStart) << creg + ciev + kOk
        << QByteArrayList{Replied(creg), Replied(ciev), Replied(kOk)} << QByteArrayList{} << 0 << 1;
  }
  void noticesAmongReplies() {
    QFETCH(int, flags);
    QFETCH(QByteArray, received);
    QFETCH(QByteArrayList, appends);
    QFETCH(QByteArrayList, statuses);
    QFETCH(int, flagsAfter);
    QFETCH(int, streams);
    DialogueRig rig;
    int streamed = 0;
    rig.dialogue.SetPictureStreamer([&] { ++streamed; });
    rig.SetFlags(flags);
    rig.Feed(received);
    QCOMPARE(rig.Appends(), appends);
    QCOMPARE(QByteArrayList(rig.panel.statuses), statuses);
    QCOMPARE(rig.Flags(), flagsAfter);
    QCOMPARE(streamed, streams);
    QVERIFY(rig.State().receiveBuffer.IsEmpty());
  }

  // A notice that arrives in two reads, with the event loop running between
  // them, is set aside once whole.
  void noticeSplitAcrossTwoReads() {
    DialogueRig rig;
    rig.SetFlags(kUploadStart);
    int streamed = 0;
    rig.dialogue.SetPictureStreamer([&] { ++streamed; });
    rig.Feed("\r\n+CI");
    QTest::qWait(20);
    QVERIFY(rig.panel.appends.isEmpty());
    QCOMPARE(rig.State().receiveBuffer.Bytes(), QByteArray("\r\n+CI"));
    rig.Feed("EV: 2,3\r");
    QTest::qWait(20);
    QVERIFY(rig.panel.appends.isEmpty());
    rig.Feed("\n" + kOk);
    QCOMPARE(rig.Appends(), (QByteArrayList{Replied("\r\n+CIEV: 2,3\r\n"), Replied(kOk)}));
    QCOMPARE(streamed, 1);
  }

  // The echo of the command last sent, standing alone at the buffer's start,
  // is set aside like a notice: the answer after it stands alone again.
  void echoOfTheCommandSent_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArrayList>("appends");  // after the command's own
    QTest::addColumn<QByteArray>("left");         // in the buffer afterwards
    QTest::addColumn<int>("flagsAfter");
    QTest::addColumn<int>("streams");

    const QByteArray start = "AT^MMSUPSTART\r\n";
    QTest::newRow("upload start") << int(kUploadStart) << start << start + kOk
                                  << QByteArrayList{Replied(start), Replied(kOk)} << QByteArray()
                                  << 0 << 1;
    QTest::newRow("a notice, then the echo")
        << int(kUploadStart) << start << "\r\n+CREG: 1\r\n" + start + kOk
        << QByteArrayList{Replied("\r\n+CREG: 1\r\n"), Replied(start), Replied(kOk)} << QByteArray()
        << 0 << 1;
    QTest::newRow("the echo, then a notice")
        << int(kUploadStart) << start << start + "\r\nRING\r\n" + kOk
        << QByteArrayList{Replied(start), Replied("\r\nRING\r\n"), Replied(kOk)} << QByteArray()
        << 0 << 1;
    QTest::newRow("end command") << 0 << QByteArray("AT^MMSUPEND\r\n")
                                 << QByteArray("AT^MMSUPEND\r\n\r\nPICTURE UPLOAD OK\r\n")
                                 << QByteArrayList{Replied("AT^MMSUPEND\r\n"),
                                                   Replied("\r\nPICTURE UPLOAD OK\r\n")}
                                 << QByteArray() << int(kUploaded) << 0;
    QTest::newRow("signal query") << int(kSignal) << QByteArray("AT+CSQ\r\n")
                                  << QByteArray("AT+CSQ\r\n\r\n+CSQ: 23,99\r\n") + kOk
                                  << QByteArrayList{Replied("AT+CSQ\r\n"),
                                                    Replied("\r\n+CSQ: 23,99\r\n" + kOk),
                                                    expected::VerdictSignalNormal()}
                                  << QByteArray() << 0 << 0;
    // The echo-off confirmation keeps its echo: row 2 reads it whole.
    QTest::newRow("echo off") << 0 << QByteArray("ATE0\r\n") << QByteArray("ATE0\r\n") + kOk
                              << QByteArrayList{expected::GprsLabelBreak() + "ATE0\r\n" + kOk}
                              << QByteArray() << 0 << 0;
    QTest::newRow("another command's echo stays")
        << int(kUploadStart) << start << QByteArray("AT+CSQ\r\n") + kOk << QByteArrayList{}
        << QByteArray("AT+CSQ\r\n") + kOk << int(kUploadStart) << 0;
    QTest::newRow("the echo after other bytes stays")
        << int(kUploadStart) << start << "x" + start + kOk << QByteArrayList{} << "x" + start + kOk
        << int(kUploadStart) << 0;
    // A line that answers the command by name is its answer, not a notice.
    QTest::newRow("the command's own information line")
        << 0 << QByteArray("AT+CREG?\r\n") << "\r\n+CREG: 0,1\r\n" + kOk << QByteArrayList{}
        << "\r\n+CREG: 0,1\r\n" + kOk << 0 << 0;
    QTest::newRow("its own line, typed in lower case")
        << 0 << QByteArray("at+creg?\r\n") << "\r\n+CREG: 0,1\r\n" + kOk << QByteArrayList{}
        << "\r\n+CREG: 0,1\r\n" + kOk << 0 << 0;
    QTest::newRow("another command's line is a notice")
        << 0 << QByteArray("AT+CGREG?\r\n") << QByteArray("\r\n+CREG: 0,1\r\n")
        << QByteArrayList{Replied("\r\n+CREG: 0,1\r\n")} << QByteArray() << 0 << 0;
  }
  void echoOfTheCommandSent() {
    QFETCH(int, flags);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, received);
    QFETCH(QByteArrayList, appends);
    QFETCH(QByteArray, left);
    QFETCH(int, flagsAfter);
    QFETCH(int, streams);
    DialogueRig rig;
    int streamed = 0;
    rig.dialogue.SetPictureStreamer([&] { ++streamed; });
    rig.dialogue.SendToModule(command, true);
    rig.SetFlags(flags);
    rig.Feed(received);
    QCOMPARE(rig.Appends(), QByteArrayList{Sent(command)} + appends);
    QCOMPARE(rig.State().receiveBuffer.Bytes(), left);
    QCOMPARE(rig.Flags(), flagsAfter);
    QCOMPARE(streamed, streams);
  }

  // Each echo is set aside once; the next command's answer no longer takes it.
  void echoIsSetAsideOnce() {
    DialogueRig rig;
    AsideRecorder recorder;
    rig.dialogue.SetEvents(&recorder);
    rig.dialogue.SendToModule("AT+CSQ\r\n", true);
    rig.Feed("AT+CSQ\r\nAT+CSQ\r\n");
    QCOMPARE(rig.Appends(), (QByteArrayList{Sent("AT+CSQ\r\n"), Replied("AT+CSQ\r\n")}));
    QCOMPARE(rig.State().receiveBuffer.Bytes(), QByteArray("AT+CSQ\r\n"));
    QCOMPARE(recorder.lines,
             (QList<QPair<AsideLine, QByteArray>>{{AsideLine::Echo, "AT+CSQ\r\n"}}));
  }
};

QTEST_GUILESS_MAIN(LinesSetAsideTest)
#include "test_lines_set_aside.moc"
