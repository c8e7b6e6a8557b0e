/*
 * Renders the yield figures into one HTML page: a summary table, a table of each port's yield, a
 * failure table, and three bar charts drawn through Qt Charts into SVG and inlined. HtmlReport
 * builds the whole string and collects each chart's labels and values while it writes the matching
 * table. BarChartSvg turns one such list into an <svg> element. WriteHtmlReport encodes the page
 * as UTF-8 and writes it through QSaveFile, so the file at the path changes only on commit. The
 * charts are graphics items, so a QApplication must exist before any call.
 */
#include "cli/report_html.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QDateTime>
#include <QGraphicsScene>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QValueAxis>

namespace zel::cli {

namespace {

constexpr int kChartWidth = 600;
constexpr int kChartHeight = 300;

// One bar chart as an inline <svg> element.
QString BarChartSvg(const QString& title, const QStringList& categories,
                    const QList<double>& values, const QString& valueTitle, double maximum,
                    const QColor& color, int width = kChartWidth) {
  // The set goes to the series, the series and axes to the chart, and the chart to the scene
  // below, which deletes it all when the function returns.
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->legend()->hide();
  chart->setAnimationOptions(QChart::NoAnimation);
  auto* set = new QBarSet(valueTitle);
  set->setColor(color);
  for (double value : values) *set << value;
  auto* series = new QBarSeries;
  series->append(set);
  series->setBarWidth(0.8);
  chart->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(categories);
  chart->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);
  auto* y = new QValueAxis;
  // A maximum of zero would give an empty range, so the axis falls back to 0..1.
  y->setRange(0, maximum > 0 ? maximum : 1);
  y->setTitleText(valueTitle);
  // Whole-number labels. With a maximum of 4 the next lines give five ticks, 0 to 4, and a maximum
  // of 0 still gets two.
  y->setLabelFormat(QStringLiteral("%.0f"));
  // Counts: a tick on each whole number while they are few, round steps after.
  if (maximum <= 10) y->setTickCount(std::max(2, int(maximum) + 1));
  else y->applyNiceNumbers();
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(y);

  // The scene exists only to render the chart into the SVG; it is never shown, so no window is
  // needed.
  QGraphicsScene scene;
  scene.addItem(chart);  // the scene owns it
  chart->setGeometry(0, 0, width, kChartHeight);
  scene.setSceneRect(0, 0, width, kChartHeight);

  QBuffer buffer;
  // The SVG is collected in memory and never touches a file.
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(width, kChartHeight));
  svg.setViewBox(QRect(0, 0, width, kChartHeight));
  // The size is written in millimetres: at a browser's 96 dots an inch it
  // is the chart's size in pixels.
  svg.setResolution(96);
  svg.setTitle(title);
  {
    QPainter painter(&svg);
    scene.render(&painter, QRectF(0, 0, width, kChartHeight), QRectF(0, 0, width, kChartHeight));
  }
  const QString text = QString::fromUtf8(buffer.data());
  // Inline: the element itself, without the XML declaration before it.
  const qsizetype start = text.indexOf(QLatin1String("<svg"));
  // Empty when no <svg tag is found, which leaves that chart's div empty.
  return start < 0 ? QString() : text.mid(start);
}

QString Percent(const std::optional<double>& value) {
  // One decimal: 0.9734 gives "97.3 %". A missing value gives a dash.
  return value ? QString::number(*value * 100.0, 'f', 1) + QStringLiteral(" %")
               : QStringLiteral("–");
}

// Text cells are HTML-escaped, so names and reasons may hold < or &; number cells are
// right-aligned by the n class.
QString Cell(const QString& text) {
  return QStringLiteral("<td>") + text.toHtmlEscaped() + QStringLiteral("</td>");
}
QString Cell(qint64 number) {
  return QStringLiteral("<td class=\"n\">") + QString::number(number) + QStringLiteral("</td>");
}

}  // namespace

QString HtmlReport(const records::YieldFigures& figures, const records::ReportFilter& filter) {
  // An empty station in the filter means every station.
  QString scope = filter.station.isEmpty() ? QStringLiteral("every station")
                                           : QStringLiteral("station ") + filter.station;
  if (filter.since) scope += QStringLiteral(", since ") + filter.since->toString(Qt::ISODate);
  QString html;
  html += QStringLiteral(
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<title>Zelmoran yield report</title>\n<style>\n"
      "body{font-family:sans-serif;margin:24px;color:#222}"
      "table{border-collapse:collapse;margin:8px 0 20px}"
      "td,th{border:1px solid #bbb;padding:3px 10px;text-align:left}"
      "td.n{text-align:right}th{background:#eee}"
      ".charts{display:flex;flex-wrap:wrap;gap:16px}"
      ".chart{border:1px solid #ddd}\n</style></head><body>\n");
  html += QStringLiteral("<h1>Yield report</h1>\n<p>%1; made %2.</p>\n")
              .arg(scope.toHtmlEscaped(),
                   QDateTime::currentDateTime().toString(Qt::ISODate).toHtmlEscaped());
  html += QStringLiteral("<table id=\"summary\">\n<tr>") + Cell(QStringLiteral("records")) +
          Cell(figures.records) + QStringLiteral("</tr>\n<tr>") + Cell(QStringLiteral("modules")) +
          Cell(figures.modules) + QStringLiteral("</tr>\n<tr>") +
          Cell(QStringLiteral("first-pass yield")) + Cell(Percent(figures.FirstPassYield())) +
          QStringLiteral("</tr>\n<tr>") + Cell(QStringLiteral("final yield")) +
          Cell(Percent(figures.FinalYield())) + QStringLiteral("</tr>\n</table>\n");

  QStringList portLabels;
  QList<double> portYields;
  html += QStringLiteral(
      "<h2>Ports</h2>\n<table id=\"ports\">\n<tr><th>station</th><th>port</th><th>tested</th>"
      "<th>passed</th><th>yield</th></tr>\n");
  for (const records::YieldFigures::Port& port : figures.ports) {
    // A port with nothing tested gets a yield of 0 instead of a division by zero.
    const double yield = port.tested > 0 ? double(port.passed) / double(port.tested) : 0;
    html += QStringLiteral("<tr>") + Cell(port.station) + Cell(port.port) + Cell(port.tested) +
            Cell(port.passed) + Cell(Percent(yield)) + QStringLiteral("</tr>\n");
    // A bar's label carries the station only when more than one port is listed and no station
    // filter is set; otherwise the port name alone labels it.
    portLabels << (figures.ports.size() > 1 && filter.station.isEmpty()
                       ? port.station + QLatin1Char(' ') + port.port
                       : port.port);
    // Scaled to percent to match the yield chart's fixed 0..100 axis.
    portYields << yield * 100.0;
  }
  html += QStringLiteral("</table>\n");

  QStringList reasons;
  QList<double> counts;
  double most = 0;
  html += QStringLiteral(
      "<h2>Failures</h2>\n<table id=\"failures\">\n<tr><th>reason</th><th>count</th></tr>\n");
  for (const records::YieldFigures::Failure& failure : figures.failures) {
    html += QStringLiteral("<tr>") + Cell(failure.reason) + Cell(failure.count) +
            QStringLiteral("</tr>\n");
    reasons << failure.reason;
    counts << double(failure.count);
    // The largest failure count sets the Pareto chart's axis.
    most = std::max(most, double(failure.count));
  }
  html += QStringLiteral("</table>\n");

  QStringList figuresLabels;
  QList<double> signalCounts;
  double tallest = 0;
  // The signal chart always has bars for 0 to 31, zero where no record has that value; above 31
  // only values that occur get a bar. E.g. keys {5, 99} give bars 0..31 and 99, 33 in all.
  const int top = figures.signal.isEmpty() ? 31 : std::max(31, figures.signal.lastKey());
  for (int value = 0; value <= top; ++value) {
    if (value > 31 && !figures.signal.contains(value)) continue;
    figuresLabels << QString::number(value);
    signalCounts << double(figures.signal.value(value));
    tallest = std::max(tallest, double(figures.signal.value(value)));
  }

  html += QStringLiteral("<h2>Charts</h2>\n<div class=\"charts\">\n");
  html += QStringLiteral("<div class=\"chart\" id=\"yield-chart\">") +
          BarChartSvg(QStringLiteral("Yield per port"), portLabels, portYields,
                      QStringLiteral("% passed"), 100, QColor(0x2e, 0x7d, 0x32)) +
          QStringLiteral("</div>\n");
  html += QStringLiteral("<div class=\"chart\" id=\"pareto-chart\">") +
          BarChartSvg(QStringLiteral("Failure Pareto"), reasons, counts, QStringLiteral("records"),
                      most, QColor(0xc6, 0x28, 0x28)) +
          QStringLiteral("</div>\n");
  // The signal chart is twice a chart's width plus the 16 px gap in the page's style, so it spans
  // the width of two charts side by side.
  html += QStringLiteral("<div class=\"chart\" id=\"signal-chart\">") +
          BarChartSvg(QStringLiteral("Signal (CSQ, rssi)"), figuresLabels, signalCounts,
                      QStringLiteral("records"), tallest, QColor(0x15, 0x65, 0xc0),
                      2 * kChartWidth + 16) +
          QStringLiteral("</div>\n");
  html += QStringLiteral("</div>\n</body></html>\n");
  return html;
}

QString WriteHtmlReport(const records::YieldFigures& figures, const records::ReportFilter& filter,
                        const QString& path) {
  const QByteArray bytes = HtmlReport(figures, filter).toUtf8();
  QSaveFile file(path);
  // Each failure returns the file's error text; a QSaveFile that is not committed leaves any file
  // already at the path as it was.
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(bytes) != bytes.size()) return file.errorString();
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace zel::cli
