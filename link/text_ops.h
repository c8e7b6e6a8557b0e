#pragma once
// Text and byte operations of the dialogue.
//
// A text is a QByteArray of GBK (code page 936) bytes without NUL; a byte of
// 0x80 or above begins a two-byte character. Positions are 1-based and count
// bytes. Bytes are arbitrary QByteArray data.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <initializer_list>

namespace zel {

// JoinText and JoinBytes, like TextToBytes below, only copy today. They stay
// apart because they mark where a text (no NUL, shown and compared) becomes
// bytes (written as they are): merging them hides that border.
QByteArray JoinText(std::initializer_list<QByteArrayView> parts);
QByteArray JoinBytes(std::initializer_list<QByteArrayView> parts);

// Byte-for-byte, case-sensitive.
bool TextEquals(QByteArrayView a, QByteArrayView b);

// 1-based position of the first occurrence of `sought`, or -1. Positions are
// tried one character at a time: the byte after a lead byte (>= 0x80) is never
// tried as a start. An empty `sought` is never found.
int FindText(QByteArrayView text, QByteArrayView sought);

// At most `length` bytes from 1-based `start`; empty when start is outside
// the text or length <= 0.
QByteArray MidText(QByteArrayView text, int start, int length);

// Decimal value of a text: full-width ASCII forms (A3A1..A3FE) and the
// full-width space (A1A1) read as ASCII, then leading white space, an optional
// sign and digits up to the first other character. No digits gives 0; values
// beyond 32 bits saturate.
int32_t TextToInt(QByteArrayView text);

// One-byte text of the low byte of `code`; a zero low byte gives the empty text.
QByteArray CharFromCode(int code);

// A copy: a command leaves as its text's bytes without a terminating NUL.
QByteArray TextToBytes(QByteArrayView text);

// The bytes before the first NUL.
QByteArray BytesToText(QByteArrayView data);

// Drops the fraction (toward zero); NaN gives 0 and out-of-range values saturate.
int64_t TruncateToInt(double x);

// Shortest decimal form of a count computed in floating point (at most 13
// significant digits); whole numbers come out as plain digits.
QByteArray NumberText(double x);

inline bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

}  // namespace zel
