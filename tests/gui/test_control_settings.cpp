// Each control's settings, read back from the window: what the operator can
// type where, what Enter does, the combo boxes, buttons, labels, the progress
// bar's limits and the hyperlink.

#include "support/gui_support.h"
#include "ui/main_window.h"
#include "ui/title_box.h"
#include "ui/upload_progress_bar.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using zel::test::Control;

// Stands in for the desktop's browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // URLs handed to open, in order.
  QList<QUrl> opened;
 public slots:
  // QDesktopServices calls the handler by slot name with a QUrl, so this must stay a slot called
  // open taking a QUrl.
  void open(const QUrl& url) { opened << url; }
};

// One window serves every test: it is shown once in initTestCase, and init clears only the
// recipients and title boxes, so combo text and other state carry over from one test to the next.
class ControlSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();

  void editBoxTakesWhatItShould_data();
  void editBoxTakesWhatItShould();
  void editBoxLooks_data();
  void editBoxLooks();
  void recipientsLimitCountsLineBreaksAsTwo();
  void recipientsPasteIsCutToTheRoomLeft();
  void titleTakesTypedCharactersAndBackspace();
  void titleHookKeepsOutWhatGbkCannotCarry_data();
  void titleHookKeepsOutWhatGbkCannotCarry();
  void comboBoxesAreEditableAndKeepTheirEntries();
  void droppedListIs160PixelsWithScrollBarWhenNeeded();
  void buttonsAreNotDefaultAndEnterDoesNotClick();
  void labelsAndGroupBoxes();
  void progressBarLimitsAndReadsBack_data();
  void progressBarLimitsAndReadsBack();
  void hyperlinkLooksAndOpensTheAddress();

 private:
  void Type(QWidget* box, const QString& text) { zel::test::TypeText(box, text); }
  QString TextOf(const char* name);

  zel::ui::MainWindow window_;
};

void ControlSettingsTest::initTestCase() {
  window_.show();
  window_.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window_));
}

void ControlSettingsTest::init() {
  Control<QPlainTextEdit>(&window_, "编辑框_号码")->clear();
  Control<QLineEdit>(&window_, "编辑框_彩信标题")->clear();
}

// The recipients and title boxes are read through the window's own accessors; any other name is
// read as a QPlainTextEdit's plain text.
QString ControlSettingsTest::TextOf(const char* name) {
  if (!strcmp(name, "编辑框_号码")) return window_.RecipientsText();
  if (!strcmp(name, "编辑框_彩信标题")) return window_.TitleText();
  return Control<QPlainTextEdit>(&window_, name)->toPlainText();
}

// The row tag is the control's object name, which the test fetches with currentDataTag; a key
// becomes one character, and a line break in the recipients box becomes "\r\n".
void ControlSettingsTest::editBoxTakesWhatItShould_data() {
  QTest::addColumn<int>("lengthAfter310Keys");
  QTest::addColumn<QString>("afterABreakB");
  QTest::newRow("编辑框_监测") << 0 << QString();  // read-only
  QTest::newRow("编辑框_号码") << 300 << QStringLiteral("a\r\nb");
  QTest::newRow("编辑框_彩信标题") << 310 << QStringLiteral("ab");  // no limit, Enter adds nothing
}

void ControlSettingsTest::editBoxTakesWhatItShould() {
  QFETCH(int, lengthAfter310Keys);
  QFETCH(QString, afterABreakB);
  const char* name = QTest::currentDataTag();
  QWidget* box = Control(&window_, name);
  box->setFocus();
  Type(box, QString(310, QLatin1Char('x')));
  // 310 keys: the monitor keeps none, the recipients box stops at 300, and the title box keeps all
  // 310.
  QCOMPARE(TextOf(name).size(), lengthAfter310Keys);

  // Clears whichever kind of box this row names.
  if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) edit->clear();
  if (auto* line = qobject_cast<QLineEdit*>(box)) line->clear();
  Type(box, QStringLiteral("a"));
  // Return between "a" and "b": the recipients box takes a break, the title box none, the monitor
  // nothing at all.
  QTest::keyClick(box, Qt::Key_Return);
  Type(box, QStringLiteral("b"));
  QCOMPARE(TextOf(name), afterABreakB);
}

void ControlSettingsTest::editBoxLooks_data() {
  QTest::addColumn<bool>("wraps");
  QTest::addColumn<int>("verticalBar");
  // The scroll bar policy travels as an int and is cast back for the comparison.
  QTest::newRow("编辑框_监测") << true << int(Qt::ScrollBarAlwaysOn);
  QTest::newRow("编辑框_号码") << true << int(Qt::ScrollBarAlwaysOff);
}

void ControlSettingsTest::editBoxLooks() {
  QFETCH(bool, wraps);
  QFETCH(int, verticalBar);
  auto* box = Control<QPlainTextEdit>(&window_, QTest::currentDataTag());
  QCOMPARE(box->lineWrapMode() == QPlainTextEdit::WidgetWidth, wraps);
  QCOMPARE(int(box->verticalScrollBarPolicy()), verticalBar);
  QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QVERIFY(box->tabChangesFocus());
  QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::white));
  QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::black));
}

void ControlSettingsTest::recipientsLimitCountsLineBreaksAsTwo() {
  QWidget* box = Control(&window_, "编辑框_号码");
  box->setFocus();
  // A break counts as two: 297 ones plus one break makes 299, so a second break (301) is refused,
  // "2" brings it to 300, and "3" would make 301.
  Type(box, QString(297, QLatin1Char('1')));
  QTest::keyClick(box, Qt::Key_Return);  // 299
  QTest::keyClick(box, Qt::Key_Return);  // refused: needs two
  Type(box, QStringLiteral("23"));       // "2" fits, "3" does not
  QCOMPARE(window_.RecipientsText(), QString(297, QLatin1Char('1')) + QStringLiteral("\r\n2"));

  // Deleting makes room again; a selection is replaced, so it counts as room.
  QTest::keyClick(box, Qt::Key_Backspace);
  // The first Backspace removes the "2" (299), this one the break (297), and Shift+Return puts a
  // break back in (299).
  QTest::keyClick(box, Qt::Key_Backspace);  // the break
  QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
  QCOMPARE(window_.RecipientsText().size(), 299);
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  // With everything selected, the whole text counts as room, so the two characters replace the 299
  // even though the box is almost full.
  Type(box, QStringLiteral("中文"));
  QCOMPARE(window_.RecipientsText(), QStringLiteral("中文"));
}

// 290 ones leave 10: "abcd" takes 4, the newline becomes "\r\n" and takes 2, "efgh" takes the last
// 4, and "ijklmn" is dropped.
void ControlSettingsTest::recipientsPasteIsCutToTheRoomLeft() {
  auto* box = Control<QPlainTextEdit>(&window_, "编辑框_号码");
  box->setFocus();
  Type(box, QString(290, QLatin1Char('1')));
  QApplication::clipboard()->setText(QStringLiteral("abcd\nefghijklmn"));
  box->paste();
  QCOMPARE(window_.RecipientsText(),
           QString(290, QLatin1Char('1')) + QStringLiteral("abcd\r\nefgh"));
}

void ControlSettingsTest::titleTakesTypedCharactersAndBackspace() {
  QWidget* title = Control(&window_, "编辑框_彩信标题");
  title->setFocus();
  // The ASCII characters go through keyClick, 标 and 题 as key events carrying text; the Backspace
  // then removes 题.
  Type(title, QStringLiteral("Hi 1, 标题"));
  QTest::keyClick(title, Qt::Key_Backspace);
  QCOMPARE(window_.TitleText(), QStringLiteral("Hi 1, 标"));
}

// A paste with any refused character leaves the title empty: in the emoji row, the "a" is kept out
// too.
void ControlSettingsTest::titleHookKeepsOutWhatGbkCannotCarry_data() {
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("titleAfter");
  QTest::newRow("ascii") << QStringLiteral("Picture 1") << QStringLiteral("Picture 1");
  QTest::newRow("chinese") << QStringLiteral("彩信【图】") << QStringLiteral("彩信【图】");
  QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80") << QString();
  QTest::newRow("hangul") << QStringLiteral("한") << QString();
}

void ControlSettingsTest::titleHookKeepsOutWhatGbkCannotCarry() {
  QFETCH(QString, pasted);
  QFETCH(QString, titleAfter);
  auto* title = Control<QLineEdit>(&window_, "编辑框_彩信标题");
  title->setFocus();
  QApplication::clipboard()->setText(pasted);
  title->paste();
  QCOMPARE(title->text(), titleAfter);

  bool kept = true;
  // toUcs4 hands the emoji over as one code point rather than two surrogates; kept stays true only
  // if FilterTitleChar gives no value for every code point.
  for (char32_t code : QStringView(pasted).toUcs4())
    kept &= !zel::ui::FilterTitleChar(code).has_value();
  // Ties the widget to the filter: the paste shows exactly when the filter lets every one of its
  // code points through.
  QCOMPARE(kept, !titleAfter.isEmpty());
}

void ControlSettingsTest::comboBoxesAreEditableAndKeepTheirEntries() {
  for (const char* name : {"组合框_端口设置", "组合框_波特率设置"}) {
    auto* combo = Control<QComboBox>(&window_, name);
    QVERIFY(combo->isEditable());
    const int entries = combo->count();
    const QString first = combo->itemText(0);
    combo->setFocus();
    combo->lineEdit()->selectAll();
    // Both boxes, the port box included, get the same text; Return must not add it as an entry.
    Type(combo, QStringLiteral("57600"));
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(combo->currentText(), QStringLiteral("57600"));
    QCOMPARE(combo->count(), entries);  // typed text never becomes an entry
    QCOMPARE(combo->itemText(0), first);
  }
  // The window's rate accessor reads the last text typed in the rate box.
  QCOMPARE(window_.RateText(), QStringLiteral("57600"));
}

// For each combo box: the box plus its opened list stay within 160 pixels in height; the port list
// needs a scroll bar there, the rate list does not.
void ControlSettingsTest::droppedListIs160PixelsWithScrollBarWhenNeeded() {
  for (auto [name, scrolls] :
       {std::pair{"组合框_端口设置", true}, std::pair{"组合框_波特率设置", false}}) {
    auto* combo = Control<QComboBox>(&window_, name);
    combo->showPopup();
    QWidget* popup = combo->view()->window();
    // The popup shows and hides through the event loop, so both are polled.
    QTRY_VERIFY(popup->isVisible());
    QVERIFY2(combo->height() + popup->height() <= 160,
             qPrintable(QString::number(popup->height())));
    QCOMPARE(combo->view()->verticalScrollBar()->isVisible(), scrolls);
    combo->hidePopup();
    QTRY_VERIFY(!popup->isVisible());
  }
}

void ControlSettingsTest::buttonsAreNotDefaultAndEnterDoesNotClick() {
  const auto buttons = window_.findChildren<QPushButton*>();
  // The window has exactly seven push buttons, and none of them is default or auto-default.
  QCOMPARE(buttons.size(), 7);
  for (QPushButton* button : buttons) {
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
  }
  auto* help = Control<QPushButton>(&window_, "按钮_帮助");
  QSignalSpy clicked(help, &QPushButton::clicked);
  help->setFocus();
  // Return, Enter and F1 on the focused help button all leave it unclicked.
  QTest::keyClick(help, Qt::Key_Return);
  QTest::keyClick(help, Qt::Key_Enter);
  QTest::keyClick(help, Qt::Key_F1);
  QCOMPARE(clicked.count(), 0);
  QCOMPARE(QApplication::focusWidget(), help);  // Enter does not move the focus either
}

void ControlSettingsTest::labelsAndGroupBoxes() {
  for (QLabel* label : window_.findChildren<QLabel*>()) {
    // The hyperlink label has its own test below.
    if (label->objectName() == QStringLiteral("超级链接框1")) continue;
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->frameShape(), QFrame::NoFrame);
    // Only 标签_号码 wraps; it aligns to the top, every other label to the vertical centre.
    const bool twoLines = label->objectName() == QStringLiteral("标签_号码");
    QCOMPARE(label->wordWrap(), twoLines);
    QCOMPARE(label->alignment(),
             twoLines ? (Qt::AlignLeft | Qt::AlignTop) : (Qt::AlignLeft | Qt::AlignVCenter));
  }
  for (QGroupBox* group : window_.findChildren<QGroupBox*>()) {
    QVERIFY(group->title().isEmpty());
    QVERIFY(!group->isCheckable());
  }
}

// shownPercent is worked out from the bar itself: 100 × (value − min) / (max − min). For instance,
// 40 on 0..100 gives 40, while 150 reads back as 150 yet shows 100. A maximum of 50000 with a
// position of 40000 reads back 32767 and shows a full bar.
void ControlSettingsTest::progressBarLimitsAndReadsBack_data() {
  QTest::addColumn<int>("maximum");
  QTest::addColumn<int>("position");
  QTest::addColumn<int>("readBack");
  QTest::addColumn<int>("shownPercent");
  QTest::newRow("within") << 100 << 40 << 40 << 40;
  QTest::newRow("above maximum: full bar") << 100 << 150 << 150 << 100;
  QTest::newRow("negative position") << 100 << -5 << 0 << 0;
  QTest::newRow("above the limit") << 50000 << 40000 << 32767 << 100;
  QTest::newRow("negative maximum, any position") << -3 << 7 << 7 << 100;
  QTest::newRow("zero maximum, zero position") << 0 << 0 << 0 << 0;
}

void ControlSettingsTest::progressBarLimitsAndReadsBack() {
  QFETCH(int, maximum);
  QFETCH(int, position);
  QFETCH(int, readBack);
  QFETCH(int, shownPercent);
  auto* bar = Control<QProgressBar>(&window_, "进度条_上传数据");
  QCOMPARE(bar->orientation(), Qt::Horizontal);
  window_.SetProgressMaximum(maximum);
  window_.SetProgressPosition(position);
  QCOMPARE(window_.Progress()->Position(), readBack);
  // Minimum below maximum also keeps the division on the next line away from zero.
  QVERIFY(bar->maximum() > bar->minimum());  // never the busy indicator
  QCOMPARE(100 * (bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()), shownPercent);
  // Put back, since the next row or test uses the same window.
  window_.SetProgressMaximum(100);
  window_.SetProgressPosition(0);
}

void ControlSettingsTest::hyperlinkLooksAndOpensTheAddress() {
  auto* link = Control<QLabel>(&window_, "超级链接框1");
  QCOMPARE(link->alignment(), Qt::AlignCenter);
  QCOMPARE(link->frameShadow(), QFrame::Sunken);
  QCOMPARE(link->lineWidth(), 1);
  QVERIFY(!link->autoFillBackground());
  QCOMPARE(link->font().pixelSize(), 14);
  QCOMPARE(link->font().families().value(0), QStringLiteral("新宋体"));
  QCOMPARE(link->focusPolicy(), Qt::NoFocus);
  // The whole address shows, whichever face stands in for 新宋体.
  QVERIFY(QFontMetrics(link->font()).horizontalAdvance(link->text()) <=
          link->contentsRect().width());
  // Reads the palette each time, because the colour changes on enter and leave.
  auto colour = [link] { return link->palette().color(QPalette::WindowText); };
  QCOMPARE(colour(), QColor(0, 0, 255));

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(link, &enter);
  // Hovering turns the text from pure blue to this colour.
  QCOMPARE(colour(), QColor(49, 106, 197));

  UrlCatcher browser;
  // The handler takes https only around the click, so no other test's click reaches it.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
  QTest::mouseClick(link, Qt::LeftButton);
  // Removed before the comparison, because a failed QCOMPARE returns at once and would leave the
  // handler registered.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://zelmoran.example.org"))});

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(link, &leave);
  // After the click and the leave, the colour no longer goes back to the starting blue.
  QCOMPARE(colour(), QColor(128, 0, 0));
}

QTEST_MAIN(ControlSettingsTest)
#include "test_control_settings.moc"
