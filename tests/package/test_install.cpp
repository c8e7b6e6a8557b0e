// `cmake --install` into a scratch prefix: every program, the desktop entry,
// the icons (the window's own picture), the metainfo and the manual pages.

#include "support/expected.h"
#include "support/run_command.h"
#include "ui/app_icon.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace in = zel::expected::installed;
using zel::test::RunCommand;

// initTestCase installs the build once into prefix_; every other slot only inspects that prefix,
// so each relies on the install having succeeded.
class InstallTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void installsEveryFile();
  void desktopEntryNamesTheProgramAndItsIcon();
  void iconsShowTheWindowsPicture();
  void metainfoRefersToTheDesktopEntryAndTheScreenshot();
  void manualPagesFormatWithoutWarnings();

 private:
  // Paths in the expected lists are relative to the install prefix.
  QString Installed(const QString& path) const { return prefix_.filePath(path); }
  // The CLI is optional: its program and manual page are expected only when the build tree
  // contains it.
  bool BuiltCli() const {
    return QFileInfo::exists(zel::test::BuildDir() + QStringLiteral("/zelmoran-cli"));
  }

  QTemporaryDir prefix_;
};

void InstallTest::initTestCase() {
  QVERIFY(prefix_.isValid());
  const auto result =
      RunCommand(QStringLiteral("cmake"), {QStringLiteral("--install"), zel::test::BuildDir(),
                                           QStringLiteral("--prefix"), prefix_.path()});
  QVERIFY2(result.Ok(), result.Summary().constData());
}

void InstallTest::installsEveryFile() {
  QStringList programs = in::kPrograms;
  QStringList files = in::kManPages;
  if (BuiltCli()) {
    programs << in::kCliProgram;
    files << in::kCliManPage;
  }
  // Data files only need to exist and be non-empty, while programs must also be executable.
  files << in::kDesktopEntry << in::kMetainfo << in::kIconPng << in::kIconSvg << in::kCopyright
        << in::kDebianChangelog;
  for (const QString& program : programs) {
    const QFileInfo info(Installed(program));
    QVERIFY2(info.isFile() && info.isExecutable(), qPrintable(program));
  }
  for (const QString& file : files) {
    const QFileInfo info(Installed(file));
    QVERIFY2(info.isFile() && info.size() > 0, qPrintable(file));
  }
}

void InstallTest::desktopEntryNamesTheProgramAndItsIcon() {
  QFile file(Installed(in::kDesktopEntry));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QMap<QString, QString> keys;
  // Each line is split at its first '='; lines with no '=' or starting with '=' are skipped, group
  // headers are ignored, and a later duplicate key replaces an earlier one.
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) keys.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
  }
  QCOMPARE(keys.value(QStringLiteral("Name")), in::kName);
  const QString english = keys.value(QStringLiteral("Name[en]"));
  QVERIFY(!english.isEmpty());
  // The English name must be plain ASCII; any character at or above 0x80 fails and is shown.
  for (QChar c : english) QVERIFY2(c.unicode() < 0x80, qPrintable(english));
  QCOMPARE(keys.value(QStringLiteral("Exec")), in::kExec);
  QCOMPARE(keys.value(QStringLiteral("Icon")), in::kIconName);
  QVERIFY(
      keys.value(QStringLiteral("Categories")).split(QLatin1Char(';')).contains(in::kMainCategory));
  // The command it starts is installed beside it.
  QVERIFY(QFileInfo(Installed(QStringLiteral("bin/") + in::kExec)).isExecutable());
  // The icon files must be named after the Icon key, so the desktop can find them by that name.
  QVERIFY(in::kIconPng.endsWith(QStringLiteral("/") + in::kIconName + QStringLiteral(".png")));
  QVERIFY(in::kIconSvg.endsWith(QStringLiteral("/") + in::kIconName + QStringLiteral(".svg")));
}

namespace {

// Mean difference per channel (0-255) of two same-sized images, premultiplied,
// so that fully transparent pixels compare equal whatever their colour.
double MeanDifference(const QImage& a, const QImage& b) {
  // Premultiplying zeroes the colour channels wherever alpha is 0, so transparent pixels of any
  // colour compare equal.
  const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    for (int col = 0; col < x.width(); ++col) {
      const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
    }
  }
  // The sum is divided by four channels times the pixel count; one 48×48 pixel that differs by 255
  // in every channel gives 1020 / 9216 ≈ 0.11.
  return sum / (4.0 * x.width() * x.height());
}

}  // namespace

void InstallTest::iconsShowTheWindowsPicture() {
  const QImage window = zel::ui::AppIconImage();
  const QImage png(Installed(in::kIconPng));
  QCOMPARE(png.size(), QSize(48, 48));
  // The PNG must match the window's icon pixel for pixel once both are in the same format.
  QCOMPARE(png.convertToFormat(QImage::Format_ARGB32),
           window.convertToFormat(QImage::Format_ARGB32));

  // The drawing, rendered at the same size, differs from the painted picture
  // only at anti-aliased edges.
  const QString rendered = QDir(prefix_.path()).filePath(QStringLiteral("svg-at-48.png"));
  const auto result =
      RunCommand(QStringLiteral("rsvg-convert"),
                 {QStringLiteral("-w"), QStringLiteral("48"), QStringLiteral("-h"),
                  QStringLiteral("48"), QStringLiteral("-o"), rendered, Installed(in::kIconSvg)});
  QVERIFY2(result.Ok(), result.Summary().constData());
  const QImage svg(rendered);
  QCOMPARE(svg.size(), QSize(48, 48));
  const double difference = MeanDifference(svg, window);
  qInfo("svg against the window's icon: mean difference %.2f of 255", difference);
  // Anti-aliased edges leave only a small mean error, so 3 out of 255 is the bound.
  QVERIFY2(difference < 3.0, qPrintable(QString::number(difference)));
  // A blank or different picture is far off.
  QImage blank(48, 48, QImage::Format_ARGB32);
  blank.fill(Qt::transparent);
  // Checks the measure itself: a fully transparent image must be far from the icon, so passing the
  // 3.0 bound cannot happen by accident.
  QVERIFY(MeanDifference(blank, window) > 30.0);
}

void InstallTest::metainfoRefersToTheDesktopEntryAndTheScreenshot() {
  QFile file(Installed(in::kMetainfo));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QString xml = QString::fromUtf8(file.readAll());
  // The launchable id is the desktop entry's file name without its directory.
  QVERIFY(xml.contains(QStringLiteral("<launchable type=\"desktop-id\">") +
                       QFileInfo(in::kDesktopEntry).fileName() + QStringLiteral("</launchable>")));
  QVERIFY(
      xml.contains(QStringLiteral("<image>") + in::kScreenshotUrl + QStringLiteral("</image>")));
  // The screenshot named in the metainfo must also exist in the source tree.
  QVERIFY(QFileInfo(QDir(zel::test::SourceDir()).filePath(in::kScreenshotInSource)).isFile());
}

void InstallTest::manualPagesFormatWithoutWarnings() {
  QStringList pages = in::kManPages;
  if (BuiltCli()) pages << in::kCliManPage;
  for (const QString& page : pages) {
    const auto result =
        RunCommand(QStringLiteral("man"),
                   {QStringLiteral("--warnings"), QStringLiteral("-l"), Installed(page)},
                   {QStringLiteral("MANPAGER=cat"), QStringLiteral("MANWIDTH=80")});
    // With --warnings, any text on standard error counts as a failure, even if man exits with 0.
    QVERIFY2(result.Ok() && result.err.isEmpty(),
             (page.toUtf8() + '\n' + result.Summary()).constData());
    // A page that formats but has no NAME section fails.
    QVERIFY2(result.out.contains("NAME"), qPrintable(page));
  }
}

QTEST_MAIN(InstallTest)
#include "test_install.moc"
