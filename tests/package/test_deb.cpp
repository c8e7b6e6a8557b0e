// The Debian package as a user gets it: CPack makes it, lintian finds no
// error in it, its dependencies come from dpkg-shlibdeps, and unpacked into a
// scratch root its programs start (the window offscreen, until it is shown).

#include "support/expected.h"
#include "support/run_command.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace in = zel::expected::installed;
using zel::test::RunCommand;

// Builds the Debian package once in initTestCase and unpacks it; every other slot reads deb_ and
// root_ as set there, so they only mean something after that step has passed.
class DebTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void dependenciesAreComputed();
  void lintianFindsNoError();
  void unpackedWindowStartsAndShowsItsCaption();
  void unpackedConsoleProgramsRun();

 private:
  // Installed paths are given relative to usr/, so "bin/x" becomes <work>/root/usr/bin/x inside
  // the unpacked tree.
  QString Unpacked(const QString& path) const {
    return root_.filePath(QStringLiteral("usr/") + path);
  }

  // Scratch directory that holds both the cpack output in out/ and the unpacked tree in root/; it
  // is removed with the test object.
  QTemporaryDir work_;
  QDir root_;
  QString deb_;
};

void DebTest::initTestCase() {
  QVERIFY(work_.isValid());
  const QString build = zel::test::BuildDir();
  // Runs cpack with the build tree's own configuration, writing the package into the scratch out/
  // directory.
  const auto made =
      RunCommand(QStringLiteral("cpack"),
                 {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                  build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"),
                  work_.filePath(QStringLiteral("out"))});
  QVERIFY2(made.Ok(), made.Summary().constData());
  const QStringList debs =
      QDir(work_.filePath(QStringLiteral("out"))).entryList({QStringLiteral("*.deb")}, QDir::Files);
  // Exactly one package must come out, so the later checks cannot pick up a stray or second .deb.
  QCOMPARE(debs.size(), 1);
  QVERIFY2(debs.first().startsWith(in::kDebPrefix), qPrintable(debs.first()));
  deb_ = work_.filePath(QStringLiteral("out/") + debs.first());

  root_.setPath(work_.filePath(QStringLiteral("root")));
  // dpkg -x only extracts the files into the scratch root; nothing is installed on the machine and
  // no maintainer script runs.
  const auto unpacked =
      RunCommand(QStringLiteral("dpkg"), {QStringLiteral("-x"), deb_, root_.path()});
  QVERIFY2(unpacked.Ok(), unpacked.Summary().constData());
}

void DebTest::dependenciesAreComputed() {
  const auto field = RunCommand(QStringLiteral("dpkg-deb"),
                                {QStringLiteral("-f"), deb_, QStringLiteral("Depends")});
  QVERIFY2(field.Ok(), field.Summary().constData());
  QStringList names;
  // Depends is a comma-separated list; each entry is trimmed and cut at its first space, so "libc6
  // (>= 2.34)" gives "libc6" and "a | b" gives "a".
  for (const QString& alternative : QString::fromUtf8(field.out).split(QLatin1Char(','))) {
    names << alternative.trimmed().section(QLatin1Char(' '), 0, 0);
  }
  for (const QString& package : in::kComputedDepends) {
    QVERIFY2(names.contains(package),
             qPrintable(package + QStringLiteral(" not in ") + names.join(',')));
  }
}

void DebTest::lintianFindsNoError() {
  const auto result =
      RunCommand(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"),
                                             QStringLiteral("--allow-root"), deb_});
  // The full lintian output is logged before any check, so warnings stay visible even when the
  // test passes.
  qInfo("lintian:\n%s", (result.out + result.err).constData());
  QVERIFY2(result.Ok(), result.Summary().constData());
  const QByteArray all = result.out + result.err;
  // Besides the exit status, any line carrying lintian's "E: " error prefix fails the test.
  for (const QByteArray& line : all.split('\n'))
    QVERIFY2(!line.startsWith("E: "), line.constData());
}

void DebTest::unpackedWindowStartsAndShowsItsCaption() {
  const QString program = Unpacked(in::kPrograms.first());
  QVERIFY(QFileInfo(program).isExecutable());
  // The probe reports the first window shown and closes it; the program then
  // shuts down as when the operator closes it.
  const QString probe = zel::test::BuildDir() + QStringLiteral("/tests/libzel-window-probe.so");
  QVERIFY(QFileInfo::exists(probe));
  // The offscreen platform needs no display; the preloaded probe reports and closes the first
  // window shown, so the run ends on its own.
  const auto result =
      RunCommand(program, {},
                 {QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                  QStringLiteral("LD_PRELOAD=") + probe,
                  // The probe, loaded first, comes before a sanitizer's runtime.
                  QStringLiteral("ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0")});
  QVERIFY2(result.Ok(), result.Summary().constData());
  // Standard output must be exactly the probe's single line, so any other output from the program
  // fails.
  QCOMPARE(result.out, in::kProbeWindowLine);
}

void DebTest::unpackedConsoleProgramsRun() {
  // The second listed program always runs; the CLI is checked only when the build tree produced
  // it.
  QStringList programs{in::kPrograms.at(1)};
  if (QFileInfo::exists(zel::test::BuildDir() + QStringLiteral("/zelmoran-cli")))
    programs << in::kCliProgram;
  for (const QString& name : programs) {
    const auto result = RunCommand(Unpacked(name), {QStringLiteral("--help")});
    QVERIFY2(result.Ok(), (name.toUtf8() + '\n' + result.Summary()).constData());
    // Some help text must appear on either stream, not just a zero exit status.
    QVERIFY2(!(result.out + result.err).isEmpty(), qPrintable(name));
  }
}

QTEST_MAIN(DebTest)
#include "test_deb.moc"
