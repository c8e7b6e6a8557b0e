// zelmoran-cli report over a known history, written into the store by the
// store's own library (SQLite, and the suite's PostgreSQL server): the
// figures as text and as JSON, with the filters; a module that failed and
// then passed lowers the first-pass yield and not the final yield; the HTML
// page rendered by headless Chromium, whose screenshot must show the three
// charts' bars in their colours.

#include "records/result_store.h"
#include "support/cli_process.h"
#include "support/sql_stores.h"

#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace zel::records;
using zel::test::CliProcess;
using zel::test::ScratchPostgres;

namespace {

// Builds one history record. The uid comes from a static counter that is never reset, so the
// second call of History() in initTestCase continues at history-7 and every written record has its
// own uid.
UnitRecord Made(const QString& serial, const QString& station, const QString& port, Outcome outcome,
                const QString& code, const QString& started, int signal) {
  static int next = 0;
  UnitRecord r;
  r.uid = QStringLiteral("history-%1").arg(++next);
  r.runUid = QStringLiteral("history");
  r.station = station;
  r.operatorName = QStringLiteral("op");
  r.test = QStringLiteral("check");
  r.port = port;
  r.serial = serial;
  // The time is parsed without an offset and then marked UTC, so "2026-12-11T08:00:00" is 08:00
  // UTC; Run sets TZ=UTC so that --since counts days on the same clock.
  r.started = QDateTime::fromString(started, Qt::ISODate);
  r.started.setTimeSpec(Qt::UTC);
  r.outcome = outcome;
  r.failureCode = code;
  // Only Pass gets exit code 0; Fail and Timeout both get 1.
  r.exitCode = outcome == Outcome::Pass ? 0 : 1;
  // A negative signal means no measurement at all. Only the timeout record passes -1, which is why
  // the signal figures count 5 records of 6.
  if (signal >= 0) {
    Measurement m;
    m.step = m.name = QStringLiteral("signal");
    m.value = double(signal);
    m.unit = QStringLiteral("rssi");
    r.measurements << m;
  }
  return r;
}

// Module A fails on COM1 and passes its retest on COM2; B passes; two
// records without a serial are modules of their own; F fails once.
QList<UnitRecord> History() {
  // Modules here are A, B and F plus the two serial-less records, 5 in all. B and the s2 pass pass
  // at their first try, giving 2 of 5 = 0.4. A's retest adds a final pass, giving 3 of 5 = 0.6.
  return {
      Made("A", "s1", "COM1", Outcome::Fail, "signal-low", "2026-12-10T08:00:00", 5),
      Made("A", "s1", "COM2", Outcome::Pass, "", "2026-12-10T09:00:00", 21),
      Made("B", "s1", "COM1", Outcome::Pass, "", "2026-12-10T08:30:00", 21),
      Made("", "s1", "COM2", Outcome::Timeout, "timeout", "2026-12-11T08:00:00", -1),
      Made("", "s2", "COM1", Outcome::Pass, "", "2026-12-11T09:00:00", 25),
      Made("F", "s1", "COM1", Outcome::Fail, "signal-low", "2026-12-12T08:00:00", 6),
  };
}

}  // namespace

// Runs zelmoran-cli report against the same six records, written once into a SQLite file and into
// a fresh PostgreSQL database.
class E2eCliYieldReport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void figures_data();
  void figures();
  void text();
  void pageInChromium();

 private:
  // Returns the standard output lines joined by newlines, with standard error appended directly
  // after them. A message on error therefore compares as one whole string. When the process does
  // not end, *exitCode is left as the caller set it.
  QString Run(const QStringList& args, int* exitCode) {
    CliProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", "UTC");  // --since names a day in local time
    cli.Start(QStringList{"report"} + args, env);
    if (!cli.Finish()) return QStringLiteral("did not end");
    *exitCode = cli.ExitCode();
    return cli.Lines().join('\n') + cli.Err();
  }

  QTemporaryDir dir_;
  QString sqlite_;
  QString postgresql_;
};

void E2eCliYieldReport::initTestCase() {
  QVERIFY(dir_.isValid());
  // The file does not exist yet; the store's Open creates it below.
  sqlite_ = "sqlite:" + dir_.filePath("history.sqlite");
  ScratchPostgres pg = ScratchPostgres::Shared();
  postgresql_ = pg.Url(pg.NewDatabase());
  for (const QString& url : {sqlite_, postgresql_}) {
    QString error;
    // The parsed URL is dereferenced without a check, so a URL that fails to parse ends the test
    // here.
    ResultStore store(*DbUrl::Parse(url, &error));
    QCOMPARE(store.Open(), QString());
    // The history goes in through the store's own library, not the CLI, so the report reads
    // records it did not write itself.
    for (const UnitRecord& r : History()) QCOMPARE(store.Write(r), QString());
  }
}

void E2eCliYieldReport::figures_data() {
  QTest::addColumn<QString>("store");
  QTest::addColumn<QStringList>("filter");
  QTest::addColumn<QJsonObject>("expected");

  // Expected figures for every record. s1 COM1 held A's fail, B's pass and F's fail, giving 1 of
  // 3. s1 COM2 held A's pass and the timeout, giving 1 of 2. signal-low counts A and F. The
  // histogram groups the five signals 5, 6, 21, 21 and 25.
  const QJsonObject all{
      {"records", 6},
      {"modules", 5},
      {"first_pass_modules", 2},
      {"final_pass_modules", 3},
      {"first_pass_yield", 0.4},
      {"final_yield", 0.6},
      {"ports",
       QJsonArray{QJsonObject{{"station", "s1"}, {"port", "COM1"}, {"tested", 3}, {"passed", 1}},
                  QJsonObject{{"station", "s1"}, {"port", "COM2"}, {"tested", 2}, {"passed", 1}},
                  QJsonObject{{"station", "s2"}, {"port", "COM1"}, {"tested", 1}, {"passed", 1}}}},
      {"failures", QJsonArray{QJsonObject{{"reason", "signal-low"}, {"count", 2}},
                              QJsonObject{{"reason", "timeout"}, {"count", 1}}}},
      {"signal", QJsonObject{{"unit", "rssi"},
                             {"count", 5},
                             {"histogram", QJsonArray{QJsonObject{{"value", 5}, {"count", 1}},
                                                      QJsonObject{{"value", 6}, {"count", 1}},
                                                      QJsonObject{{"value", 21}, {"count", 2}},
                                                      QJsonObject{{"value", 25}, {"count", 1}}}}}}};
  // Only the serial-less pass on s2 is left, so both yields are 1 and no failures remain.
  const QJsonObject stationTwo{
      {"records", 1},
      {"modules", 1},
      {"first_pass_modules", 1},
      {"final_pass_modules", 1},
      {"first_pass_yield", 1},
      {"final_yield", 1},
      {"ports",
       QJsonArray{QJsonObject{{"station", "s2"}, {"port", "COM1"}, {"tested", 1}, {"passed", 1}}}},
      {"failures", QJsonArray{}},
      {"signal", QJsonObject{{"unit", "rssi"},
                             {"count", 1},
                             {"histogram", QJsonArray{QJsonObject{{"value", 25}, {"count", 1}}}}}}};
  // From 2026-12-11 on, three records are left: the timeout, the s2 pass and F's fail. That gives
  // three modules with one pass, 1/3 for both yields. The timeout has no signal, so the histogram
  // holds only 6 and 25.
  const QJsonObject lastTwoDays{
      {"records", 3},
      {"modules", 3},
      {"first_pass_modules", 1},
      {"final_pass_modules", 1},
      {"first_pass_yield", 1.0 / 3.0},
      {"final_yield", 1.0 / 3.0},
      {"ports",
       QJsonArray{QJsonObject{{"station", "s1"}, {"port", "COM1"}, {"tested", 1}, {"passed", 0}},
                  QJsonObject{{"station", "s1"}, {"port", "COM2"}, {"tested", 1}, {"passed", 0}},
                  QJsonObject{{"station", "s2"}, {"port", "COM1"}, {"tested", 1}, {"passed", 1}}}},
      {"failures", QJsonArray{QJsonObject{{"reason", "signal-low"}, {"count", 1}},
                              QJsonObject{{"reason", "timeout"}, {"count", 1}}}},
      {"signal", QJsonObject{{"unit", "rssi"},
                             {"count", 2},
                             {"histogram", QJsonArray{QJsonObject{{"value", 6}, {"count", 1}},
                                                      QJsonObject{{"value", 25}, {"count", 1}}}}}}};
  // Each filter runs against both stores, six rows in all.
  for (const char* store : {"SQLite", "PostgreSQL"}) {
    QTest::addRow("%s, every record", store) << store << QStringList{} << all;
    QTest::addRow("%s, --station s2", store)
        << store << QStringList{"--station", "s2"} << stationTwo;
    QTest::addRow("%s, --since 2026-12-11", store)
        << store << QStringList{"--since", "2026-12-11"} << lastTwoDays;
  }
}

void E2eCliYieldReport::figures() {
  QFETCH(QString, store);
  QFETCH(QStringList, filter);
  QFETCH(QJsonObject, expected);
  int exitCode = -1;
  const QString printed =
      Run(QStringList{"--db", store == "SQLite" ? sqlite_ : postgresql_, "--json"} + filter,
          &exitCode);
  QCOMPARE(exitCode, 0);
  // Standard error is appended to printed. Any output besides the JSON makes the parse fail, and
  // the empty object then fails the comparisons below.
  const QJsonObject got = QJsonDocument::fromJson(printed.toUtf8()).object();
  // Only the keys named in expected are checked; other keys in the output are ignored.
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    // Numbers are compared fuzzily because yields such as 1/3 need not round-trip exactly through
    // the printed JSON.
    if (it.value().isDouble()) {
      QVERIFY2(qFuzzyCompare(got.value(it.key()).toDouble(), it.value().toDouble()),
               qPrintable(it.key() + ": " + printed));
    } else {
      // Arrays are compared whole, so the order of ports, failures and histogram entries is part
      // of what is checked.
      QCOMPARE(got.value(it.key()), it.value());
    }
  }
}

void E2eCliYieldReport::text() {
  int exitCode = -1;
  // Plain text report: percentages have one decimal (1 of 3 gives 33.3 %), and the signal values
  // are right-aligned to the widest value.
  const QString printed = Run({"--db", sqlite_}, &exitCode);
  QCOMPARE(exitCode, 0);
  QCOMPARE(printed, QString("records: 6\n"
                            "modules: 5\n"
                            "first-pass yield: 40.0 % (2 of 5 modules)\n"
                            "final yield: 60.0 % (3 of 5 modules)\n"
                            "\n"
                            "ports (station, port: passed of tested):\n"
                            "  s1, COM1: 1 of 3 (33.3 %)\n"
                            "  s1, COM2: 1 of 2 (50.0 %)\n"
                            "  s2, COM1: 1 of 1 (100.0 %)\n"
                            "\n"
                            "failures (most frequent first):\n"
                            "  signal-low: 2\n"
                            "  timeout: 1\n"
                            "\n"
                            "signal (rssi: records):\n"
                            "   5: 1\n"
                            "   6: 1\n"
                            "  21: 2\n"
                            "  25: 1"));
  // A --since value that is neither a date nor a date and time is a usage error, exit code 2.
  QCOMPARE(Run({"--db", sqlite_, "--since", "yesterday"}, &exitCode),
           QString("zelmoran-cli report: --since takes a date (2026-12-13) or a date and time, not "
                   "yesterday\n"));
  QCOMPARE(exitCode, 2);
  // A store that is not there is not made by reading it.
  const QString missing = dir_.filePath("missing.sqlite");
  // A SQLite store that is not there gives exit code 3 and the report creates no file.
  QCOMPARE(Run({"--db", "sqlite:" + missing}, &exitCode),
           "zelmoran-cli report: the results store sqlite:" + missing + ": no such file\n");
  QCOMPARE(exitCode, 3);
  QVERIFY(!QFileInfo::exists(missing));
}

void E2eCliYieldReport::pageInChromium() {
  const QString page = dir_.filePath("report.html");
  int exitCode = -1;
  Run({"--db", sqlite_, "--html", page}, &exitCode);
  QCOMPARE(exitCode, 0);
  QFile file(page);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  // Self-contained: three inline charts, nothing fetched.
  QCOMPARE(html.count("<svg"), 3);
  // No src= or href= attribute appears, so the page refers to nothing outside itself.
  QVERIFY(!html.contains("src=") && !html.contains("href="));
  // The failures table is written with this exact markup, count cell of class "n".
  QVERIFY(html.contains("<td>signal-low</td><td class=\"n\">2</td>"));

  // The screenshot goes under ZEL_BUILD_DIR. It is removed first, so a shot left by an earlier run
  // cannot pass the checks.
  const QString shot = qEnvironmentVariable("ZEL_BUILD_DIR") + "/report-page.png";
  QFile::remove(shot);
  QProcess chromium;
  // Output is merged so that, when no image appears, everything Chromium printed goes into the
  // failure message.
  chromium.setProcessChannelMode(QProcess::MergedChannels);
  // The window size given here is the size the screenshot must have below.
  chromium.start("chromium",
                 {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                  "--user-data-dir=" + dir_.filePath("chromium"), "--window-size=1280,1600",
                  "--screenshot=" + shot, QUrl::fromLocalFile(page).toString()});
  QVERIFY2(chromium.waitForFinished(60000), "chromium did not end");
  QCOMPARE(chromium.exitCode(), 0);
  QImage image(shot);
  QVERIFY2(!image.isNull(), qPrintable(QString::fromUtf8(chromium.readAll())));
  QCOMPARE(image.size(), QSize(1280, 1600));
  // The bars of each chart, in their own colours: the SVG was drawn.
  QMap<QRgb, int> seen;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++seen[image.pixel(x, y) & 0xffffff];
  }
  // Each chart's colour must cover more than 500 pixels.
  QVERIFY2(seen.value(0x2e7d32) > 500, "no yield bars");
  QVERIFY2(seen.value(0xc62828) > 500, "no Pareto bars");
  QVERIFY2(seen.value(0x1565c0) > 500, "no signal bars");
}

QTEST_MAIN(E2eCliYieldReport)
#include "e2e_cli_yield_report.moc"
