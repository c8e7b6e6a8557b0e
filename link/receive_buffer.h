#pragma once
// Everything received since the buffer was last emptied, with a running
// search for the texts the dispatcher and the connection-test steps look for.
//
// A module left at the wrong line rate sends an endless stream that matches
// nothing, and the buffer then grows without limit. Re-scanning it after
// every byte would make each byte cost more than the one before, so the
// watched texts are matched incrementally (shift-and over GBK character
// starts): Find() answers exactly what FindText on the whole buffer would,
// at a cost per appended byte bounded by the watched texts, not the buffer.
//
// The buffer also knows its lines: where the line being received began, so
// the line that a "\r\n" has just ended can be looked at as a whole, and
// cut off the end again (a module's unsolicited result code) with every
// search answering as if it had never come.

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <vector>

namespace zel {

class ReceiveBuffer {
 public:
  ReceiveBuffer();

  // True when the byte ends a line: it is the "\n" of a "\r\n".
  bool Append(char byte);
  void Clear();

  const QByteArray& Bytes() const { return bytes_; }
  qsizetype Size() const { return bytes_.size(); }
  bool IsEmpty() const { return bytes_.isEmpty(); }

  // FindText(Bytes(), text); constant time for watched texts, a scan of the
  // buffer for any other.
  int Find(QByteArrayView text) const;
  // Find(text) != -1.
  bool Contains(QByteArrayView text) const { return Find(text) != -1; }
  // TextEquals(Bytes(), text); the length decides most calls.
  bool Equals(QByteArrayView text) const {
    return bytes_.size() == text.size() && EqualBytes(text);
  }

  // Whether `text` is one of the texts matched as the bytes arrive.
  static bool Watches(QByteArrayView text);

  // Frees the storage (the exit hook).
  void Release();

  // The line that the last Append ended, up to (not including) the "\r\n"
  // that ends the buffer. Its text begins at the buffer's start or right
  // after a "\r\n". Valid until the buffer next changes.
  QByteArrayView CompletedLine() const;
  qsizetype CompletedLineStart() const { return completedLineStart_; }
  // Where the completed line begins as the module framed it: at the "\r\n"
  // before its text when that pair opens it (nothing but the buffer's start
  // or another "\r\n" comes before the pair), else at its text, the pair
  // then being the end of the line before. The line's bytes to the buffer's
  // end can be cut off from here and leave whole lines behind.
  qsizetype CompletedLineFrameStart() const;

  // Keeps the first `size` bytes, as if nothing had come after them: the
  // searches, the line starts and what has been shown answer as they did
  // then. The cost is bounded by the longest watched text, not the buffer,
  // when `size` is a line start (the buffer's start or right after "\r\n").
  void Truncate(qsizetype size);

  // The bytes not yet shown to the operator, by a reply's log or as
  // unrecognised data; MarkReported says all held bytes have been shown.
  // Clear starts over.
  QByteArrayView Unreported() const { return QByteArrayView(bytes_).sliced(reported_); }
  void MarkReported() { reported_ = bytes_.size(); }

 private:
  static constexpr int kMaxWatched = 12;

  bool EqualBytes(QByteArrayView text) const;
  bool IsCharStart(qsizetype index) const {
    return (charStarts_[size_t(index) / 64] >> (index % 64)) & 1;
  }
  void NoteCharStart(qsizetype index, bool start);

  QByteArray bytes_;
  // Bit i: byte i began a character. Lets a cut buffer find its searches'
  // state again from its last few bytes.
  std::vector<uint64_t> charStarts_;
  qsizetype lineStart_ = 0;           // where the line being received begins
  qsizetype completedLineStart_ = 0;  // where the line the last "\r\n" ended began
  qsizetype reported_ = 0;
  bool nextIsCharStart_ = true;
  // bit k: the last k+1 bytes equal the first k+1 bytes of the text and
  // began at a character start.
  std::array<uint64_t, kMaxWatched> partial_{};
  // 0-based start of the first occurrence, -1 while there is none.
  std::array<qsizetype, kMaxWatched> firstStart_{};
};

}  // namespace zel
