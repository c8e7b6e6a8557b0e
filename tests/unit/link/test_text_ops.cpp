// The text and byte operations that command building and reply matching rely on.

#include "link/text_ops.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace zel;

namespace {
// Builds the array from an explicit length, so embedded NUL bytes are kept; the single-argument
// QByteArray constructor stops at the first NUL.
QByteArray B(const char* s, int n) { return QByteArray(s, n); }
}  // namespace

// Checks each text operation on its own, mostly through data-driven pairs whose rows pin the edge
// cases: empty input, bounds, signs, saturation and two-byte characters.
class TextOpsTest : public QObject {
  Q_OBJECT
 private slots:
  // Positions are 1-based and -1 means no match, so "b" in "abc" is 2, and an empty sought text
  // never matches. A high byte is taken together with the byte after it, so no match is tried at
  // that second byte. In "a\xB0\xB0\xB0x", bytes 2 and 3 pair up, and the match is found at 4. A
  // high byte at the very end still matches on its own.
  void findText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("sought");
    QTest::addColumn<int>("position");
    QTest::newRow("middle") << QByteArray("abc") << QByteArray("b") << 2;
    QTest::newRow("first of two") << QByteArray("xabab") << QByteArray("ab") << 2;
    QTest::newRow("empty sought") << QByteArray("abc") << QByteArray() << -1;
    QTest::newRow("empty text") << QByteArray() << QByteArray("a") << -1;
    QTest::newRow("longer than text") << QByteArray("abc") << QByteArray("abcd") << -1;
    QTest::newRow("case-sensitive") << QByteArray("\r\nOK\r\n") << QByteArray("ok") << -1;
    QTest::newRow("after a lead byte: never tried")
        << QByteArray("\xB0+ESIMS: 1") << QByteArray("+ESIMS: ") << -1;
    QTest::newRow("after a whole two-byte char")
        << QByteArray("\xB0\xA1+ESIMS: 1") << QByteArray("+ESIMS: ") << 3;
    QTest::newRow("second copy after the hidden one")
        << QByteArray("\xB0++ESIMS: ") << QByteArray("+ESIMS: ") << 3;
    QTest::newRow("lead byte as the last byte") << QByteArray("ab\xB0") << QByteArray("\xB0") << 3;
    QTest::newRow("trail byte that is itself high")
        << QByteArray("\xB0\xB0x") << QByteArray("\xB0x") << -1;
    QTest::newRow("lead bytes in a row")
        << QByteArray("a\xB0\xB0\xB0x") << QByteArray("\xB0x") << 4;
    QTest::newRow("ascii after high pair") << QByteArray("\xC4\xE3OK") << QByteArray("OK") << 3;
  }
  void findText() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, sought);
    QFETCH(int, position);
    QCOMPARE(FindText(text, sought), position);
  }

  // MidText counts from 1 and in bytes, not two-byte characters: start 0 gives nothing, and start
  // 3 length 1 of "abc" gives "c". A length past the end is cut short, and a zero or negative
  // length, or a start past the last byte, gives the empty text.
  void midText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("part");
    QTest::newRow("cut short at the end") << QByteArray("abc") << 2 << 5 << QByteArray("bc");
    QTest::newRow("start beyond the last byte") << QByteArray("abc") << 4 << 1 << QByteArray();
    QTest::newRow("length 0") << QByteArray("abc") << 1 << 0 << QByteArray();
    QTest::newRow("negative length") << QByteArray("abc") << 1 << -3 << QByteArray();
    QTest::newRow("start 0") << QByteArray("abc") << 0 << 2 << QByteArray();
    QTest::newRow("last byte") << QByteArray("abc") << 3 << 1 << QByteArray("c");
    QTest::newRow("bytes, not characters")
        << QByteArray("\xC4\xE3\xBA\xC3") << 2 << 2 << QByteArray("\xE3\xBA");
    // Start 1 plus the largest int must not overflow into a short or empty result: the whole text
    // comes back.
    QTest::newRow("huge length") << QByteArray("abc") << 1 << std::numeric_limits<int>::max()
                                 << QByteArray("abc");
  }
  void midText() {
    QFETCH(QByteArray, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QByteArray, part);
    QCOMPARE(MidText(text, start, length), part);
  }

  // TextToInt skips leading white space, control white space included, takes one optional sign and
  // then digits up to the first other byte; with no digit it gives 0, so "+-3" is 0.
  void textToInt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << QByteArray("23") << 23;
    QTest::newRow("leading space") << QByteArray(" 23") << 23;
    QTest::newRow("leading control white space") << QByteArray("\t\r\n 7") << 7;
    QTest::newRow("stops at other") << QByteArray("2x") << 2;
    QTest::newRow("stops at space") << QByteArray("12 3") << 12;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("no leading digit") << QByteArray("x2") << 0;
    QTest::newRow("minus") << QByteArray("-17") << -17;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("two signs") << QByteArray("+-3") << 0;
    // Full-width digits, signs and the full-width space count as their ASCII forms, two bytes
    // each; any other two-byte character stops the reading.
    QTest::newRow("full-width digits") << QByteArray("\xA3\xB2\xA3\xB3") << 23;
    QTest::newRow("full-width plus and space") << QByteArray(
                                                      "\xA1\xA1\xA3\xAB"
                                                      "9")
                                               << 9;
    QTest::newRow("full-width minus then ascii") << QByteArray(
                                                        "\xA3\xAD"
                                                        "4")
                                                 << -4;
    QTest::newRow("other two-byte char stops") << QByteArray(
                                                      "\xB0\xA1"
                                                      "5")
                                               << 0;
    // A digit byte that follows a high byte is taken as that byte's partner, not as a digit, so
    // nothing is read.
    QTest::newRow("digit as a trail byte is no digit") << QByteArray(
                                                              "\x81"
                                                              "5")
                                                       << 0;
    // A high byte with nothing after it ends the reading, keeping the 5 already read.
    QTest::newRow("lone lead byte at the end") << QByteArray("5\xA3") << 5;
    // Values beyond int clamp to its limits instead of wrapping, and the exact limits still read
    // back unchanged.
    QTest::newRow("saturates high") << QByteArray("99999999999") << std::numeric_limits<int>::max();
    QTest::newRow("saturates low") << QByteArray("-99999999999") << std::numeric_limits<int>::min();
    QTest::newRow("largest") << QByteArray("2147483647") << std::numeric_limits<int>::max();
    QTest::newRow("smallest") << QByteArray("-2147483648") << std::numeric_limits<int>::min();
  }
  void textToInt() {
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(TextToInt(text), value);
  }

  // Only the low byte of the code is kept: 0x141 gives "A", -1 gives 0xFF, and a low byte of zero
  // gives the empty text, not a NUL.
  void charFromCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("0 gives the empty text") << 0 << QByteArray();
    QTest::newRow("ascii") << 65 << QByteArray("A");
    QTest::newRow("high byte") << 0xFF << QByteArray("\xFF");
    QTest::newRow("low byte only") << 0x141 << QByteArray("A");
    QTest::newRow("low byte zero") << 0x100 << QByteArray();
    QTest::newRow("negative") << -1 << QByteArray("\xFF");
  }
  void charFromCode() {
    QFETCH(int, code);
    QFETCH(QByteArray, text);
    QCOMPARE(CharFromCode(code), text);
  }

  // BytesToText keeps only the bytes before the first NUL, which is why the inputs with NULs are
  // built with B.
  void bytesToText_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("stops at NUL") << B("ab\0cd", 5) << QByteArray("ab");
    QTest::newRow("NUL first") << B("\0x", 2) << QByteArray();
    QTest::newRow("no NUL") << QByteArray("ATE0\r\n") << QByteArray("ATE0\r\n");
    QTest::newRow("empty") << QByteArray() << QByteArray();
  }
  void bytesToText() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, text);
    QCOMPARE(BytesToText(data), text);
  }

  // TextEquals is exact and case-sensitive, with no trimming. JoinText adds empty parts as
  // nothing, and JoinBytes, unlike the text forms, keeps embedded NULs.
  void textEqualsAndJoin() {
    QVERIFY(TextEquals("", ""));
    QVERIFY(TextEquals("\r\nOK\r\n", "\r\nOK\r\n"));
    QVERIFY(!TextEquals("a", ""));
    QVERIFY(!TextEquals("", "a"));
    QVERIFY(!TextEquals("\r\nOK\r\n", "\r\nok\r\n"));
    QVERIFY(!TextEquals("\r\nOK\r\n", "\r\nOK\r\n\r\n"));
    QCOMPARE(JoinText({"AT^MMSUPEND", "", "\r\n"}), QByteArray("AT^MMSUPEND\r\n"));
    QCOMPARE(JoinBytes({B("a\0b", 3), B("\0", 1)}), B("a\0b\0", 4));
    QVERIFY(JoinBytes({"", ""}).isEmpty());
    QCOMPARE(TextToBytes("ATE0\r\n").size(), 6);
  }

  // Truncation is toward zero; values out of range clamp to the qint64 limits, and NaN gives 0.
  void truncateToInt_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<qint64>("value");
    QTest::newRow("fraction dropped") << 2.9 << qint64(2);
    QTest::newRow("toward zero") << -2.9 << qint64(-2);
    QTest::newRow("exact") << 99999.0 << qint64(99999);
    QTest::newRow("too large") << 1e20 << std::numeric_limits<qint64>::max();
    QTest::newRow("too small") << -1e20 << std::numeric_limits<qint64>::min();
    QTest::newRow("NaN") << std::nan("") << qint64(0);
  }
  void truncateToInt() {
    QFETCH(double, x);
    QFETCH(qint64, value);
    QCOMPARE(TruncateToInt(x), value);
  }

  // Whole-valued doubles print with no decimal point or exponent: 256 * 390 + 159 is 99840 + 159 =
  // 99999.
  void numberText() {
    QCOMPARE(NumberText(256.0 * 2), QByteArray("512"));
    QCOMPARE(NumberText(256.0 * 390 + 159), QByteArray("99999"));
    QCOMPARE(NumberText(0), QByteArray("0"));
  }
};

// Runs the slots without a GUI application; the moc include below supplies the Q_OBJECT code for a
// class defined in this .cpp.
QTEST_GUILESS_MAIN(TextOpsTest)
#include "test_text_ops.moc"
