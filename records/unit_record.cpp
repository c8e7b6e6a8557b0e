/*
 * Converts outcomes to and from their stored names through one shared table, formats a
 * measurement's value for display, and gives the UTC text form in which times are kept in the
 * store.
 */
#include "records/unit_record.h"

#include <array>
#include <utility>

namespace zel::records {

namespace {

const std::array<std::pair<Outcome, const char*>, 6> kOutcomeNames = {{
    {Outcome::Pass, "pass"},
    {Outcome::Fail, "fail"},
    {Outcome::Error, "error"},
    {Outcome::Timeout, "timeout"},
    {Outcome::Aborted, "aborted"},
    {Outcome::Skipped, "skipped"},
}};

}  // namespace

// A linear scan of the six-entry table; an outcome not found in it gives an empty string.
QString OutcomeName(Outcome outcome) {
  for (const auto& [known, name] : kOutcomeNames) {
    if (known == outcome) return QLatin1String(name);
  }
  return {};
}

// The match is exact and case-sensitive, so "Pass" gives nullopt.
std::optional<Outcome> OutcomeFromName(const QString& name) {
  for (const auto& [known, text] : kOutcomeNames) {
    if (name == QLatin1String(text)) return known;
  }
  return std::nullopt;
}

// Numbers use up to 12 significant digits, so 0.0120000 with unit s shows as "0.012 s"; a text
// value is shown as is.
QString Measurement::ValueText() const {
  QString text = IsNumber() ? QString::number(value.toDouble(), 'g', 12) : value.toString();
  if (!unit.isEmpty()) text += QLatin1Char(' ') + unit;
  return text;
}

QString UnitRecord::StoredTime(const QDateTime& time) {
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

}  // namespace zel::records
