#pragma once
// The one bridge between the system's GBK texts and Qt's Unicode strings.

#include <QByteArray>
#include <QString>
#include <optional>

namespace zel::gbk {

// GBK bytes as Unicode; bytes that form no GBK character decode to
// replacement characters, never to markup.
QString Decode(const QByteArray& text);

// Unicode as GBK; characters GBK cannot carry become '?'. Use only for texts
// the system itself defines.
QByteArray Encode(const QString& text);

// Unicode as GBK when every character, and no NUL, can be carried exactly;
// otherwise nothing. Use for what the operator types.
std::optional<QByteArray> EncodeExact(const QString& text);

}  // namespace zel::gbk
