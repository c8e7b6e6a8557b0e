#include "cli/identity.h"

#include "link/final_result.h"
#include "link/gbk.h"
#include "link/unsolicited_table.h"
#include "link/wire.h"

#include <QList>

namespace zel::cli {

namespace {

bool IsFinalLine(QByteArrayView line) { return FinalResultOf(line) != FinalResult::None; }

bool IsErrorLine(QByteArrayView line) { return FinalResultOf(line) == FinalResult::Error; }

// A value as it can stand in a result: the module's code page decoded, no
// control characters, no quotes around it.
QString Cleaned(QByteArray value) {
  value = value.trimmed();
  if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
    value = value.mid(1, value.size() - 2);
  QString text = gbk::Decode(value);
  text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
  text = text.trimmed();
  return text.isEmpty() ? ModuleIdentity::Unknown() : text;
}

}  // namespace

QJsonObject ModuleIdentity::Fields() const {
  return {{QStringLiteral("serial"), serial}, {QStringLiteral("revision"), revision}};
}

QString ModuleIdentity::Text() const {
  return QStringLiteral("serial number %1, revision %2").arg(serial, revision);
}

QString IdentityValue(const QByteArray& answer, QByteArrayView command, QByteArrayView prefix) {
  QList<QByteArray> lines;
  for (const QByteArray& line : answer.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    if (IsErrorLine(trimmed)) return ModuleIdentity::Unknown();
    lines << trimmed;
  }
  for (const QByteArray& line : lines) {
    if (line.startsWith(prefix)) return Cleaned(line.mid(prefix.size()));
  }
  // A bare value: not the echo, not the final OK, and not a line the module
  // says on its own (the known codes, RING among them, and anything else
  // that begins with '+').
  const QByteArray echo = command.toByteArray().trimmed();
  for (const QByteArray& line : lines) {
    if (line == echo || IsFinalLine(line) || line.startsWith('+') || IsUnsolicited(line)) continue;
    return Cleaned(line);
  }
  return ModuleIdentity::Unknown();
}

QByteArray IdentityQuestions::NextCommand() {
  if (asked_ >= 2) return {};
  answered_ = false;
  return (asked_++ == 0 ? wire::kSerialNumberQuery : wire::kRevisionQuery).toByteArray();
}

void IdentityQuestions::Answered(const QByteArray& answer) {
  if (answered_) return;
  const bool serial = asked_ == 1;
  Settle(IdentityValue(answer, serial ? wire::kSerialNumberQuery : wire::kRevisionQuery,
                       serial ? wire::kSerialNumberPrefix : wire::kRevisionPrefix));
}

void IdentityQuestions::GiveUp() {
  if (!answered_) Settle(ModuleIdentity::Unknown());
}

void IdentityQuestions::Settle(const QString& value) {
  answered_ = true;
  (asked_ == 1 ? identity_.serial : identity_.revision) = value;
}

}  // namespace zel::cli
