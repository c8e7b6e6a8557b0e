/*
 * Runs the report subcommand. It parses its own options once the "report" word is dropped, opens
 * the results store named by --db for reading, and reads the yield figures under the --since and
 * --station filter. It prints them on out as text or compact JSON, then optionally writes the HTML
 * page. Each failure goes to err with the "zelmoran-cli report:" prefix and its own exit code: bad
 * usage for options, port-failed for store trouble, report-not-written for the page. IsReport and
 * WantsHtml look at the raw arguments before any parser exists, so the entry can pick its
 * application object.
 */
#include "cli/report_command.h"

#include "cli/exit_codes.h"
#include "cli/report_html.h"
#include "records/result_store.h"
#include "records/yield_report.h"

#include <QCommandLineParser>
#include <QJsonDocument>

namespace zel::cli {

bool IsReport(const QStringList& arguments) {
  // arguments.at(0) is the program, so "report" counts only as the first word after it.
  return arguments.size() > 1 && arguments.at(1) == QLatin1String("report");
}

bool WantsHtml(const QStringList& arguments) {
  // A plain scan of every argument, since it runs before any parsing; both "--html FILE" and
  // "--html=FILE" match.
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("--html") || argument.startsWith(QLatin1String("--html=")))
      return true;
  }
  return false;
}

int RunReport(const QStringList& arguments, FILE* out, FILE* err) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "The results store's figures: records, modules, first-pass and final yield, each\n"
      "station's ports, the failure Pareto and the signal's distribution."));
  const QCommandLineOption dbOption(QStringLiteral("db"),
                                    QStringLiteral("the results store: sqlite:PATH or "
                                                   "postgresql://user@host:port/db"),
                                    QStringLiteral("URL"));
  const QCommandLineOption sinceOption(
      QStringLiteral("since"),
      QStringLiteral("only records that began then or later (2026-12-13, or a date and time)"),
      QStringLiteral("DATE"));
  const QCommandLineOption stationOption(QStringLiteral("station"),
                                         QStringLiteral("only the records of this station"),
                                         QStringLiteral("ID"));
  const QCommandLineOption jsonOption(QStringLiteral("json"),
                                      QStringLiteral("print one JSON object"));
  const QCommandLineOption htmlOption(QStringLiteral("html"),
                                      QStringLiteral(
                                          "also write the report as one HTML page to FILE"),
                                      QStringLiteral("FILE"));
  parser.addOptions({dbOption, sinceOption, stationOption, jsonOption, htmlOption});
  const QCommandLineOption helpOption = parser.addHelpOption();
  QStringList args = arguments;
  // Left in, "report" would reach the parser as an unexpected positional argument.
  args.removeAt(1);  // "report"
  const auto usage = [err](const QString& problem) {
    std::fprintf(err, "zelmoran-cli report: %s\n", qPrintable(problem));
    return int(kBadUsage);
  };
  if (!parser.parse(args)) return usage(parser.errorText());
  if (parser.isSet(helpOption)) {
    std::fputs(qPrintable(parser.helpText()), out);
    return kSucceeded;
  }
  if (!parser.positionalArguments().isEmpty())
    return usage(
        QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
  // The report has no default store, so --db must be given.
  if (!parser.isSet(dbOption)) return usage(QStringLiteral("--db URL names the results store"));
  QString problem;
  const std::optional<records::DbUrl> url = records::DbUrl::Parse(parser.value(dbOption), &problem);
  if (!url) return usage(problem);
  records::ReportFilter filter;
  if (parser.isSet(sinceOption)) {
    // ParseSince gives an empty optional for text it cannot read, which is reported with the text
    // as given.
    filter.since = records::ParseSince(parser.value(sinceOption));
    if (!filter.since) {
      return usage(QStringLiteral("--since takes a date (2026-12-13) or a date and time, not %1")
                       .arg(parser.value(sinceOption)));
    }
  }
  // Empty when --station is not given, which the page shows as every station.
  filter.station = parser.value(stationOption);

  records::ResultStore store(*url);
  if (QString why = store.OpenToRead(); !why.isEmpty()) {
    std::fprintf(err, "zelmoran-cli report: the results store %s: %s\n", qPrintable(url->Shown()),
                 qPrintable(why));
    // A store that cannot be opened and figures that cannot be read both end with the same exit
    // code.
    return kPortFailed;
  }
  records::YieldFigures figures;
  if (QString why = records::ReadYield(store.Database(), filter, &figures); !why.isEmpty()) {
    std::fprintf(err, "zelmoran-cli report: %s\n", qPrintable(why));
    return kPortFailed;
  }
  // The compact JSON gets the trailing newline that toJson leaves off; the text form is written as
  // it comes.
  const QByteArray text = parser.isSet(jsonOption)
                              ? QJsonDocument(figures.Json()).toJson(QJsonDocument::Compact) + '\n'
                              : figures.Text().toUtf8();
  std::fwrite(text.constData(), 1, size_t(text.size()), out);
  // Flushed before the page is drawn, so the figures are out even when writing the page fails.
  std::fflush(out);
  if (parser.isSet(htmlOption)) {
    if (QString why = WriteHtmlReport(figures, filter, parser.value(htmlOption)); !why.isEmpty()) {
      std::fprintf(err, "zelmoran-cli report: the page %s was not written: %s\n",
                   qPrintable(parser.value(htmlOption)), qPrintable(why));
      return kReportOrLogNotWritten;
    }
  }
  return kSucceeded;
}

}  // namespace zel::cli
