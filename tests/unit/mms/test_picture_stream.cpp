// Streaming the chosen picture into the module: the writes in their sizes
// and order, the progress and status shown at each, the pause before the end
// command, and a picture that changed after it was chosen.

#include "mms_rig.h"
#include "support/expected.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace zel;
using namespace zel::test;

namespace {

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

QTEST_GUILESS_MAIN(PictureStreamTest)
#include "test_picture_stream.moc"
