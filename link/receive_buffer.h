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

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

namespace zel {

class ReceiveBuffer {
 public:
  ReceiveBuffer();

  void Append(char byte);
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

  // The bytes not yet shown to the operator, by a reply's log or as
  // unrecognised data; MarkReported says all held bytes have been shown.
  // Clear starts over.
  QByteArrayView Unreported() const { return QByteArrayView(bytes_).sliced(reported_); }
  void MarkReported() { reported_ = bytes_.size(); }

 private:
  static constexpr int kMaxWatched = 12;

  bool EqualBytes(QByteArrayView text) const;

  QByteArray bytes_;
  qsizetype reported_ = 0;
  bool nextIsCharStart_ = true;
  // bit k: the last k+1 bytes equal the first k+1 bytes of the text and
  // began at a character start.
  std::array<uint64_t, kMaxWatched> partial_{};
  // 0-based start of the first occurrence, -1 while there is none.
  std::array<qsizetype, kMaxWatched> firstStart_{};
};

}  // namespace zel
