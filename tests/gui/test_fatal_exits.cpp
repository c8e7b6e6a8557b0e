// The two faults that end the program at once, on the real binary: started
// without a display it says so in a line of its own on standard error and
// exits with 255 (not Qt's abort); an allocation that fails in a handler shows
// the modal message and, once it is dismissed, exits with 255. What the
// toolkit and the libraries under it print around the tool's line (the
// Wayland client library's complaint of a missing runtime folder, say) is
// theirs and may differ from one machine to the next.

#include "support/expected.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString BuildDir() {
  const QString dir = qEnvironmentVariable("ZEL_BUILD_DIR");
  return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : dir;
}

struct Outcome {
  QProcess::ExitStatus status = QProcess::CrashExit;
  int code = -1;
  QByteArray out;
  QByteArray err;
};

Outcome RunTool(const QProcessEnvironment& environment) {
  QProcess tool;
  tool.setProcessEnvironment(environment);
  tool.start(BuildDir() + QStringLiteral("/zelmoran"), {});
  Outcome outcome;
  if (!tool.waitForStarted(5000)) return outcome;
  // The tool ends on its own in both cases (in well under a second); the
  // limit only keeps a tool that does not from holding the suite.
  if (!tool.waitForFinished(5000)) {
    tool.kill();
    tool.waitForFinished(5000);
  }
  outcome.status = tool.exitStatus();
  outcome.code = tool.exitCode();
  outcome.out = tool.readAllStandardOutput();
  outcome.err = tool.readAllStandardError();
  return outcome;
}

}  // namespace

class FatalExitsTest : public QObject {
  Q_OBJECT

 private slots:
  void noDisplayEndsWithOneLine_data();
  void noDisplayEndsWithOneLine();
  void allocationFailureShowsTheMessageAndEnds();
};

void FatalExitsTest::noDisplayEndsWithOneLine_data() {
  QTest::addColumn<QString>("platform");    // empty: none named
  QTest::addColumn<bool>("runtimeFolder");  // an empty one of the test's own, else none set
  QTest::newRow("no platform named") << QString() << true;
  QTest::newRow("X11 without a display") << "xcb" << true;
  // An empty runtime folder holds no compositor's socket, whatever the
  // desktop the test runs on has in its own.
  QTest::newRow("Wayland without a compositor") << "wayland" << true;
  QTest::newRow("Wayland without a runtime folder") << "wayland" << false;
}

void FatalExitsTest::noDisplayEndsWithOneLine() {
  QFETCH(QString, platform);
  QFETCH(bool, runtimeFolder);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                           "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"}) {
    environment.remove(QString::fromLatin1(name));
  }
  if (!platform.isEmpty()) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  QTemporaryDir runtime;
  QVERIFY(runtime.isValid());
  if (runtimeFolder) environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

  const Outcome outcome = RunTool(environment);

  QCOMPARE(outcome.status, QProcess::NormalExit);  // no abort, no core dump
  QCOMPARE(outcome.code, 255);
  QCOMPARE(outcome.out, QByteArray());
  // The tool's own line, whole and once, naming a reason.
  const QList<QByteArray> lines = outcome.err.split('\n');
  QList<QByteArray> own;
  for (const QByteArray& line : lines) {
    if (line.startsWith("zelmoran")) own << line;
  }
  QCOMPARE(own.size(), 1);
  const QByteArray& line = own.first();
  QVERIFY2(line.startsWith(zel::expected::kNoDisplayLineStart), outcome.err.constData());
  QVERIFY2(line.endsWith(')'), outcome.err.constData());
  QVERIFY2(line.size() > zel::expected::kNoDisplayLineStart.size() + 1, outcome.err.constData());
  QVERIFY2(outcome.err.contains(line + '\n'), outcome.err.constData());
}

void FatalExitsTest::allocationFailureShowsTheMessageAndEnds() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("LD_PRELOAD"),
                     BuildDir() + QStringLiteral("/libzel-out-of-memory-probe.so"));
  // Under AddressSanitizer: a failed allocation is reported to the program
  // (rather than ending it), and the probe may be loaded before the runtime.
  const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
  environment.insert(QStringLiteral("ASAN_OPTIONS"),
                     asan +
                         QStringLiteral(":allocator_may_return_null=1:verify_asan_link_order=0"));

  const Outcome outcome = RunTool(environment);

  QCOMPARE(outcome.status, QProcess::NormalExit);
  QCOMPARE(outcome.code, 255);
  namespace ex = zel::expected;
  const QByteArray box = "box " + ex::Shown(ex::WindowCaption()).toUtf8() + '|' +
                         ex::Shown(ex::OutOfMemory()).toUtf8() + '|' +
                         QByteArray::number(int(QMessageBox::Critical)) + '\n';
  // The allocation failed, the message was shown once, and nothing after.
  QCOMPARE(outcome.out, "allocating\n" + box);
}

QTEST_GUILESS_MAIN(FatalExitsTest)
#include "test_fatal_exits.moc"
