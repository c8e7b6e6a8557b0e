// What else happens while a picture streams: commands asked for meanwhile
// wait, the window closing or the port closing ends the stream at once, the
// module's restart stops it, and a reply that straddles a chunk is kept.

#include "mms_rig.h"
#include "support/expected.h"

#include <QTimer>
#include <QtTest>

using namespace zel;
using namespace zel::test;

namespace {

// Runs `action` at the stream's next dispatch of window events.
void AtNextDispatch(std::function<void()> action) {
  QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

}  // namespace

class StreamInterruptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void nothingElseReachesTheModuleDuringAStream_data();
  void nothingElseReachesTheModuleDuringAStream();
  void closingWindowEndsTheStreamAtOnce_data();
  void closingWindowEndsTheStreamAtOnce();
  void portClosedUnderTheStreamCutsThePicture();
  void moduleRestartStopsTheStreamAtOnce_data();
  void moduleRestartStopsTheStreamAtOnce();
  void replyStraddlingAChunkArrivesWhole();
};

void StreamInterruptionsTest::nothingElseReachesTheModuleDuringAStream_data() {
  QTest::addColumn<bool>("disabledBefore");  // an MMS send awaits its outcome
  QTest::addColumn<bool>("outcomeMidStream");
  QTest::addColumn<bool>("disabledAfter");
  QTest::newRow("port open") << false << false << false;
  QTest::newRow("sending") << true << false << true;
  QTest::newRow("send outcome arrives mid-stream") << true << true << false;
}

void StreamInterruptionsTest::nothingElseReachesTheModuleDuringAStream() {
  QFETCH(bool, disabledBefore);
  QFETCH(bool, outcomeMidStream);
  QFETCH(bool, disabledAfter);
  MmsRig rig;
  rig.Upload(1000);
  rig.dialogue.Show().SetActionButtonsDisabled(disabledBefore);
  rig.dialogue.SetPictureUploaded(true);  // an earlier picture, ready to send
  rig.panel.recipients = "13800000000";
  rig.chooser.next = rig.WriteFile("other.jpg", PictureBytes(300));
  const int choices = rig.chooser.calls;
  rig.port.writes.clear();
  rig.panel.appends.clear();

  int attempts = 0;
  auto interfere = [&] {
    ++attempts;
    QVERIFY(rig.upload.Streaming());
    QVERIFY(rig.panel.AllActionButtonsDisabled(true));
    rig.upload.BeginPictureUpload();
    rig.sender.SendMms();
    // Held back in the queue, not written, and no echo yet.
    const qsizetype written = rig.port.writes.size(), shown = rig.panel.appends.size();
    rig.dialogue.Channel().Send({.bytes = "AT+ESIMS?\r\n"});  // connection test
    rig.dialogue.Channel().Send({.bytes = "AT+CSQ\r\n"});     // its next step
    QCOMPARE(rig.port.writes.size(), written);
    QCOMPARE(rig.panel.appends.size(), shown);
    rig.upload.StreamPicture();  // a stray OK must not start a second stream
    if (outcomeMidStream) rig.dialogue.Show().SetActionButtonsDisabled(false);
    QVERIFY(rig.panel.AllActionButtonsDisabled(true));
  };
  rig.port.onWrite = [&](const QByteArray& data) {
    if (data.size() == 256 && rig.port.writes.size() == 1) AtNextDispatch(interfere);
    if (data.size() == 488) QTimer::singleShot(40, qApp, interfere);  // the end wait
  };

  rig.ModuleAnswersOk();

  QCOMPARE(attempts, 2);
  // The commands that fell due go out right after the end command, with
  // their echo, in the order they fell due.
  const QByteArray sim = "AT+ESIMS?\r\n", signal = "AT+CSQ\r\n";
  QCOMPARE(rig.port.writes,
           (QList<QByteArray>{PictureBytes(1000).left(256), PictureBytes(1000).mid(256, 256),
                              PictureBytes(1000).mid(512), MmsRig::kEndCommand, sim, signal, sim,
                              signal}));
  QCOMPARE(rig.panel.appends, (QList<QByteArray>{Sent(MmsRig::kEndCommand), Sent(sim), Sent(signal),
                                                 Sent(sim), Sent(signal)}));
  // Only the picture went out as raw data.
  QCOMPARE(rig.port.raw,
           (QList<QByteArray>{PictureBytes(1000).left(256), PictureBytes(1000).mid(256, 256),
                              PictureBytes(1000).mid(512)}));
  QCOMPARE(rig.chooser.calls, choices);
  QVERIFY(rig.dialogue.PictureUploaded());
  QCOMPARE(rig.Picture().pictureLength, 1000);
  QVERIFY(rig.panel.AllActionButtonsDisabled(disabledAfter));
  // The line is free again once the stream is over.
  rig.dialogue.Channel().Send({.bytes = "AT+ESIMS?\r\n"});
  QCOMPARE(rig.port.writes.last(), sim);
}

void StreamInterruptionsTest::closingWindowEndsTheStreamAtOnce_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<int>("closeAfterMs");  // -1: at the stream's first dispatch
  QTest::addColumn<QList<int>>("dataWrites");
  QTest::newRow("between chunks") << 1000 << -1 << QList<int>{256};
  QTest::newRow("after a small picture's write") << 200 << -1 << QList<int>{200};
  QTest::newRow("during the end wait") << 200 << 50 << QList<int>{200};
}

void StreamInterruptionsTest::closingWindowEndsTheStreamAtOnce() {
  QFETCH(int, length);
  QFETCH(int, closeAfterMs);
  QFETCH(QList<int>, dataWrites);
  MmsRig rig;
  rig.Upload(length);
  rig.port.writes.clear();

  // What the window held when it began to close; nothing may change after.
  int appends = -1, statuses = -1, positions = -1;
  std::map<ActionButton, bool> buttons;
  auto close = [&] {
    // A command that fell due just before: held back, and dropped with the window.
    rig.dialogue.Channel().Send({.bytes = "AT+CSQ\r\n"});
    rig.dialogue.BeginShutdown();
    appends = rig.panel.appends.size();
    statuses = rig.panel.statuses.size();
    positions = rig.panel.progressPositions.size();
    buttons = rig.panel.disabled;
  };
  if (closeAfterMs < 0) {
    AtNextDispatch(close);
  } else {
    QTimer::singleShot(closeAfterMs, qApp, close);
  }

  rig.ModuleAnswersOk();

  QVERIFY(rig.dialogue.Closing());
  QCOMPARE(Sizes(rig.port.writes), dataWrites);
  QCOMPARE(rig.panel.appends.size(), appends);
  QCOMPARE(rig.panel.statuses.size(), statuses);
  QCOMPARE(rig.panel.progressPositions.size(), positions);
  QCOMPARE(rig.panel.disabled, buttons);
  QVERIFY(!rig.Picture().pictureFile->isOpen());
  QVERIFY(!rig.upload.Streaming());
}

void StreamInterruptionsTest::portClosedUnderTheStreamCutsThePicture() {
  MmsRig rig;
  rig.Upload(1000);
  rig.port.writes.clear();
  // The operator closes the port after the first chunk and opens it again
  // before the stream has ended.
  rig.port.onWrite = [&](const QByteArray& data) {
    if (data.size() != 256 || rig.port.writes.size() != 1) return;
    AtNextDispatch([&] {
      rig.port.open = false;
      QTimer::singleShot(100, qApp, [&] { rig.port.open = true; });
    });
  };

  rig.ModuleAnswersOk();

  QCOMPARE(rig.port.writes, (QList<QByteArray>{PictureBytes(1000).left(256), MmsRig::kEndCommand}));
  QCOMPARE(rig.panel.status, expected::StatusUploaded(256));
  QCOMPARE(rig.panel.progressPosition, 0);
  QVERIFY(!rig.Picture().pictureFile->isOpen());
  QVERIFY(!rig.dialogue.Channel().Held());
}

void StreamInterruptionsTest::moduleRestartStopsTheStreamAtOnce_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<int>("restartAfterMs");  // -1: at the stream's first dispatch
  QTest::addColumn<bool>("stepFellDue");    // a connection-test step fell due first
  QTest::addColumn<QList<int>>("dataWrites");
  QTest::newRow("between chunks") << 1000 << -1 << false << QList<int>{256};
  QTest::newRow("after a small picture's write") << 200 << -1 << false << QList<int>{200};
  QTest::newRow("during the end wait") << 1000 << 40 << false << QList<int>{256, 256, 488};
  QTest::newRow("between chunks, a step held back") << 1000 << -1 << true << QList<int>{256};
}

// The start-up banner in the middle of a picture: the module restarted, is
// out of upload mode, echoes again and forgot every command it was given.
// Not one more picture byte, no end command, and nothing held back; the
// banner is logged and the echo-off goes out; the picture counts as not
// uploaded and the status line says why the upload stopped.
void StreamInterruptionsTest::moduleRestartStopsTheStreamAtOnce() {
  QFETCH(int, length);
  QFETCH(int, restartAfterMs);
  QFETCH(bool, stepFellDue);
  QFETCH(QList<int>, dataWrites);
  namespace ex = zel::expected;
  MmsRig rig;
  rig.Upload(length);
  rig.dialogue.SetPictureUploaded(true);         // an earlier picture, lost with the restart
  if (stepFellDue) rig.dialogue.Test().Start();  // its SIM query awaits the answer
  rig.port.writes.clear();
  rig.panel.appends.clear();

  const QByteArray banner = "\r\n" + ex::kBanner.toByteArray() + "\r\n";
  const QByteArray simAnswer = "\r\n+ESIMS: 1\r\n" + ex::kOk.toByteArray();
  auto feed = [&](const QByteArray& bytes) { rig.Feed(bytes); };
  auto restart = [&] {
    QVERIFY(rig.upload.Streaming());
    if (stepFellDue) feed(simAnswer);  // the SIM step: its operator query is held back
    feed(banner);
  };
  bool armed = false;
  rig.port.onWrite = [&](const QByteArray& data) {
    if (armed || data == MmsRig::kEndCommand) return;
    const bool last = rig.port.writes.size() == dataWrites.size() && restartAfterMs >= 0;
    if (restartAfterMs < 0) {
      armed = true;
      AtNextDispatch(restart);
    } else if (last) {
      armed = true;
      QTimer::singleShot(restartAfterMs, qApp, restart);
    }
  };
  rig.ModuleAnswersOk();

  QList<QByteArray> expectedWrites;
  for (int i = 0, at = 0; i < dataWrites.size(); at += dataWrites[i++]) {
    expectedWrites << PictureBytes(length).mid(at, dataWrites[i]);
  }
  // A line end first: picture bytes the restarted module took in may have
  // begun a command line, which it closes.
  const QByteArray echoOff = ex::kLineEnd.toByteArray() + ex::kEchoOff.toByteArray();
  expectedWrites << echoOff;
  QList<QByteArray> expectedAppends;
  if (stepFellDue) {
    expectedAppends << ex::GprsLabel() + simAnswer << ex::VerdictSimPresent();
  }
  // Logged without the banner's closing line break; the echo-off follows.
  expectedAppends << ex::GprsLabel() + "\r\n" + ex::kBanner.toByteArray()
                  << ex::PcLabel() + echoOff;
  QTRY_COMPARE(rig.port.writes, expectedWrites);
  QCOMPARE(rig.panel.appends, expectedAppends);
  QCOMPARE(rig.panel.status, ex::StatusUploadCutByRestart());
  QVERIFY(!rig.dialogue.PictureUploaded());
  QCOMPARE(rig.dialogue.Channel().PendingCount(), 1);  // the echo-off
  QVERIFY(!rig.Picture().pictureFile->isOpen());
  QCOMPARE(rig.panel.progressPosition, 0);
  QVERIFY(!rig.upload.Streaming());
  QVERIFY(!rig.dialogue.Channel().Held());
  QVERIFY(rig.panel.AllActionButtonsDisabled(false));

  // The restarted module confirms the echo-off with its echo: logged, and the
  // status line keeps telling of the cut upload. A later confirmation shows.
  const QByteArray confirmed = ex::kEchoOffConfirmed.toByteArray();
  feed(confirmed);
  QCOMPARE(rig.panel.appends.last(), ex::GprsLabelBreak() + confirmed);
  QCOMPARE(rig.panel.status, ex::StatusUploadCutByRestart());
  rig.dialogue.SwitchEchoOff();
  feed(confirmed);
  QCOMPARE(rig.panel.status, ex::StatusEchoOff());
}

// A reply that straddles a chunk is kept: picture writes neither drop the
// line being received nor discard what the module sent meanwhile.
void StreamInterruptionsTest::replyStraddlingAChunkArrivesWhole() {
  namespace ex = zel::expected;
  MmsRig rig;
  rig.Upload(1000);
  rig.port.writes.clear();
  rig.panel.appends.clear();
  const QByteArray reply = "\r\nPICTURE DATA ERROR\r\n";
  rig.port.onWrite = [&](const QByteArray& data) {
    if (data.size() != 256) return;
    const QByteArray part = rig.port.writes.size() == 1 ? reply.left(9) : reply.mid(9);
    AtNextDispatch([&rig, part] { rig.Feed(part); });
  };

  rig.ModuleAnswersOk();

  QCOMPARE(rig.panel.appends, (QList<QByteArray>{ex::GprsLabel() + reply,
                                                 ex::PcLabel() + ex::kUploadEnd.toByteArray()}));
  QCOMPARE(rig.port.raw,
           (QList<QByteArray>{PictureBytes(1000).left(256), PictureBytes(1000).mid(256, 256),
                              PictureBytes(1000).mid(512)}));
}

QTEST_GUILESS_MAIN(StreamInterruptionsTest)
#include "test_stream_interruptions.moc"
