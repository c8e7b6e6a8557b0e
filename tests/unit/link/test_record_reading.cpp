// Reading a conversation record back: the example the format's document
// gives, read entry by entry, and a malformed record named by its line.

#include "link/conversation_record.h"

#include <QtTest>

using namespace zel;
namespace rec = zel::record;

// Checks rec::ParseRecord from both sides: one well-formed record read back field by field, and a
// table of broken records that must each fail on the right line with the right message.
class RecordReadingTest : public QObject {
  Q_OBJECT

 private slots:
  void readsTheDocumentedExample();
  void malformedRecordNamesTheLine_data();
  void malformedRecordNamesTheLine();
};

void RecordReadingTest::readsTheDocumentedExample() {
  const QByteArray example =
      "# zelmoran record 1\n"
      "# started 2026-12-13T09:15:02.114+08:00\n"
      "# port COM1 /dev/ttyUSB0\n"
      "09:15:02.114 ! open COM1 /dev/ttyUSB0\n"
      "09:15:02.120 ! status 设备已连接.\n"
      "09:15:02.121 | PC：\n"
      "09:15:02.121 | ATE0\n"
      "09:15:02.121 > ATE0\\x0D\\x0A\n"
      "09:15:02.140 < \\x0D\\x0A+CREG: 1\\x0D\\x0A\\x0D\n"
      "09:15:02.141 < \\x0AOK\\x0D\\x0A\n"
      "09:15:02.141 | GPRS：\n"
      "09:15:02.141 | +CREG: 1\n"
      "09:15:02.141 | GPRS：\n"
      "09:15:02.141 | OK\n"
      "09:15:02.141 * 3 \\xFF\\xD8\\xFF\n"
      "09:15:02.142 |\n";
  const rec::ParsedRecord parsed = rec::ParseRecord(example);
  QVERIFY2(parsed.Ok(), qPrintable(parsed.error));
  QCOMPARE(parsed.record.facts.size(), 2);
  QCOMPARE(parsed.record.facts.at(1).word, QByteArray("port"));
  QCOMPARE(parsed.record.facts.at(1).value, QByteArray("COM1 /dev/ttyUSB0"));
  QCOMPARE(parsed.record.entries.size(), 13);
  // Only the '<' entries count as module bytes, decoded and joined in order. '\r\n+CREG: 1\r\n\r'
  // and '\nOK\r\n' rejoin the line break split between them, and the '>' line is left out.
  QCOMPARE(rec::ModuleBytes(parsed.record), QByteArray("\r\n+CREG: 1\r\n\r\nOK\r\n"));
  const rec::Entry& status = parsed.record.entries.at(1);
  QCOMPARE(status.tag, rec::Tag::Event);
  QCOMPARE(status.text, QByteArray("status 设备已连接."));
  QCOMPARE(status.line, 5);
  // The '*' entry's count 3 matches the three \xNN escapes after it, which decode to raw bytes.
  const rec::Entry& picture = parsed.record.entries.at(11);
  QCOMPARE(picture.tag, rec::Tag::Picture);
  QCOMPARE(picture.count, 3);
  QVERIFY(picture.holdsBytes);
  QCOMPARE(picture.bytes, QByteArray("\xFF\xD8\xFF"));
  // A tag with nothing after it is accepted and gives empty text, although a tag followed directly
  // by text is refused (see the 'no space after the tag' row).
  const rec::Entry& empty = parsed.record.entries.last();
  QCOMPARE(empty.tag, rec::Tag::Monitor);
  QCOMPARE(empty.text, QByteArray());
}

void RecordReadingTest::malformedRecordNamesTheLine_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("line");
  QTest::addColumn<QString>("says");
  const QByteArray head = "# zelmoran record 1\n# started 2026-12-13T09:15:02.114+08:00\n";
  QTest::newRow("not a record") << QByteArray("09:15:02.114 < OK\n") << 1
                                << QStringLiteral("line 1: not a conversation record");
  QTest::newRow("another version") << QByteArray("# zelmoran record 2\n") << 1
                                   << QStringLiteral("line 1: not a conversation record");
  QTest::newRow("empty file") << QByteArray() << 1 << QStringLiteral("line 1: the record is empty");
  QTest::newRow("short time") << head + "9:15:02.114 < OK\n"
                              << 3 << QStringLiteral("line 3: an entry begins");
  QTest::newRow("hour 24") << head + "24:00:00.000 < OK\n"
                           << 3 << QStringLiteral("line 3: an entry begins");
  QTest::newRow("unknown tag") << head + "09:15:02.114 < OK\n09:15:02.114 ? OK\n"
                               << 4
                               << QStringLiteral(
                                      "line 4: after the time comes a space and one of the tags");
  QTest::newRow("no space after the tag")
      << head + "09:15:02.114 <OK\n"
      << 3 << QStringLiteral("line 3: after the tag comes a space");
  QTest::newRow("cut escape") << head + "09:15:02.114 > AT\\x0\n"
                              << 3
                              << QStringLiteral("line 3: a backslash that does not begin \\xNN");
  QTest::newRow("other escape") << head + "09:15:02.114 < \\r\\n\n"
                                << 3
                                << QStringLiteral("line 3: a backslash that does not begin \\xNN");
  QTest::newRow("picture without a count")
      << head + "09:15:02.114 * many\n"
      << 3 << QStringLiteral("line 3: a picture entry begins with its count");
  QTest::newRow("picture count and bytes disagree")
      << head + "09:15:02.114 * 3 ab\n"
      << 3 << QStringLiteral("line 3: the picture entry counts 3 bytes but holds 2");
  // A line ending in CR LF is refused; a carriage return must be written as \x0D, as the example's
  // '<' entries do.
  QTest::newRow("carriage return") << head + "09:15:02.114 < OK\r\n"
                                   << 3 << QStringLiteral("line 3: a carriage return");
  QTest::newRow("a fact without a word") << head + "#\n"
                                         << 3 << QStringLiteral("line 3: a fact reads");
}

void RecordReadingTest::malformedRecordNamesTheLine() {
  QFETCH(QByteArray, text);
  QFETCH(int, line);
  QFETCH(QString, says);
  const rec::ParsedRecord parsed = rec::ParseRecord(text);
  QVERIFY(!parsed.Ok());
  QCOMPARE(parsed.errorLine, line);
  // Only the start of the message is compared, so the parser may add detail after it. Every
  // expected start begins with 'line N: ' for the same N as errorLine.
  QVERIFY2(parsed.error.startsWith(says), qPrintable(parsed.error));
}

QTEST_GUILESS_MAIN(RecordReadingTest)
#include "test_record_reading.moc"
