#pragma once
// The report as one self-contained HTML page: the figures' tables, and
// charts of the yield per port, the failure Pareto and the signal's
// histogram, drawn by Qt Charts and inlined as SVG (nothing to fetch). Needs
// a QApplication (the charts are graphics items).

#include "records/yield_report.h"

#include <QString>

namespace zel::cli {

// The page's text.
QString HtmlReport(const records::YieldFigures& figures, const records::ReportFilter& filter);
// Writes it to `path` whole or not at all; empty on success, else why not.
QString WriteHtmlReport(const records::YieldFigures& figures, const records::ReportFilter& filter,
                        const QString& path);

}  // namespace zel::cli
