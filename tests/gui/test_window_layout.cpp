// The window as laid out: every control's name, kind, parent, place, size
// and initial text; the combo entries; the window's own frame, size and icon.

#include "support/expected.h"
#include "support/gui_support.h"
#include "ui/app_icon.h"
#include "ui/main_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using zel::test::Control;

// One window, built with the test object, is shared by every slot; only windowIsCentred moves it.
class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void controlStandsWhereTheTableSays_data();
  void controlStandsWhereTheTableSays();
  void comboBoxesOfferTheirEntriesInOrder();
  void windowHasFixedFrameAndHoldsEveryControl();
  void iconIsDrawn48x48At32Bits();
  void windowIsCentred();
  void serialAndDialogAreNamedObjects();

 private:
  zel::ui::MainWindow window_;
};

// Each row's tag is the control's object name, and the test slot looks the control up by it
// through currentDataTag().
void WindowLayoutTest::controlStandsWhereTheTableSays_data() {
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QByteArray>("kind");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");

  // Copied from the window's definition; the label shows its "\r\n" as "\n".
  auto row = [](const char* name, const char* parent, const char* kind, QRect rect,
                const QString& text) {
    QTest::newRow(name) << QString::fromUtf8(parent) << QByteArray(kind) << rect << text;
  };
  // Rects are in parent coordinates: a group box's controls are placed relative to that group box.
  row("编辑框_监测", "", "QPlainTextEdit", {8, 8, 400, 298}, "");
  row("进度条_上传数据", "", "QProgressBar", {8, 313, 400, 24}, "");
  row("标签_通信状态显示", "", "QLabel", {11, 350, 224, 24},
      zel::expected::Shown(zel::expected::StatusInitial()));
  row("按钮_清空", "", "QPushButton", {343, 347, 64, 24},
      zel::expected::Shown(zel::expected::CaptionClear()));
  row("超级链接框1", "", "QLabel", {416, 356, 197, 21}, "https://zelmoran.example.org");
  row("分组框1", "", "QGroupBox", {418, 1, 193, 121}, "");
  row("标签_端口选择", "分组框1", "QLabel", {10, 16, 56, 24},
      zel::expected::Shown(zel::expected::LabelPortChoice()));
  row("组合框_端口设置", "分组框1", "QComboBox", {73, 17, 96, 20}, "");
  row("标签_速率选择", "分组框1", "QLabel", {10, 54, 56, 24},
      zel::expected::Shown(zel::expected::LabelRateChoice()));
  row("组合框_波特率设置", "分组框1", "QComboBox", {74, 57, 96, 20}, "");
  row("按钮_开关", "分组框1", "QPushButton", {81, 88, 63, 24},
      zel::expected::Shown(zel::expected::CaptionOpen()));
  row("分组框2", "", "QGroupBox", {416, 121, 197, 233}, "");
  row("标签_彩信标题", "分组框2", "QLabel", {17, 15, 64, 16},
      zel::expected::Shown(zel::expected::LabelTitle()));
  row("编辑框_彩信标题", "分组框2", "QLineEdit", {80, 14, 105, 20}, "");
  // The label's text holds "\r\n" and shows it as "\n", so the expected text is converted the same
  // way.
  row("标签_号码", "分组框2", "QLabel", {16, 40, 54, 30},
      zel::expected::Shown(zel::expected::LabelRecipients())
          .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  row("编辑框_号码", "分组框2", "QPlainTextEdit", {80, 38, 104, 121}, "");
  row("按钮_帮助", "分组框2", "QPushButton", {8, 134, 70, 24},
      zel::expected::Shown(zel::expected::CaptionHelp()));
  row("按钮_测试", "分组框2", "QPushButton", {7, 172, 72, 24},
      zel::expected::Shown(zel::expected::CaptionTest()));
  // This button starts with the 115200 caption in Latin-1.
  row("按钮_临时波特率", "分组框2", "QPushButton", {117, 172, 72, 24},
      QString::fromLatin1(zel::expected::kBaudCaption115200.toByteArray()));
  row("按钮_上传", "分组框2", "QPushButton", {8, 204, 72, 24},
      zel::expected::Shown(zel::expected::CaptionUpload()));
  row("按钮_发送", "分组框2", "QPushButton", {117, 204, 72, 24},
      zel::expected::Shown(zel::expected::CaptionSend()));
}

void WindowLayoutTest::controlStandsWhereTheTableSays() {
  QFETCH(QString, parent);
  QFETCH(QByteArray, kind);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);

  // Null when no control has that name, and the check below stops the slot before it is used.
  QWidget* control = Control(&window_, QTest::currentDataTag());
  QVERIFY2(control, "no control of that name");
  // inherits() also accepts subclasses of the kind named.
  QVERIFY2(control->inherits(kind.constData()), control->metaObject()->className());
  // An empty parent means a direct child of the window.
  QWidget* expectedParent =
      parent.isEmpty() ? &window_ : Control(&window_, parent.toUtf8().constData());
  QCOMPARE(control->parentWidget(), expectedParent);
  QCOMPARE(control->geometry(), geometry);
  // True when the control would show once the window is shown.
  QVERIFY(control->isVisibleTo(&window_));

  QString shown;
  // Combo boxes and the progress bar match none of these, so shown stays empty, as their rows
  // expect.
  if (auto* label = qobject_cast<QLabel*>(control)) shown = label->text();
  else if (auto* button = qobject_cast<QPushButton*>(control)) shown = button->text();
  else if (auto* line = qobject_cast<QLineEdit*>(control)) shown = line->text();
  else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) shown = edit->toPlainText();
  else if (auto* group = qobject_cast<QGroupBox*>(control)) shown = group->title();
  QCOMPARE(shown, text);
}

void WindowLayoutTest::comboBoxesOfferTheirEntriesInOrder() {
  auto entries = [this](const char* name) {
    QStringList items;
    auto* combo = Control<QComboBox>(&window_, name);
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  };
  QStringList ports;
  // COM1 to COM15 in order.
  for (int n = 1; n <= 15; ++n) ports << QStringLiteral("COM%1").arg(n);
  QCOMPARE(entries("组合框_端口设置"), ports);
  QCOMPARE(entries("组合框_波特率设置"), QStringList({"9600", "115200"}));
}

void WindowLayoutTest::windowHasFixedFrameAndHoldsEveryControl() {
  // The client area inside a 3-pixel frame and a 22-pixel title bar: 625 × 413 outside.
  QCOMPARE(window_.size(), QSize(625 - 2 * 3, 413 - 22 - 2 * 3));
  // Equal minimum, maximum and size keep the window from being resized.
  QCOMPARE(window_.minimumSize(), window_.size());
  QCOMPARE(window_.maximumSize(), window_.size());
  const Qt::WindowFlags flags = window_.windowFlags();
  QVERIFY(flags & Qt::WindowMinimizeButtonHint);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(flags & Qt::WindowSystemMenuHint);
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(window_.isWindow());

  // Only direct children; the table checks nested controls against their group box. Names
  // beginning with "qt_" belong to the toolkit's own widgets and are skipped.
  for (QWidget* child : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->objectName().startsWith(QLatin1String("qt_"))) continue;
    QVERIFY2(window_.rect().contains(child->geometry()), qPrintable(child->objectName()));
  }
}

void WindowLayoutTest::iconIsDrawn48x48At32Bits() {
  const QImage icon = zel::ui::AppIconImage();
  QCOMPARE(icon.size(), QSize(48, 48));
  QCOMPARE(icon.depth(), 32);
  QVERIFY(icon.hasAlphaChannel());
  // A picture, not a blank: opaque and transparent pixels, several colours.
  QSet<QRgb> colours;
  int opaque = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      colours.insert(icon.pixel(x, y));
      opaque += qAlpha(icon.pixel(x, y)) == 255;
    }
  }
  QVERIFY(colours.size() > 8);
  // More than 1152 of the 2304 pixels are opaque, but not all of them.
  QVERIFY(opaque > 48 * 48 / 2);
  QVERIFY(opaque < 48 * 48);
  QVERIFY(!window_.windowIcon().isNull());
  // The window icon drawn at 48 × 48 must equal the image pixel for pixel.
  QCOMPARE(window_.windowIcon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32),
           icon);
}

void WindowLayoutTest::windowIsCentred() {
  window_.CentreOnScreen();
  const QRect screen = window_.screen()->availableGeometry();
  // pos() is the frame's top-left corner. 625/2 = 312 and 413/2 = 206 in integer division, so a
  // difference of one pixel is allowed.
  const QPoint outerCentre = window_.pos() + QPoint(625 / 2, 413 / 2);
  QVERIFY(qAbs(outerCentre.x() - screen.center().x()) <= 1);
  QVERIFY(qAbs(outerCentre.y() - screen.center().y()) <= 1);
}

void WindowLayoutTest::serialAndDialogAreNamedObjects() {
  // The picture dialog sits with the MMS controls; the serial component is
  // the shell's and is checked there.
  QObject* dialog = window_.findChild<QObject*>(QStringLiteral("通用对话框_图片"));
  QVERIFY(dialog);
  // The dialog's parent is the second group box.
  QCOMPARE(dialog->parent(), Control(&window_, "分组框2"));
}

QTEST_MAIN(WindowLayoutTest)
#include "test_window_layout.moc"
