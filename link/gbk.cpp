#include "link/gbk.h"

#include <QTextCodec>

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
  if (text.contains(QChar(0))) return std::nullopt;
  QTextCodec::ConverterState state;
  QByteArray bytes = Codec().fromUnicode(text.constData(), text.size(), &state);
  if (state.invalidChars != 0 || state.remainingChars != 0) return std::nullopt;
  // Some characters map without complaint yet do not come back the same.
  if (Codec().toUnicode(bytes) != text) return std::nullopt;
  return bytes;
}

}  // namespace zel::gbk
