#pragma once
// The store's schema, one for SQLite and PostgreSQL: the statements that
// bring a store from each version to the next. Types are the ones both
// take; times are UTC text (yyyy-MM-ddTHH:mm:ss.zzzZ), which sorts and
// compares as time in both.

#include <QList>
#include <QStringList>

namespace zel::records {

// Element n holds the statements from version n to n + 1.
const QList<QStringList>& SchemaSteps();

}  // namespace zel::records
