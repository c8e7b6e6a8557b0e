// The incremental matching of the receive buffer gives what FindText and
// TextEquals give on the whole buffer, on random streams rich in lead bytes
// and partial replies.

#include "link/receive_buffer.h"
#include "link/reply_table.h"
#include "link/text_ops.h"
#include "support/expected.h"

#include <QRandomGenerator>
#include <QtTest>
#include <vector>

using namespace zel;

namespace {

// Everything the dispatcher and the steps search for, and texts that are not
// watched (the buffer must then fall back to a plain search).
const std::vector<QByteArrayView>& SoughtTexts() {
  static const std::vector<QByteArrayView> texts = {
      expected::kBanner,
      expected::kEchoOffConfirmed,
      expected::kOk,
      expected::kSimPrefix,
      expected::kOperatorPrefix,
      expected::kSignalPrefix,
      expected::kSimPresent,
      expected::kQuote,
      expected::kSpace,
      expected::kComma,
      "OK\r\n",
      "\xB0\xA1",
      "\n\r",
  };
  return texts;
}

const std::vector<QByteArrayView>& EqualsTexts() {
  static const std::vector<QByteArrayView> texts = {
      expected::kOk,        expected::kPictureUploadOk,  expected::kFileSystemError,
      expected::kError,     expected::kPictureDataError, expected::kMmsSending,
      expected::kMmsSendOk, expected::kMmsSendFail,
  };
  return texts;
}

// Bytes drawn from the replies themselves, high bytes and line ends, with
// whole replies mixed in so that long texts complete often, sometimes right
// after a lead byte.
class StreamSource {
 public:
  explicit StreamSource(quint32 seed) : random_(seed) {
    for (QByteArrayView t : SoughtTexts()) alphabet_.append(t);
    for (QByteArrayView t : EqualsTexts()) alphabet_.append(t);
  }

  QByteArray Next() {
    const quint32 roll = random_.bounded(100);
    if (roll < 6) {
      QByteArrayView whole = SoughtTexts()[random_.bounded(quint32(SoughtTexts().size()))];
      if (roll < 2) return char(0x80 + random_.bounded(0x80)) + whole.toByteArray();
      return whole.toByteArray();
    }
    if (roll < 30) return QByteArray(1, char(0x80 + random_.bounded(0x80)));
    if (roll < 40) return QByteArray(1, random_.bounded(2) ? '\r' : '\n');
    return QByteArray(1, alphabet_[random_.bounded(quint32(alphabet_.size()))]);
  }

  bool Chance(quint32 inThousand) { return random_.bounded(1000u) < inThousand; }

 private:
  QRandomGenerator random_;
  QByteArray alphabet_;
};

}  // namespace

class ReceiveBufferTest : public QObject {
  Q_OBJECT
 private slots:
  void matchesWholeBufferSearch_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("clearPerMille");
    for (quint32 seed = 1; seed <= 12; ++seed) {
      QTest::addRow("seed %u, clears", seed) << seed << 20000 << 8;
    }
    QTest::addRow("long, no clear") << quint32(99) << 6000 << 0;
  }
  void matchesWholeBufferSearch() {
    QFETCH(quint32, seed);
    QFETCH(int, bytes);
    QFETCH(int, clearPerMille);
    StreamSource source(seed);
    ReceiveBuffer buffer;
    QByteArray reference;
    int appended = 0;
    int found = 0;
    while (appended < bytes) {
      if (source.Chance(clearPerMille)) {
        buffer.Clear();
        reference.clear();
      }
      for (char c : source.Next()) {
        buffer.Append(c);
        reference.append(c);
        ++appended;
        QCOMPARE(buffer.Bytes(), reference);
        for (QByteArrayView text : SoughtTexts()) {
          const int expected = FindText(reference, text);
          if (buffer.Find(text) != expected || buffer.Contains(text) != (expected != -1)) {
            QFAIL(qPrintable(QStringLiteral("seed %1: Find(%2) gave %3, FindText %4 on %5")
                                 .arg(seed)
                                 .arg(QString::fromLatin1(text.toByteArray().toHex()))
                                 .arg(buffer.Find(text))
                                 .arg(expected)
                                 .arg(QString::fromLatin1(reference.toHex()))));
          }
          found += expected != -1;
        }
        for (QByteArrayView text : EqualsTexts()) {
          QCOMPARE(buffer.Equals(text), TextEquals(reference, text));
        }
      }
    }
    // The stream must have exercised matches, not only misses.
    QVERIFY(found > bytes);
  }

  // A buffer cut back to any length answers every search, and goes on
  // answering as more bytes come, exactly as a buffer that only ever held
  // the kept bytes: the cut costs no exactness.
  void truncatedAnswersAsNeverGrown_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("atLineStarts");  // cut only where a line begins, as notices are
    for (quint32 seed = 1; seed <= 6; ++seed) {
      QTest::addRow("seed %u, at line starts", seed) << seed << true;
      QTest::addRow("seed %u, anywhere", seed) << seed + 100 << false;
    }
  }
  void truncatedAnswersAsNeverGrown() {
    QFETCH(quint32, seed);
    QFETCH(bool, atLineStarts);
    StreamSource source(seed);
    QRandomGenerator random(seed);
    ReceiveBuffer buffer;
    int cuts = 0;
    for (int round = 0; round < 300; ++round) {
      for (int piece = 0; piece < 8; ++piece) {
        for (char c : source.Next()) buffer.Append(c);
      }
      if (round % 37 == 0) buffer.Clear();
      qsizetype keep = random.bounded(int(buffer.Size()) + 1);
      if (atLineStarts) {
        const qsizetype pair = keep < 2 ? -1 : buffer.Bytes().lastIndexOf("\r\n", keep - 2);
        keep = pair < 0 ? 0 : pair + 2;
      }
      const QByteArray kept = buffer.Bytes().left(keep);
      buffer.Truncate(keep);
      ++cuts;
      ReceiveBuffer fresh;
      for (char c : kept) fresh.Append(c);
      // Compared now, and after more bytes have come to both.
      for (int step = 0; step < 2; ++step) {
        QCOMPARE(buffer.Bytes(), fresh.Bytes());
        for (QByteArrayView text : SoughtTexts()) {
          if (buffer.Find(text) != fresh.Find(text)) {
            QFAIL(qPrintable(QStringLiteral("seed %1, cut %2: Find(%3) gave %4, not %5 on %6")
                                 .arg(seed)
                                 .arg(cuts)
                                 .arg(QString::fromLatin1(text.toByteArray().toHex()))
                                 .arg(buffer.Find(text))
                                 .arg(fresh.Find(text))
                                 .arg(QString::fromLatin1(kept.toHex()))));
          }
        }
        for (QByteArrayView text : EqualsTexts()) QCOMPARE(buffer.Equals(text), fresh.Equals(text));
        const QByteArray more = source.Next() + "\r\n";
        for (char c : more) QCOMPARE(buffer.Append(c), fresh.Append(c));
        QCOMPARE(buffer.CompletedLineStart(), fresh.CompletedLineStart());
        QCOMPARE(buffer.CompletedLine(), fresh.CompletedLine());
        QCOMPARE(buffer.CompletedLineFrameStart(), fresh.CompletedLineFrameStart());
      }
    }
  }

  // A line ends with the "\n" of "\r\n"; its text begins at the buffer's
  // start or after the "\r\n" before it. Its frame takes that "\r\n" in
  // when nothing but the buffer's start or another "\r\n" comes before.
  void linesEndAtTheirLineBreak_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("endsAt");  // 1-based counts of the bytes that ended a line
    QTest::addColumn<QByteArray>("lastLine");
    QTest::addColumn<int>("frameStart");
    QTest::newRow("framed") << QByteArray("\r\nRING\r\n") << QList<int>{2, 8} << QByteArray("RING")
                            << 0;
    QTest::newRow("unframed") << QByteArray("RING\r\n") << QList<int>{6} << QByteArray("RING") << 0;
    QTest::newRow("after a line") << QByteArray("\r\nA\r\n\r\nRING\r\n") << QList<int>{2, 5, 7, 13}
                                  << QByteArray("RING") << 5;
    QTest::newRow("right after a line")
        << QByteArray("\r\nA\r\nRING\r\n") << QList<int>{2, 5, 11} << QByteArray("RING") << 5;
    QTest::newRow("after text") << QByteArray("A\r\nRING\r\n") << QList<int>{3, 9}
                                << QByteArray("RING") << 3;
    QTest::newRow("CR CR LF") << QByteArray("\r\nRING\r\r\n") << QList<int>{2, 9}
                              << QByteArray("RING\r") << 0;
    QTest::newRow("LF alone") << QByteArray("\r\nRING\n") << QList<int>{2} << QByteArray() << 0;
    QTest::newRow("behind a lead byte, raw bytes count")
        << QByteArray("\xB0\r\nRING\r\n") << QList<int>{3, 9} << QByteArray("RING") << 3;
  }
  void linesEndAtTheirLineBreak() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, endsAt);
    QFETCH(QByteArray, lastLine);
    QFETCH(int, frameStart);
    ReceiveBuffer buffer;
    QList<int> ended;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      if (buffer.Append(bytes[i])) ended << int(i + 1);
    }
    QCOMPARE(ended, endsAt);
    if (bytes.endsWith("\r\n")) {
      QCOMPARE(buffer.CompletedLine().toByteArray(), lastLine);
      QCOMPARE(buffer.CompletedLineFrameStart(), qsizetype(frameStart));
    }
  }

  // A watched text hidden behind a lead byte is found once it reappears at a
  // character start, at the later position.
  void hiddenThenFound() {
    ReceiveBuffer buffer;
    for (char c : QByteArray("\xB0"
                             "+ESIMS: 1 +ESIMS: 1"))
      buffer.Append(c);
    QCOMPARE(buffer.Find(expected::kSimPrefix), 12);
    QCOMPARE(buffer.Find(expected::kSimPresent), 12);
    QCOMPARE(buffer.Find(expected::kSpace), 9);
    buffer.Clear();
    QCOMPARE(buffer.Find(expected::kSimPrefix), -1);
    for (char c : QByteArray("+ESIMS: ")) buffer.Append(c);
    QCOMPARE(buffer.Find(expected::kSimPrefix), 1);
  }

  // Every text the reply table and the steps look for is matched as the
  // bytes arrive; one that is not would make every byte cost a scan of the
  // whole buffer.
  void everySoughtTextIsWatched() {
    for (const ReplyRow& row : ReplyTable()) {
      if (row.test == ReplyTest::Equals) continue;
      QVERIFY2(ReceiveBuffer::Watches(row.text), row.text.toByteArray().constData());
      if (row.test == ReplyTest::Answer) QVERIFY(ReceiveBuffer::Watches(row.alsoText));
    }
    for (QByteArrayView text :
         {expected::kSimPresent, expected::kQuote, expected::kSpace, expected::kComma}) {
      QVERIFY(ReceiveBuffer::Watches(text));
    }
    QVERIFY(!ReceiveBuffer::Watches("OK\r\n"));
  }
};

QTEST_GUILESS_MAIN(ReceiveBufferTest)
#include "test_receive_buffer.moc"
