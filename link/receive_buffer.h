#pragma once
// Everything received since the buffer was last emptied, with a running
// search for the reply texts the dispatcher looks for.
//
// A module left at the wrong line rate sends an endless stream that matches
// nothing, and the buffer then grows without limit. Re-scanning it after
// every byte would make each byte cost more than the one before, so the
// watched texts are matched incrementally (shift-and over GBK character
// starts): Contains() answers exactly what FindText on the whole buffer
// would, at a cost per byte bounded by the number of watched texts.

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

  // FindText(Bytes(), text) != -1; constant time for watched texts.
  bool Contains(QByteArrayView text) const;
  // TextEquals(Bytes(), text).
  bool Equals(QByteArrayView text) const;

  // Frees the storage (the exit hook).
  void Release();

 private:
  static constexpr int kMaxWatched = 8;

  QByteArray bytes_;
  bool nextIsCharStart_ = true;
  std::array<uint64_t, kMaxWatched> partial_{};  // bit k: the last k+1 bytes match a prefix
  std::array<bool, kMaxWatched> found_{};
};

}  // namespace zel
