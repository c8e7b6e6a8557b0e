// Choosing the picture, measuring it and starting the upload.

#include "mms_rig.h"
#include "support/expected.h"

#include <unistd.h>
#include <QtTest>

using namespace zel;
using namespace zel::test;

// Each test builds its own MmsRig and drives it through `rig.Upload`, `rig.Feed` and
// `rig.ModuleAnswersOk`, so no state carries over between rows. Every `_data` slot feeds the test
// of the same name, one run per row.
class UploadStartTest : public QObject {
  Q_OBJECT

 private slots:
  void acceptedPictureIsMeasuredAndAnnounced_data();
  void acceptedPictureIsMeasuredAndAnnounced();
  void pictureOf100KIsRefusedAfterItsLength_data();
  void pictureOf100KIsRefusedAfterItsLength();
  void unopenablePictureStopsSilently_data();
  void unopenablePictureStopsSilently();
  void cancelChangesNothing();
  void newUploadClosesTheEarlierFile_data();
  void newUploadClosesTheEarlierFile();
  void releaseFreesTheChunkBuffer();
  void lateOkAfterARefusedPictureStreamsNothing_data();
  void lateOkAfterARefusedPictureStreamsNothing();
  void moduleRefusesTheUploadStart_data();
  void moduleRefusesTheUploadStart();
};

// `chunks` is length / 256 and `tail` is length % 256. For example, 1000 = 3 × 256 + 232, and the
// largest accepted, 99999, = 390 × 256 + 159. The rows cover the 255/256/257 boundaries.
void UploadStartTest::acceptedPictureIsMeasuredAndAnnounced_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<int>("chunks");
  QTest::addColumn<int>("tail");
  QTest::addColumn<bool>("readOnly");  // mode 0444: the upload only reads the picture
  QTest::newRow("empty") << 0 << 0 << 0 << false;
  QTest::newRow("255") << 255 << 0 << 255 << false;
  QTest::newRow("256") << 256 << 1 << 0 << false;
  QTest::newRow("257") << 257 << 1 << 1 << false;
  QTest::newRow("1000") << 1000 << 3 << 232 << false;
  QTest::newRow("largest accepted") << 99999 << 390 << 159 << false;
  QTest::newRow("1000, read-only file") << 1000 << 3 << 232 << true;
}

void UploadStartTest::acceptedPictureIsMeasuredAndAnnounced() {
  QFETCH(int, length);
  QFETCH(int, chunks);
  QFETCH(int, tail);
  QFETCH(bool, readOnly);
  MmsRig rig;
  rig.dialogue.SetPictureUploaded(true);  // an earlier picture still counts

  const QString path = rig.WriteFile(QStringLiteral("picture.jpg"), PictureBytes(length));
  // The permissions change before the picture is chosen, so the upload opens a file that is
  // already 0444.
  if (readOnly) {
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));
  }
  rig.chooser.next = path;
  rig.upload.BeginPictureUpload();

  const UploadState& p = rig.Picture();
  // The monitor shows the measured length before the start command's echo. Only the start command
  // reaches the port, and it stays pending until the module answers.
  QCOMPARE(rig.panel.statuses, QList<QByteArray>{expected::StatusPictureChosen()});
  QCOMPARE(rig.panel.appends,
           (QList<QByteArray>{expected::PictureLengthPrefix() + QByteArray::number(length) + "\r\n",
                              Sent(MmsRig::kStartCommand)}));
  QCOMPARE(rig.port.writes, QList<QByteArray>{MmsRig::kStartCommand});
  QCOMPARE(rig.dialogue.Channel().PendingCount(), 1);
  QVERIFY(rig.dialogue.PictureUploaded());
  QCOMPARE(p.pictureLength, length);
  QCOMPARE(p.chunkSize, 256);
  QCOMPARE(p.chunkCount, chunks);
  QCOMPARE(p.tailLength, tail);
  // Nothing is read from the picture yet. The buffer is filled only once streaming begins, so the
  // file sits unread at position 0.
  QVERIFY(p.chunkBuffer.isEmpty());
  QVERIFY(p.pictureFile && p.pictureFile->isOpen());
  QCOMPARE(p.pictureFile->pos(), 0);
  // Opened for reading only, so a read-only file or mount serves as well
  // (root could write even the read-only file; the mode shows for everyone).
  QVERIFY(!(p.pictureFile->openMode() & QIODevice::WriteOnly));
}

// Every row is at or above 100000, the first length refused.
void UploadStartTest::pictureOf100KIsRefusedAfterItsLength_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<bool>("pendingBefore");
  QTest::newRow("100000, nothing pending") << 100000 << false;
  QTest::newRow("100000, earlier start pending") << 100000 << true;
  QTest::newRow("250000") << 250000 << false;
}

void UploadStartTest::pictureOf100KIsRefusedAfterItsLength() {
  QFETCH(int, length);
  QFETCH(bool, pendingBefore);
  MmsRig rig;
  // With this row, a 1000-byte upload's start command is still awaiting its OK when the large
  // picture is chosen.
  if (pendingBefore) rig.Upload(1000, QStringLiteral("earlier.jpg"));
  rig.panel.appends.clear();
  rig.port.writes.clear();

  // `path` is kept so the test can check afterwards that no descriptor on the refused file
  // remains.
  const QString path = rig.Upload(length);

  const UploadState& p = rig.Picture();
  QCOMPARE(rig.panel.appends,
           (QList<QByteArray>{expected::PictureLengthPrefix() + QByteArray::number(length) + "\r\n",
                              expected::PictureTooLarge()}));
  QVERIFY(rig.port.writes.isEmpty());
  // A start still awaiting its OK is void with the refused picture: its OK
  // streams nothing.
  rig.Feed("\r\nOK\r\n");
  // The wait lets any queued streaming step run, so an empty write list shows the OK truly started
  // nothing.
  QTest::qWait(200);
  QVERIFY(rig.port.writes.isEmpty());
  // The file object survives the refusal but is closed. The measures stay recorded: 100000 gives
  // 390 chunks and a 160-byte tail.
  QVERIFY(p.pictureFile);
  QVERIFY(!p.pictureFile->isOpen());
  QVERIFY(!ProcessHoldsOpen(path));
  QCOMPARE(p.pictureLength, length);
  QCOMPARE(p.chunkCount, length / 256);
  QCOMPARE(p.tailLength, length % 256);
}

void UploadStartTest::unopenablePictureStopsSilently_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("missing file") << "missing";
  QTest::newRow("empty path") << "empty";
  QTest::newRow("a folder") << "folder";
  QTest::newRow("unreadable file") << "unreadable";
}

// For "empty", `path` stays a default-constructed QString, so the chooser returns an empty path.
void UploadStartTest::unopenablePictureStopsSilently() {
  QFETCH(QString, kind);
  MmsRig rig;
  QString path;
  if (kind == "missing") {
    path = rig.dir.filePath("gone.jpg");
  } else if (kind == "folder") {
    path = rig.dir.filePath("folder.jpg");
    QVERIFY(QDir(rig.dir.path()).mkdir("folder.jpg"));
  } else if (kind == "unreadable") {
    // Root skips the permission check, so the unreadable row would open the file.
    if (geteuid() == 0) QSKIP("root reads files of any mode");
    path = rig.WriteFile("locked.jpg", PictureBytes(300));
    // Owner-write only: the file exists but cannot be opened for reading.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
  }
  // An earlier picture, streamed (its spent chunk left in the buffer), and
  // an earlier start that still awaits its OK.
  rig.Upload(77 * 256 + 9, QStringLiteral("earlier.jpg"));
  rig.ModuleAnswersOk();
  QCOMPARE(rig.Picture().chunkBuffer, QByteArray(1, '\0'));
  rig.panel.statuses.clear();
  rig.panel.appends.clear();
  rig.port.writes.clear();

  rig.chooser.next = path;
  rig.upload.BeginPictureUpload();

  const UploadState& p = rig.Picture();

  // The chosen status still appears even though the open fails. Nothing else is logged or written,
  // and every measure and the buffer reset to empty or zero.
  QCOMPARE(rig.panel.statuses, QList<QByteArray>{expected::StatusPictureChosen()});
  QVERIFY(rig.panel.appends.isEmpty());
  QVERIFY(rig.port.writes.isEmpty());
  QVERIFY(!p.pictureFile);
  QCOMPARE(p.pictureLength, 0);
  QCOMPARE(p.chunkCount, 0);
  QCOMPARE(p.tailLength, 0);
  QVERIFY(p.chunkBuffer.isEmpty());
  if (kind == "missing") QVERIFY2(!QFile::exists(path), "the upload must not create the picture");
}

void UploadStartTest::cancelChangesNothing() {
  MmsRig rig;
  const QString earlier = rig.Upload(1000);
  rig.panel.appends.clear();
  rig.panel.statuses.clear();
  rig.port.writes.clear();

  // An unset `next` makes the chooser return nothing, as when the operator cancels.
  rig.chooser.next.reset();
  rig.upload.BeginPictureUpload();

  const UploadState& p = rig.Picture();
  // Two calls in total: one inside `rig.Upload` and this one.
  QCOMPARE(rig.chooser.calls, 2);
  QVERIFY(rig.panel.statuses.isEmpty());
  QVERIFY(rig.panel.appends.isEmpty());
  QVERIFY(rig.port.writes.isEmpty());
  // The earlier start command still waits, and its file stays open with its measures intact.
  QCOMPARE(rig.dialogue.Channel().PendingCount(), 1);
  QCOMPARE(p.pictureLength, 1000);
  QCOMPARE(p.chunkCount, 3);
  QCOMPARE(p.tailLength, 232);
  QVERIFY(p.pictureFile && p.pictureFile->isOpen());
  QVERIFY(ProcessHoldsOpen(earlier));

  // After the stream the spent chunk stays in the buffer through a cancel too.
  rig.ModuleAnswersOk();
  // A second cancel, this time after streaming: it leaves the last chunk's leftover byte and the
  // length untouched.
  rig.upload.BeginPictureUpload();
  QCOMPARE(rig.chooser.calls, 3);
  QCOMPARE(p.chunkBuffer, QByteArray(1, '\0'));
  QCOMPARE(p.pictureLength, 1000);
}

void UploadStartTest::newUploadClosesTheEarlierFile_data() {
  QTest::addColumn<bool>("secondExists");
  QTest::newRow("second picture opens") << true;
  QTest::newRow("second picture missing") << false;
}

void UploadStartTest::newUploadClosesTheEarlierFile() {
  QFETCH(bool, secondExists);
  MmsRig rig;
  const QString first = rig.Upload(1000, "first.jpg");
  QVERIFY(ProcessHoldsOpen(first));

  // When `secondExists` is false, this path is never written, so opening it fails.
  QString second = rig.dir.filePath("second.jpg");
  if (secondExists) {
    second = rig.Upload(300, "second.jpg");
  } else {
    rig.chooser.next = second;
    rig.upload.BeginPictureUpload();
  }

  // The first file is closed whether or not the second one opens. A failed open leaves the length
  // at 0.
  QVERIFY(!ProcessHoldsOpen(first));
  QCOMPARE(ProcessHoldsOpen(second), secondExists);
  QCOMPARE(rig.Picture().pictureLength, secondExists ? 300 : 0);
}

// The buffer holds one byte after a 300-byte stream.
void UploadStartTest::releaseFreesTheChunkBuffer() {
  MmsRig rig;
  rig.Upload(300);
  rig.ModuleAnswersOk();
  QCOMPARE(rig.Picture().chunkBuffer, QByteArray(1, '\0'));

  // `isNull` as well as `isEmpty`: `Release` drops the buffer's storage rather than just clearing
  // its contents.
  rig.upload.Release();
  QVERIFY(rig.Picture().chunkBuffer.isEmpty());
  QVERIFY(rig.Picture().chunkBuffer.isNull());
}

void UploadStartTest::lateOkAfterARefusedPictureStreamsNothing_data() {
  QTest::addColumn<QString>("refused");
  QTest::newRow("100000 bytes") << "large";
  QTest::newRow("vanished") << "missing";
}

// An upload start the module has not answered, then a picture that is
// refused, then the module's late OK: it answers that upload start, which
// is void now. The OK is logged; nothing streams and no end command goes out.
void UploadStartTest::lateOkAfterARefusedPictureStreamsNothing() {
  QFETCH(QString, refused);
  namespace ex = zel::expected;
  MmsRig rig;
  rig.Upload(1000, "first.jpg");
  // Both branches leave the first picture's start command unanswered while the new choice is
  // refused.
  if (refused == "large") {
    rig.Upload(100000, "large.jpg");
  } else {
    rig.chooser.next = rig.dir.filePath("gone.jpg");
    rig.upload.BeginPictureUpload();
  }
  rig.port.writes.clear();
  rig.panel.appends.clear();
  rig.panel.statuses.clear();

  // This OK answers the voided start command. It is logged, and afterwards no command is pending,
  // buttons are enabled, and no progress or status appears.
  rig.Feed(ex::kOk);
  QTest::qWait(200);

  QVERIFY(rig.port.writes.isEmpty());
  QCOMPARE(rig.panel.appends, QList<QByteArray>{ex::GprsLabel() + ex::kOk.toByteArray()});
  QVERIFY(!rig.upload.Streaming());
  QVERIFY(rig.panel.progressPositions.isEmpty());
  QVERIFY(rig.panel.statuses.isEmpty());
  QCOMPARE(rig.dialogue.Channel().PendingCount(), 0);
  QVERIFY(rig.panel.AllActionButtonsDisabled(false));
}

void UploadStartTest::moduleRefusesTheUploadStart_data() {
  QTest::addColumn<QByteArray>("refusal");
  QTest::addColumn<QList<QByteArray>>("statuses");
  QTest::addColumn<bool>("rateSwitchPending");
  namespace ex = zel::expected;
  // A plain ERROR sets no status line. The file-system error sets one status of its own.
  QTest::newRow("ERROR") << ex::kError.toByteArray() << QList<QByteArray>{} << false;
  QTest::newRow("file system error") << ex::kFileSystemError.toByteArray()
                                     << QList<QByteArray>{ex::StatusFileSystemError()} << false;
  // The upload start takes the ERROR: the rate switch written after it
  // awaits its own answer.
  QTest::newRow("ERROR, rate switch pending")
      << ex::kError.toByteArray() << QList<QByteArray>{} << true;
}

// The module answers the upload start with an error: the upload is over,
// its picture closed, and the monitor says so after the reply. An OK that
// comes later, answering something else (a rate switch), streams nothing.
void UploadStartTest::moduleRefusesTheUploadStart() {
  QFETCH(QByteArray, refusal);
  QFETCH(QList<QByteArray>, statuses);
  QFETCH(bool, rateSwitchPending);
  namespace ex = zel::expected;
  MmsRig rig;
  const QString path = rig.Upload(1000);
  // The rate switch goes out after the start command, so the refusal answers the start. The switch
  // is still pending afterwards, which is why PendingCount is 1 in that row.
  if (rateSwitchPending) rig.dialogue.Rate().SwitchModuleBaudRate();
  QVERIFY(ProcessHoldsOpen(path));
  rig.panel.appends.clear();
  rig.panel.statuses.clear();
  rig.port.writes.clear();

  rig.Feed(refusal);

  // The refusal is logged first, then the monitor's note that the module refused the upload. The
  // picture's descriptor is released.
  QCOMPARE(rig.panel.appends,
           (QList<QByteArray>{ex::GprsLabel() + refusal, ex::UploadRefusedByModule()}));
  QCOMPARE(rig.panel.statuses, statuses);
  QCOMPARE(rig.dialogue.Channel().PendingCount(), rateSwitchPending ? 1 : 0);
  QVERIFY(!rig.Picture().pictureFile->isOpen());
  QVERIFY(!ProcessHoldsOpen(path));

  // The later OK starts no stream. The port's close count is 1 only in the row where a rate switch
  // was pending, and 0 otherwise.
  rig.Feed(ex::kOk);
  QTest::qWait(200);
  QVERIFY(rig.port.writes.isEmpty());
  QVERIFY(!rig.upload.Streaming());
  QVERIFY(rig.panel.progressPositions.isEmpty());
  QCOMPARE(rig.port.closeCalls, rateSwitchPending ? 1 : 0);
}

// The test runs without a GUI. The .moc include is required because a Q_OBJECT class is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(UploadStartTest)
#include "test_upload_start.moc"
