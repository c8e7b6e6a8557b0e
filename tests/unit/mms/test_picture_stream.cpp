// Streaming the chosen picture into the module.

#include "mms_rig.h"
#include "support/expected.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace zel;
using namespace zel::test;

namespace {

QList<int> Sizes(const QList<QByteArray>& writes) {
  QList<int> sizes;
  for (const QByteArray& w : writes) sizes.append(w.size());
  return sizes;
}

// The picture-data writes: everything between the start and the end command.
QList<QByteArray> DataWrites(const QList<QByteArray>& writes) {
  QList<QByteArray> data = writes;
  if (!data.isEmpty() && data.first() == MmsRig::kStartCommand) data.removeFirst();
  if (!data.isEmpty() && data.last() == MmsRig::kEndCommand) data.removeLast();
  return data;
}

QByteArray Joined(const QList<QByteArray>& parts) {
  QByteArray all;
  for (const QByteArray& p : parts) all += p;
  return all;
}

// Runs `action` at the stream's next dispatch of window events.
void AtNextDispatch(std::function<void()> action) {
  QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

}  // namespace

class PictureStreamTest : public QObject {
  Q_OBJECT

 private slots:
  void writesFollowTheTable_data();
  void writesFollowTheTable();
  void progressAndStatusAtEveryWrite_data();
  void progressAndStatusAtEveryWrite();
  void endCommandWaitsAfterTheLastData_data();
  void endCommandWaitsAfterTheLastData();
  void pictureChangedAfterChoosing_data();
  void pictureChangedAfterChoosing();
  void unchangedPictureSaysNothingMore();
  void nothingElseReachesTheModuleDuringAStream_data();
  void nothingElseReachesTheModuleDuringAStream();
  void closingWindowEndsTheStreamAtOnce_data();
  void closingWindowEndsTheStreamAtOnce();
  void portClosedUnderTheStreamCutsThePicture();
  void moduleRestartStopsTheStreamAtOnce_data();
  void moduleRestartStopsTheStreamAtOnce();
  void replyStraddlingAChunkArrivesWhole();
};

void PictureStreamTest::writesFollowTheTable_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<QList<int>>("dataWrites");
  QTest::newRow("0") << 0 << QList<int>{};
  QTest::newRow("1") << 1 << QList<int>{1};
  QTest::newRow("255") << 255 << QList<int>{255};
  QTest::newRow("256") << 256 << QList<int>{256};
  QTest::newRow("257") << 257 << QList<int>{257};
  QTest::newRow("511") << 511 << QList<int>{511};
  QTest::newRow("512") << 512 << QList<int>{256, 256};
  QTest::newRow("1000") << 1000 << QList<int>{256, 256, 488};
  QTest::newRow("99999") << 99999 << QList<int>(389, 256) + QList<int>{256 + 159};
}

void PictureStreamTest::writesFollowTheTable() {
  QFETCH(int, length);
  QFETCH(QList<int>, dataWrites);
  MmsRig rig;
  rig.Upload(length);
  rig.port.writes.clear();
  rig.panel.appends.clear();

  rig.ModuleAnswersOk();

  const QList<QByteArray>& writes = rig.port.writes;
  QVERIFY(!writes.isEmpty());
  QCOMPARE(writes.last(), MmsRig::kEndCommand);
  QCOMPARE(Sizes(DataWrites(writes)), dataWrites);
  QCOMPARE(Joined(DataWrites(writes)), PictureBytes(length));
  // Picture chunks are not echoed; only the end command is.
  QCOMPARE(rig.panel.appends, QList<QByteArray>{Sent(MmsRig::kEndCommand)});
  const UploadState& s = rig.Picture();
  QVERIFY(!s.pictureFile->isOpen());
  // A stream that wrote data leaves the spent marker; an empty picture leaves none.
  QCOMPARE(s.chunkBuffer, length > 0 ? QByteArray(1, '\0') : QByteArray());
  QCOMPARE(rig.panel.progressPosition, 0);
  QVERIFY(!rig.upload.Streaming());
  QVERIFY(!rig.dialogue.Channel().Held());
  QVERIFY(rig.panel.AllActionButtonsDisabled(false));
}

// What the window shows at the moment each write goes out.
struct SeenAtWrite {
  QByteArray status;
  int position;
  bool fileOpen;
  bool operator==(const SeenAtWrite& o) const {
    return status == o.status && position == o.position && fileOpen == o.fileOpen;
  }
};
QT_BEGIN_NAMESPACE
char* toString(const SeenAtWrite& s) {
  return QTest::toString(QStringLiteral("(%1, %2, %3)")
                             .arg(expected::Shown(s.status))
                             .arg(s.position)
                             .arg(s.fileOpen ? "open" : "closed"));
}
QT_END_NAMESPACE
Q_DECLARE_METATYPE(QList<SeenAtWrite>)

void PictureStreamTest::progressAndStatusAtEveryWrite_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<QList<SeenAtWrite>>("seen");
  QTest::addColumn<QList<QByteArray>>("statuses");
  QTest::addColumn<QList<int>>("positions");
  QTest::addColumn<int>("maximum");
  const QByteArray chosen = expected::StatusPictureChosen();
  const QByteArray s256 = expected::StatusUploaded(256), s512 = expected::StatusUploaded(512),
                   s1000 = expected::StatusUploaded(1000);
  // Each status is shown before the chunk it counts goes out; the file is
  // closed before the end command.
  QTest::newRow("1000 bytes")
      << 1000
      << QList<SeenAtWrite>{{s256, 0, true}, {s512, 1, true}, {s1000, 2, true}, {s1000, 3, false}}
      << QList<QByteArray>{chosen, s256, s512, s1000} << QList<int>{1, 2, 3, 0} << 3;
  QTest::newRow("200 bytes") << 200
                             << QList<SeenAtWrite>{{chosen, 1000, true}, {chosen, 1000, false}}
                             << QList<QByteArray>{chosen} << QList<int>{1000, 0} << 100;
}

void PictureStreamTest::progressAndStatusAtEveryWrite() {
  QFETCH(int, length);
  QFETCH(QList<SeenAtWrite>, seen);
  QFETCH(QList<QByteArray>, statuses);
  QFETCH(QList<int>, positions);
  QFETCH(int, maximum);
  MmsRig rig;
  rig.Upload(length);
  QList<SeenAtWrite> observed;
  rig.port.onWrite = [&](const QByteArray&) {
    observed.append(
        {rig.panel.status, rig.panel.progressPosition, rig.Picture().pictureFile->isOpen()});
  };

  rig.ModuleAnswersOk();

  QCOMPARE(observed, seen);
  QCOMPARE(rig.panel.statuses, statuses);
  QCOMPARE(rig.panel.progressPositions, positions);
  QCOMPARE(rig.panel.progressMaximum, maximum);
}

void PictureStreamTest::endCommandWaitsAfterTheLastData_data() {
  QTest::addColumn<int>("length");
  QTest::newRow("no data") << 0;
  QTest::newRow("small picture") << 200;
  QTest::newRow("chunked") << 1000;
}

void PictureStreamTest::endCommandWaitsAfterTheLastData() {
  QFETCH(int, length);
  MmsRig rig;
  rig.Upload(length);
  QElapsedTimer sinceData;
  qint64 waited = -1;
  rig.port.onWrite = [&](const QByteArray& data) {
    if (data == MmsRig::kEndCommand) {
      waited = sinceData.elapsed();
    } else {
      sinceData.start();
    }
  };

  sinceData.start();
  rig.ModuleAnswersOk();

  QVERIFY2(waited >= zel::expected::kEndCommandPauseMs, qPrintable(QString::number(waited)));
}

void PictureStreamTest::pictureChangedAfterChoosing_data() {
  QTest::addColumn<int>("chosen");
  QTest::addColumn<int>("streamed");  // the file's length when the stream runs
  QTest::addColumn<QList<int>>("dataWrites");
  QTest::addColumn<QList<QByteArray>>("statuses");  // after the choice's own
  namespace ex = zel::expected;
  // The status counts the bytes really written, pass by pass.
  QTest::newRow("small, emptied") << 200 << 0 << QList<int>{} << QList<QByteArray>{};
  QTest::newRow("chunked, emptied")
      << 1000 << 0 << QList<int>{}
      << QList<QByteArray>{ex::StatusUploaded(0), ex::StatusUploaded(0), ex::StatusUploaded(0)};
  QTest::newRow("chunked, shortened")
      << 1000 << 300 << QList<int>{256, 44}
      << QList<QByteArray>{ex::StatusUploaded(256), ex::StatusUploaded(300),
                           ex::StatusUploaded(300)};
  QTest::newRow("chunked, shortened in its last chunk")
      << 1000 << 700 << QList<int>{256, 256, 188}
      << QList<QByteArray>{ex::StatusUploaded(256), ex::StatusUploaded(512),
                           ex::StatusUploaded(700)};
  // Only the length measured is sent; the rest of a grown file is not.
  QTest::newRow("small, grown") << 200 << 5000 << QList<int>{200} << QList<QByteArray>{};
  QTest::newRow("chunked, grown") << 1000 << 5000 << QList<int>{256, 256, 488}
                                  << QList<QByteArray>{ex::StatusUploaded(256),
                                                       ex::StatusUploaded(512),
                                                       ex::StatusUploaded(1000)};
}

namespace {

class ChangeRecorder : public DialogueEvents {
 public:
  QList<QPair<qint64, qint64>> changes;
  QList<bool> ends;
  void PictureChanged(qint64 sent, qint64 measured) override { changes.append({sent, measured}); }
  void UploadDataEnded(bool complete) override { ends.append(complete); }
};

}  // namespace

// A picture that shrank or grew between its choice and its stream: the
// count is of what really went out, the monitor says the picture changed,
// and the end command still goes out, so the module leaves upload mode.
void PictureStreamTest::pictureChangedAfterChoosing() {
  QFETCH(int, chosen);
  QFETCH(int, streamed);
  QFETCH(QList<int>, dataWrites);
  QFETCH(QList<QByteArray>, statuses);
  namespace ex = zel::expected;
  MmsRig rig;
  ChangeRecorder recorder;
  rig.dialogue.Channel().SetEvents(&recorder);
  const QString path = rig.Upload(chosen);
  rig.WriteFile(QFileInfo(path).fileName(), PictureBytes(streamed));
  rig.port.writes.clear();
  rig.panel.appends.clear();
  rig.panel.statuses.clear();

  rig.ModuleAnswersOk();

  const QList<QByteArray> data = DataWrites(rig.port.writes);
  QCOMPARE(Sizes(data), dataWrites);
  QCOMPARE(Joined(data), PictureBytes(streamed).left(chosen));
  QCOMPARE(rig.port.writes.last(), MmsRig::kEndCommand);
  QCOMPARE(rig.panel.statuses, statuses);
  QCOMPARE(rig.panel.appends,
           (QList<QByteArray>{ex::PictureChangedDuringUpload(), Sent(MmsRig::kEndCommand)}));
  QCOMPARE(recorder.changes, (QList<QPair<qint64, qint64>>{{std::min(chosen, streamed), chosen}}));
  QCOMPARE(recorder.ends, QList<bool>{true});
  QCOMPARE(rig.panel.progressPosition, 0);
}

// A picture that stayed as it was chosen: no such line, no such event.
void PictureStreamTest::unchangedPictureSaysNothingMore() {
  MmsRig rig;
  ChangeRecorder recorder;
  rig.dialogue.Channel().SetEvents(&recorder);
  rig.Upload(1000);
  rig.panel.appends.clear();
  rig.ModuleAnswersOk();
  QCOMPARE(rig.panel.appends, QList<QByteArray>{Sent(MmsRig::kEndCommand)});
  QVERIFY(recorder.changes.isEmpty());
  QCOMPARE(recorder.ends, QList<bool>{true});
}

void PictureStreamTest::nothingElseReachesTheModuleDuringAStream_data() {
  QTest::addColumn<bool>("disabledBefore");  // an MMS send awaits its outcome
  QTest::addColumn<bool>("outcomeMidStream");
  QTest::addColumn<bool>("disabledAfter");
  QTest::newRow("port open") << false << false << false;
  QTest::newRow("sending") << true << false << true;
  QTest::newRow("send outcome arrives mid-stream") << true << true << false;
}

void PictureStreamTest::nothingElseReachesTheModuleDuringAStream() {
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

void PictureStreamTest::closingWindowEndsTheStreamAtOnce_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<int>("closeAfterMs");  // -1: at the stream's first dispatch
  QTest::addColumn<QList<int>>("dataWrites");
  QTest::newRow("between chunks") << 1000 << -1 << QList<int>{256};
  QTest::newRow("after a small picture's write") << 200 << -1 << QList<int>{200};
  QTest::newRow("during the end wait") << 200 << 50 << QList<int>{200};
}

void PictureStreamTest::closingWindowEndsTheStreamAtOnce() {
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

void PictureStreamTest::portClosedUnderTheStreamCutsThePicture() {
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

void PictureStreamTest::moduleRestartStopsTheStreamAtOnce_data() {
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
void PictureStreamTest::moduleRestartStopsTheStreamAtOnce() {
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
void PictureStreamTest::replyStraddlingAChunkArrivesWhole() {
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

QTEST_GUILESS_MAIN(PictureStreamTest)
#include "test_picture_stream.moc"
