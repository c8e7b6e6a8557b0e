#include "link/gbk.h"

#include <QTextCodec>

#include <limits>

namespace zel::gbk {

namespace {

QTextCodec& Codec() {
  // Qt's codec registry outlives every caller; the pointer is owned by Qt.
  static QTextCodec* const codec = QTextCodec::codecForName("GBK");
  Q_ASSERT(codec);
  return *codec;
}

}  // namespace

QString Decode(const QByteArray& text) { return Codec().toUnicode(text); }

QByteArray Encode(const QString& text) { return Codec().fromUnicode(text); }

std::optional<QByteArray> EncodeExact(const QString& text) {
  // The codec counts in int; a longer text is no text the module could take.
  if (text.contains(QChar(0)) || text.size() > std::numeric_limits<int>::max()) return std::nullopt;
  QTextCodec::ConverterState state;
  QByteArray bytes = Codec().fromUnicode(text.constData(), static_cast<int>(text.size()), &state);
  if (state.invalidChars != 0 || state.remainingChars != 0) return std::nullopt;
  // Some characters map without complaint yet do not come back the same.
  if (Codec().toUnicode(bytes) != text) return std::nullopt;
  return bytes;
}

}  // namespace zel::gbk
