#pragma once
// zelmoran-cli report --db URL [--since DATE] [--station ID] [--json] [--html FILE]:
// the store's figures (records/yield_report.h) as text, as one JSON object,
// or as one self-contained HTML page with charts.

#include <QStringList>

#include <cstdio>

namespace zel::cli {

// `arguments` as QCoreApplication gives them (the program, "report", ...).
// Returns the exit code: 0, 2 on bad usage, 3 when the store cannot be
// read, 5 when the page cannot be written.
int RunReport(const QStringList& arguments, FILE* out, FILE* err);

// Whether the arguments ask for the report, and for its page (which needs
// a QApplication: the charts are drawn by Qt Charts).
bool IsReport(const QStringList& arguments);
bool WantsHtml(const QStringList& arguments);

}  // namespace zel::cli
