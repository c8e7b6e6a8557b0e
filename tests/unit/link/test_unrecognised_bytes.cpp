// Bytes the module sent that no reply row logs: handed to the panel while it
// shows them, when a send or a close empties the buffer and after a quiet
// second, each byte once; a later reply row logs only what was not shown.
// Without the display the log is as it always was.

#include "dialogue_rig.h"
#include "link/non_printing.h"
#include "support/expected.h"

#include <QtTest>

using namespace zel;
using namespace zel::test;
namespace ex = zel::expected::monitor;

class UnrecognisedBytesTest : public QObject {
  Q_OBJECT

 private slots:
  void escapedOnOneLine_data();
  void escapedOnOneLine();
  void unknownReplyIsHandedOverWhenASendEmptiesTheBuffer();
  void quietSecondHandsOverWhatIsHeld();
  void replyRowLogsOnlyWhatWasNotShown();
  void closeHandsOverWhatIsHeld();
  void withoutTheDisplayNothingIsHandedOverAndTheLogIsWhole();
  void matchedRepliesAreNotUnrecognised();
};

void UnrecognisedBytesTest::escapedOnOneLine_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QByteArray>("shown");
  QTest::newRow("unknown reply") << ex::kUnknownReply << ex::kUnknownReplyShown;
  QTest::newRow("printable stays") << QByteArray("OK +CSQ: 23,99") << QByteArray("OK +CSQ: 23,99");
  QTest::newRow("control, delete, high, backslash")
      << QByteArray("\x00\x1B\x7F\x80\xFF\\", 6) << QByteArray("\\x00\\x1B\\x7F\\x80\\xFF\\x5C");
  QTest::newRow("nothing") << QByteArray() << QByteArray();
}

void UnrecognisedBytesTest::escapedOnOneLine() {
  QFETCH(QByteArray, bytes);
  QFETCH(QByteArray, shown);
  QCOMPARE(EscapeNonPrinting(bytes), shown);
}

void UnrecognisedBytesTest::unknownReplyIsHandedOverWhenASendEmptiesTheBuffer() {
  DialogueRig rig;
  rig.panel.showsUnrecognised = true;
  rig.Feed(ex::kUnknownReply);
  QVERIFY(rig.panel.unrecognised.isEmpty());  // still being received
  rig.dialogue.SendToModule(zel::expected::kEchoOff.toByteArray(), true);
  QCOMPARE(rig.panel.unrecognised, QList<QByteArray>{ex::kUnknownReply});
  QCOMPARE(rig.panel.Monitor(), zel::expected::PcLabel() + zel::expected::kEchoOff.toByteArray());
  // Emptied: the next send has nothing to hand over.
  rig.dialogue.SendToModule(zel::expected::kEchoOff.toByteArray(), true);
  QCOMPARE(rig.panel.unrecognised.size(), 1);
}

void UnrecognisedBytesTest::quietSecondHandsOverWhatIsHeld() {
  DialogueRig rig;
  rig.panel.showsUnrecognised = true;
  rig.Feed("\x81\x82garbage");
  QCoreApplication::processEvents();
  QVERIFY(rig.panel.unrecognised.isEmpty());
  QTRY_COMPARE_WITH_TIMEOUT(rig.panel.unrecognised,
                            QList<QByteArray>{QByteArray("\x81\x82garbage")}, 10000);
  // Handed over once: the send that empties the buffer adds nothing.
  rig.dialogue.SendToModule(zel::expected::kEchoOff.toByteArray(), true);
  QCOMPARE(rig.panel.unrecognised.size(), 1);
}

void UnrecognisedBytesTest::replyRowLogsOnlyWhatWasNotShown() {
  DialogueRig rig;
  rig.panel.showsUnrecognised = true;
  rig.Feed("noise");
  QTRY_COMPARE_WITH_TIMEOUT(rig.panel.unrecognised, QList<QByteArray>{QByteArray("noise")}, 10000);
  // The banner is a "contains" row: it logs the whole buffer, less what the
  // operator has already seen.
  rig.Feed(zel::expected::kBanner.toByteArray());
  QCOMPARE(rig.panel.appends.value(0),
           zel::expected::GprsLabel() + zel::expected::kBanner.toByteArray());
  QCOMPARE(rig.panel.unrecognised.size(), 1);
}

void UnrecognisedBytesTest::closeHandsOverWhatIsHeld() {
  DialogueRig rig;
  rig.panel.showsUnrecognised = true;
  rig.Feed(ex::kUnknownReply);
  rig.dialogue.ReportUnrecognisedBytes();  // the port is about to close
  QCOMPARE(rig.panel.unrecognised, QList<QByteArray>{ex::kUnknownReply});
  // The bytes stay in the buffer (nothing but a send or a row empties it),
  // and are not handed over again.
  QCOMPARE(rig.State().receiveBuffer.Bytes(), ex::kUnknownReply);
  rig.dialogue.SendToModule(zel::expected::kEchoOff.toByteArray(), true);
  QCOMPARE(rig.panel.unrecognised.size(), 1);
}

void UnrecognisedBytesTest::withoutTheDisplayNothingIsHandedOverAndTheLogIsWhole() {
  DialogueRig rig;
  rig.Feed("noise");
  rig.dialogue.ReportUnrecognisedBytes();
  QTest::qWait(1200);  // a quiet second passes
  QVERIFY(rig.panel.unrecognised.isEmpty());
  rig.Feed(zel::expected::kBanner.toByteArray());
  QCOMPARE(rig.panel.appends.value(0),
           zel::expected::GprsLabel() + "noise" + zel::expected::kBanner.toByteArray());
  rig.dialogue.SendToModule(zel::expected::kEchoOff.toByteArray(), true);
  QVERIFY(rig.panel.unrecognised.isEmpty());
}

void UnrecognisedBytesTest::matchedRepliesAreNotUnrecognised() {
  DialogueRig rig;
  rig.panel.showsUnrecognised = true;
  rig.Feed("\r\nOK\r\n");
  rig.Feed("\r\nERROR\r\n");
  rig.dialogue.SendToModule(zel::expected::kEchoOff.toByteArray(), true);
  rig.dialogue.ReportUnrecognisedBytes();
  QVERIFY2(rig.panel.unrecognised.isEmpty(), rig.panel.unrecognised.join('|').constData());
  QCOMPARE(rig.panel.appends.value(0), zel::expected::GprsLabel() + "\r\nOK\r\n");
  QCOMPARE(rig.panel.appends.value(1), zel::expected::GprsLabel() + "\r\nERROR\r\n");
}

QTEST_GUILESS_MAIN(UnrecognisedBytesTest)
#include "test_unrecognised_bytes.moc"
