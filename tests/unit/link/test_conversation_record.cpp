// The conversation record's format: entries as the recorder writes them, the
// escape of the unrecognised-bytes view and its exact inverse, the monitor's
// lines, the round trip of the module's bytes however the port's reads cut
// them, and the entries' times.

#include "link/conversation_record.h"
#include "link/conversation_recorder.h"
#include "support/expected.h"

#include <QtTest>

using namespace zel;
namespace rec = zel::record;
namespace ex = zel::expected;

namespace {

// A recorder on a clock the test moves, writing into a list.
struct RecorderRig {
  // The clock handed to the recorder; tests move it by assignment, so each entry gets a known
  // time, starting at 09:15:02.114.
  QDateTime now{QDate(2026, 12, 13), QTime(9, 15, 2, 114)};
  QList<QByteArray> lines;
  // Both lambdas capture this, so a copied or moved rig would keep writing into, and reading the
  // clock of, the original.
  ConversationRecorder recorder{[this](const QByteArray& line) { lines << line; },
                                [this] { return now; }};

  // The record as a file would hold it.
  QByteArray Text() const {
    // Builds the header by hand, with a started line that matches the rig's first clock value,
    // then ends each recorded line with a newline, as ParseRecord expects.
    QByteArray text =
        ex::record::kFirstLine.toByteArray() + "\n# started 2026-12-13T09:15:02.114+08:00\n";
    for (const QByteArray& line : lines) text += line + '\n';
    return text;
  }
};

// The unescaped bytes, or a mark that they did not read.
QByteArray Unescaped(QByteArrayView text) {
  // Unescape gives an empty optional on bad input; the marker turns that into bytes no test
  // expects, so a failed read shows up as a mismatch.
  return rec::Unescape(text).value_or("<not escaped bytes>");
}

QByteArray AllByteValues() {
  QByteArray bytes;
  // Bytes 0x00 through 0xFF in order, 256 in all.
  for (int b = 0; b < 256; ++b) bytes += char(b);
  return bytes;
}

}  // namespace

class ConversationRecordTest : public QObject {
  Q_OBJECT

 private slots:
  void entriesAsTheRecorderWritesThem();
  void headerNamesTheFormatAndTheStart();
  void escapeSpellsNonPrintingBytes_data();
  void escapeSpellsNonPrintingBytes();
  void unescapeIsTheExactInverse();
  void monitorLinesSplitAtBreaks_data();
  void monitorLinesSplitAtBreaks();
  void moduleBytesRoundTrip_data();
  void moduleBytesRoundTrip();
  void withoutAClockEntriesCarryTheLocalTime();
  void aClockSetBackDoesNotPassMidnight();
  void midnightPassesWhenTheTimeGoesBack();
};

void ConversationRecordTest::entriesAsTheRecorderWritesThem() {
  RecorderRig rig;
  rig.recorder.PortOpened(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
  rig.now = rig.now.addMSecs(6);
  rig.recorder.StatusShown(ex::StatusConnected());
  rig.now = rig.now.addMSecs(1);
  rig.recorder.MonitorAppended(ex::PcLabel() + ex::kEchoOff.toByteArray());
  rig.recorder.CommandWritten(ex::kEchoOff.toByteArray());
  rig.now = rig.now.addMSecs(19);
  // A read ending in a lone CR and the next starting with LF stay two entries; the recorder never
  // joins reads.
  rig.recorder.ModuleSent(QByteArray("\r\n+CREG: 1\r\n\r"));
  rig.now = rig.now.addMSecs(1);
  rig.recorder.ModuleSent(QByteArray("\nOK\r\n"));
  rig.recorder.MonitorAppended(ex::GprsLabel() + "\r\n+CREG: 1\r\n");
  rig.recorder.PictureDataWritten(256);
  rig.recorder.StatusShown(ex::StatusUploaded(256));
  rig.recorder.ModuleSent({});  // nothing read: no entry
  // The line break inside the event text becomes one space, so the entry stays on a single line.
  rig.recorder.Event("result", QStringLiteral("0 a reason\r\nin two lines"));
  rig.recorder.DeviceLost();
  rig.recorder.PortClosed();
  // Each line is the time as HH:mm:ss.zzz, then a tag: ! for events, | for monitor lines, > for
  // commands written, < for module bytes, * for a count of picture bytes. The times trace the
  // clock: 114, then +6 gives 120, +1 gives 121, +19 gives 140, +1 gives 141.
  QCOMPARE(rig.lines, (QList<QByteArray>{
                          "09:15:02.114 ! open COM1 /dev/ttyUSB0",
                          "09:15:02.120 ! status 设备已连接.",
                          "09:15:02.121 | PC：",
                          "09:15:02.121 | ATE0",
                          "09:15:02.121 > ATE0\\x0D\\x0A",
                          "09:15:02.140 < \\x0D\\x0A+CREG: 1\\x0D\\x0A\\x0D",
                          "09:15:02.141 < \\x0AOK\\x0D\\x0A",
                          "09:15:02.141 | GPRS：",
                          "09:15:02.141 | +CREG: 1",
                          "09:15:02.141 * 256",
                          "09:15:02.141 ! status 上传256字节",
                          "09:15:02.141 ! result 0 a reason in two lines",
                          "09:15:02.141 ! lost",
                          "09:15:02.141 ! close",
                      }));
}

void ConversationRecordTest::headerNamesTheFormatAndTheStart() {
  const QDateTime east(QDate(2026, 12, 13), QTime(9, 15, 2, 114), Qt::OffsetFromUTC, 8 * 3600);
  // The offset is written as ±HH:MM: 8 * 3600 seconds gives +08:00, -(3 * 3600 + 30 * 60) gives
  // -03:30, UTC gives +00:00, and milliseconds always take three digits.
  QCOMPARE(rec::HeaderText(east),
           QByteArray("# zelmoran record 1\n# started 2026-12-13T09:15:02.114+08:00\n"));
  const QDateTime west(QDate(2026, 1, 2), QTime(0, 0, 0, 5), Qt::OffsetFromUTC,
                       -(3 * 3600 + 30 * 60));
  QCOMPARE(rec::StartedText(west), QByteArray("2026-01-02T00:00:00.005-03:30"));
  const QDateTime utc(QDate(2026, 7, 1), QTime(23, 59, 59, 999), Qt::UTC);
  QCOMPARE(rec::StartedText(utc), QByteArray("2026-07-01T23:59:59.999+00:00"));
  QCOMPARE(rec::FactLine("port", "COM1 /dev/pts/3"), QByteArray("# port COM1 /dev/pts/3"));
}

void ConversationRecordTest::escapeSpellsNonPrintingBytes_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QByteArray>("escaped");
  // Bytes from 0x20 to 0x7E other than the backslash stand for themselves; every other byte
  // becomes \x and two upper-case hex digits.
  QTest::newRow("a reply's line ends")
      << QByteArray("\r\nOK\r\n") << QByteArray("\\x0D\\x0AOK\\x0D\\x0A");
  QTest::newRow("edges of printable")
      << QByteArray("\x1F\x20\x7E\x7F", 4) << QByteArray("\\x1F ~\\x7F");
  // The backslash itself becomes \x5C, so every backslash in the output starts an escape and
  // Unescape never has to guess.
  QTest::newRow("backslash and NUL") << QByteArray("a\\\0b", 4) << QByteArray("a\\x5C\\x00b");
  QTest::newRow("high bytes") << QByteArray("\x80\xFE\xFF") << QByteArray("\\x80\\xFE\\xFF");
  QTest::newRow("GBK text") << ex::Gbk("彩信") << QByteArray("\\xB2\\xCA\\xD0\\xC5");
  QTest::newRow("nothing") << QByteArray() << QByteArray();
}

void ConversationRecordTest::escapeSpellsNonPrintingBytes() {
  QFETCH(QByteArray, bytes);
  QFETCH(QByteArray, escaped);
  QCOMPARE(rec::Escape(bytes), escaped);
  // Each row also checks that Unescape gives back the input.
  QCOMPARE(Unescaped(escaped), bytes);
}

void ConversationRecordTest::unescapeIsTheExactInverse() {
  const QByteArray all = AllByteValues();
  const QByteArray escaped = rec::Escape(all);
  // One line of printable ASCII: 95 printable bytes less the backslash stand
  // for themselves, the other 162 take four characters each.
  QCOMPARE(escaped.size(), 94 + 162 * 4);
  for (char c : escaped) QVERIFY(c >= 0x20 && c < 0x7F);
  QCOMPARE(Unescaped(escaped), all);
  // Lower-case digits read the same; a backslash that begins no \xNN does not read.
  QCOMPARE(Unescaped("\\x0d\\x0a\\xfe"), QByteArray("\r\n\xFE"));
  // A lone backslash, one hex digit, a letter other than x, and a non-hex digit each yield an
  // empty optional.
  QVERIFY(!rec::Unescape("\\"));
  QVERIFY(!rec::Unescape("\\x4"));
  QVERIFY(!rec::Unescape("\\y41"));
  QVERIFY(!rec::Unescape("\\xG1"));
}

void ConversationRecordTest::monitorLinesSplitAtBreaks_data() {
  QTest::addColumn<QByteArray>("append");
  QTest::addColumn<QList<QByteArray>>("lines");
  // MonitorLines splits at CRLF, a lone CR or a lone LF, so the label and the command become
  // separate lines.
  QTest::newRow("a command") << ex::PcLabel() + ex::kEchoOff.toByteArray()
                             << QList<QByteArray>{"PC：", "ATE0"};
  QTest::newRow("a reply with a blank line")
      << ex::GprsLabel() + "\r\n+CSQ: 23,99\r\n\r\nOK\r\n"
      << QList<QByteArray>{"GPRS：", "+CSQ: 23,99", "", "OK"};
  QTest::newRow("a verdict") << ex::VerdictSignalNormal() << QList<QByteArray>{"信号强度正常"};
  QTest::newRow("lone CR and lone LF") << QByteArray("a\rb\nc") << QList<QByteArray>{"a", "b", "c"};
  QTest::newRow("no break") << QByteArray("OK") << QList<QByteArray>{"OK"};
  QTest::newRow("only a break") << QByteArray("\r\n") << QList<QByteArray>{};
  QTest::newRow("two breaks") << QByteArray("\r\n\r\n") << QList<QByteArray>{""};
  QTest::newRow("nothing") << QByteArray() << QList<QByteArray>{};
}

void ConversationRecordTest::monitorLinesSplitAtBreaks() {
  QFETCH(QByteArray, append);
  QFETCH(QList<QByteArray>, lines);
  QCOMPARE(rec::MonitorLines(append), lines);
}

void ConversationRecordTest::moduleBytesRoundTrip_data() {
  QTest::addColumn<QList<QByteArray>>("reads");
  QByteArray all = AllByteValues();
  QTest::newRow("bytes 0x00 to 0xFF in one read") << QList<QByteArray>{all};
  QTest::newRow("bytes 0x00 to 0xFF in reads of 7") << [&] {
    QList<QByteArray> reads;
    // 256 bytes in reads of 7 give 36 full reads and a last read of 4, 37 in all.
    for (qsizetype at = 0; at < all.size(); at += 7) reads << all.mid(at, 7);
    return reads;
  }();
  QTest::newRow("GBK text") << QList<QByteArray>{ex::Gbk("\r\n+CMT: \"彩信发送成功，请查收\"\r\n")};
  // A GBK character cut between two reads, and a line end too.
  QTest::newRow("lines split across reads")
      << QList<QByteArray>{QByteArray("\r\n+CREG: 1\r"), QByteArray("\n\r\nOK\r\n\r\n+C"),
                           QByteArray("MT: \"") + ex::Gbk("彩").left(1),
                           ex::Gbk("彩").mid(1) + "\"\r\n"};
  // Escaped separately, the backslash becomes \x5C and the next read stays x41, so the pair never
  // reads back as one \x41 escape.
  QTest::newRow("a lone backslash") << QList<QByteArray>{QByteArray("\\"), QByteArray("x41")};
}

void ConversationRecordTest::moduleBytesRoundTrip() {
  QFETCH(QList<QByteArray>, reads);
  RecorderRig rig;
  QByteArray sent;
  // A command entry comes first, so the parsed entries number one more than the reads and begin
  // with a Command tag.
  rig.recorder.CommandWritten(ex::kSignalQuery.toByteArray());
  for (const QByteArray& read : reads) {
    rig.recorder.ModuleSent(read);
    sent += read;
    // Moving the clock 3 ms after each read puts module entry i at the start time plus 3 * i ms.
    rig.now = rig.now.addMSecs(3);
  }
  const rec::ParsedRecord parsed = rec::ParseRecord(rig.Text());
  QVERIFY2(parsed.Ok(), qPrintable(parsed.error));
  QCOMPARE(rec::ModuleBytes(parsed.record), sent);
  QCOMPARE(parsed.record.entries.size(), reads.size() + 1);
  QCOMPARE(parsed.record.entries.first().tag, rec::Tag::Command);
  QCOMPARE(parsed.record.entries.first().bytes, ex::kSignalQuery.toByteArray());
  // One entry a read, each on a line of its own, at its time.
  for (qsizetype i = 0; i < reads.size(); ++i) {
    const rec::Entry& entry = parsed.record.entries.at(i + 1);
    QCOMPARE(entry.tag, rec::Tag::Module);
    QCOMPARE(entry.bytes, reads.at(i));
    // ms counts from midnight: (9 * 3600 + 15 * 60 + 2) * 1000 + 114 = 33,302,114 for the first
    // read.
    QCOMPARE(entry.ms, qint64((9 * 3600 + 15 * 60 + 2) * 1000 + 114 + 3 * i));
  }
}

void ConversationRecordTest::withoutAClockEntriesCarryTheLocalTime() {
  QList<QByteArray> lines;
  // Built with only a line sink, the recorder takes its times from the local clock, and Now shows
  // the time it used.
  ConversationRecorder recorder([&](const QByteArray& line) { lines << line; });
  const QDateTime before = QDateTime::currentDateTime();
  recorder.ModuleSent("OK");
  const QDateTime now = recorder.Now();
  const QDateTime after = QDateTime::currentDateTime();
  QCOMPARE(lines.size(), 1);
  // The first 12 characters of a line are its time.
  const QTime at = QTime::fromString(QString::fromLatin1(lines.first().left(12)),
                                     QStringLiteral("HH:mm:ss.zzz"));
  QVERIFY2(at.isValid(), lines.first().constData());
  // Comparing times of day only holds when midnight did not pass during the call, so that check is
  // skipped if the date changed.
  if (before.date() == after.date()) {
    QVERIFY2(at >= before.time() && at <= after.time(), lines.first().constData());
    QVERIFY(now >= before && now <= after);
  }
  QCOMPARE(now.offsetFromUtc(), after.offsetFromUtc());
}

void ConversationRecordTest::aClockSetBackDoesNotPassMidnight() {
  RecorderRig rig;
  rig.recorder.ModuleSent("a");
  rig.now = rig.now.addSecs(-60);  // the system's clock was put right
  rig.recorder.ModuleSent("b");
  rig.now = rig.now.addSecs(61);
  rig.recorder.ModuleSent("c");
  // Set back 60 s, the clock would give an earlier time; the recorder repeats the last time
  // instead. The further 61 s then gives a net second, 09:15:03.114, and the parsed entries are
  // 1000 ms apart.
  QCOMPARE(rig.lines,
           (QList<QByteArray>{"09:15:02.114 < a", "09:15:02.114 < b", "09:15:03.114 < c"}));
  const rec::ParsedRecord parsed = rec::ParseRecord(rig.Text());
  QVERIFY(parsed.Ok());
  QCOMPARE(parsed.record.entries.last().ms - parsed.record.entries.first().ms, 1000);
}

void ConversationRecordTest::midnightPassesWhenTheTimeGoesBack() {
  RecorderRig rig;
  rig.now = QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59, 900));
  rig.recorder.ModuleSent("a");
  rig.now = rig.now.addMSecs(150);
  rig.recorder.ModuleSent("b");
  // Here the date moved on, so the recorder writes the earlier time of day; the parser reads a
  // time that goes back as the next day: 86,399,900 + 150 = 86,400,050.
  QCOMPARE(rig.lines, (QList<QByteArray>{"23:59:59.900 < a", "00:00:00.050 < b"}));
  const rec::ParsedRecord parsed = rec::ParseRecord(rig.Text());
  QVERIFY(parsed.Ok());
  QCOMPARE(parsed.record.entries.at(0).ms, 86'399'900);
  QCOMPARE(parsed.record.entries.at(1).ms, 86'400'050);
}

QTEST_GUILESS_MAIN(ConversationRecordTest)
#include "test_conversation_record.moc"
