// Every caption fits its control on a scaled screen: at QT_SCALE_FACTOR 1,
// 1.5 and 2, each caption a control can show, measured with the control's own
// font metrics, lies inside its content rectangle: a button's as its style
// draws it, keeping 2 pixels clear at each side so the text never touches the
// button's edge; a label's or group box's own. The captions stay readable (at
// least 10 pixels high fonts).
//
// The scale factor is read once, when the toolkit starts, so each row starts
// this program again at that factor; that child builds the window, shows it
// offscreen, sets each caption the window can show and prints its figures,
// and the row checks them.

#include "support/expected.h"
#include "support/gui_support.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtTest>

#include <cstdio>

namespace ex = zel::expected;

namespace {

constexpr char kChildVariable[] = "ZEL_CAPTION_FIGURES";

// --- the child: the window at one scale factor ---

// One line per caption: name, kind, text (percent-encoded UTF-8), the text's
// width and height, its room's width and height, the font's pixel size.
void PrintFigures(const QWidget* control) {
  QString text;
  QRectF room;
  int flags = 0;
  QByteArray kind;
  if (const auto* button = qobject_cast<const QPushButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.features = QStyleOptionButton::None;
    room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    text = button->text();
    flags = Qt::TextShowMnemonic;
    kind = "button";
  } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
    room = label->contentsRect();
    text = label->text();
    kind = "label";
  } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
    room = group->rect();
    text = group->title();
    kind = "group";
  }
  if (text.isEmpty()) return;
  const QSizeF size = QFontMetricsF(control->font()).size(flags, text);
  std::printf("%s\t%s\t%s\t%.2f\t%.2f\t%.2f\t%.2f\t%d\n",
              control->objectName().toUtf8().constData(), kind.constData(),
              text.toUtf8().toPercentEncoding().constData(), size.width(), size.height(),
              room.width(), room.height(), QFontInfo(control->font()).pixelSize());
}

int PrintCaptionFigures(int argc, char* argv[]) {
  QApplication application(argc, argv);
  zel::ui::MainWindow window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  std::printf("scale\t%.2f\n", window.devicePixelRatioF());

  // Every control with a caption, as the window starts.
  for (const QWidget* control : window.findChildren<QWidget*>()) PrintFigures(control);
  // The captions the window puts up later.
  using Setter = void (zel::ui::MainWindow::*)(const QByteArray&);
  const auto show = [&window](const char* name, Setter set, const QList<QByteArray>& captions) {
    QWidget* control = zel::test::Control(&window, name);
    const auto* label = qobject_cast<const QLabel*>(control);
    for (const QByteArray& caption : captions) {
      const QString before = label ? label->text() : QString();
      (window.*set)(caption);
      // The status line shows at most one caption a frame: the next is up
      // when the label's text has changed.
      if (label && !QTest::qWaitFor([&] { return label->text() != before; }, 2000)) {
        qWarning("%s did not show its new caption within 2 s", name);
      }
      PrintFigures(control);
    }
  };
  show("按钮_开关", &zel::ui::MainWindow::SetToggleCaption, {ex::CaptionClose()});
  show("按钮_临时波特率", &zel::ui::MainWindow::SetBaudButtonCaption,
       {ex::kBaudCaption9600.toByteArray()});
  show("标签_通信状态显示", &zel::ui::MainWindow::SetStatusCaption,
       {ex::StatusEchoOff(), ex::StatusPictureUploaded(), ex::StatusFileSystemError(),
        ex::StatusMmsSending(), ex::StatusMmsSent(), ex::StatusMmsFailed(), ex::StatusRate9600Set(),
        ex::StatusRate115200Set(), ex::StatusConnected(), ex::StatusDisconnected(),
        ex::StatusPictureChosen(), ex::StatusUploadCutByRestart(), ex::StatusUploaded(102400)});
  std::fflush(stdout);
  return 0;
}

// --- the test ---

struct Figures {
  QByteArray kind;
  QString text;
  double width = 0, height = 0, roomWidth = 0, roomHeight = 0;
  int pixels = 0;
};

QString Shown(const QByteArray& gbk) {
  return ex::Shown(gbk).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

class ScaledCaptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void everyCaptionFitsItsControl_data();
  void everyCaptionFitsItsControl();
};

void ScaledCaptionsTest::everyCaptionFitsItsControl_data() {
  QTest::addColumn<double>("scale");
  QTest::newRow("1") << 1.0;
  QTest::newRow("1.5") << 1.5;
  QTest::newRow("2") << 2.0;
}

void ScaledCaptionsTest::everyCaptionFitsItsControl() {
  QFETCH(double, scale);
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
  environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {});
  QVERIFY(child.waitForFinished(-1));  // a hang is bounded by CTest's limit
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());

  QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
  QVERIFY(!lines.isEmpty());
  QCOMPARE(lines.takeFirst(), "scale\t" + QByteArray::number(scale, 'f', 2));
  QMultiMap<QString, Figures> measured;
  for (const QByteArray& line : lines) {
    if (line.isEmpty()) continue;
    const QList<QByteArray> f = line.split('\t');
    QCOMPARE(f.size(), 8);
    measured.insert(QString::fromUtf8(f[0]),
                    {f[1], QString::fromUtf8(QByteArray::fromPercentEncoding(f[2])),
                     f[3].toDouble(), f[4].toDouble(), f[5].toDouble(), f[6].toDouble(),
                     f[7].toInt()});
  }

  // Each caption the window shows or puts up later was measured.
  const QList<std::pair<const char*, QString>> captions = {
      {"按钮_清空", Shown(ex::CaptionClear())},
      {"按钮_开关", Shown(ex::CaptionOpen())},
      {"按钮_开关", Shown(ex::CaptionClose())},
      {"按钮_帮助", Shown(ex::CaptionHelp())},
      {"按钮_测试", Shown(ex::CaptionTest())},
      {"按钮_临时波特率", QString::fromLatin1(ex::kBaudCaption115200.toByteArray())},
      {"按钮_临时波特率", QString::fromLatin1(ex::kBaudCaption9600.toByteArray())},
      {"按钮_上传", Shown(ex::CaptionUpload())},
      {"按钮_发送", Shown(ex::CaptionSend())},
      {"标签_端口选择", Shown(ex::LabelPortChoice())},
      {"标签_速率选择", Shown(ex::LabelRateChoice())},
      {"标签_彩信标题", Shown(ex::LabelTitle())},
      {"标签_号码", Shown(ex::LabelRecipients())},
      {"标签_通信状态显示", Shown(ex::StatusInitial())},
      {"标签_通信状态显示", Shown(ex::StatusUploadCutByRestart())},
      {"标签_通信状态显示", Shown(ex::StatusRate115200Set())},
      {"标签_通信状态显示", Shown(ex::StatusUploaded(102400))},
      {"超级链接框1", QStringLiteral("https://zelmoran.example.org")},
  };
  for (const auto& [name, text] : captions) {
    bool found = false;
    for (const Figures& figures : measured.values(QString::fromUtf8(name)))
      found |= figures.text == text;
    QVERIFY2(found,
             qPrintable(
                 QStringLiteral("%1 \"%2\" not measured").arg(QString::fromUtf8(name), text)));
  }

  // And each fits.
  for (auto it = measured.cbegin(); it != measured.cend(); ++it) {
    const Figures& f = it.value();
    const double margin = f.kind == "button" ? 2 * 2 : 0;
    const QByteArray what = QStringLiteral("%1 \"%2\": %3 x %4 in %5 x %6 (%7 px font)")
                                .arg(it.key(), f.text)
                                .arg(f.width)
                                .arg(f.height)
                                .arg(f.roomWidth)
                                .arg(f.roomHeight)
                                .arg(f.pixels)
                                .toUtf8();
    QVERIFY2(f.width + margin <= f.roomWidth, what.constData());
    QVERIFY2(f.height <= f.roomHeight, what.constData());
    QVERIFY2(f.pixels >= 10, what.constData());
  }
}

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsSet(kChildVariable)) return PrintCaptionFigures(argc, argv);
  QCoreApplication application(argc, argv);
  ScaledCaptionsTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_scaled_captions.moc"
