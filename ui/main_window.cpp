/*
 * Builds the window's controls from the control table, looks up the ones it drives by their object
 * names, and implements the Panel operations on them. The constructor needs a fixed order:
 * BuildControls creates every widget and fills the cached pointers, and only then are the status
 * pacer and the signal connections set up, because both use those pointers. A status caption is
 * stored and recorded at once, but the label shows it only when the FramePacer fires, so several
 * captions set within one frame draw once. Closing always emits closing() and then accepts.
 */
#include "ui/main_window.h"

#include "link/gbk.h"
#include "link/texts.h"
#include "ui/app_icon.h"
#include "ui/caption_font.h"
#include "ui/control_settings.h"
#include "ui/drop_down_box.h"
#include "ui/focus_order.h"
#include "ui/frame_pacer.h"
#include "ui/help_text.h"
#include "ui/hyperlink_label.h"
#include "ui/monitor_box.h"
#include "ui/open_failure_box.h"
#include "ui/picture_file_dialog.h"
#include "ui/recipients_box.h"
#include "ui/title_box.h"
#include "ui/upload_progress_bar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace zel::ui {

namespace {

// Captions as a label or button draws them: "\r\n" is one line break.
QString Caption(const QByteArray& text) {
  // Only the "\r\n" pair is folded, so "A\r\nB" becomes "A\nB", two lines; a lone "\r" is left as
  // it is.
  QString caption = gbk::Decode(text);
  caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return caption;
}

// Finds a child of type T that has this object name; Q_ASSERT checks only in debug builds, so a
// release build returns null for a missing name.
template <typename T>
T* Named(QWidget* window, const char* name) {
  T* control = window->findChild<T*>(QString::fromUtf8(name));
  Q_ASSERT(control);
  return control;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  // A fixed single frame with close and minimize, no maximize.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // A fixed size makes the window impossible to resize, and the client-size constants are the only
  // layout it has.
  setFixedSize(kClientWidth, kClientHeight);
  setWindowIcon(AppIcon());
  // This must come first: the pacer callback and every connect below go through pointers that
  // BuildControls fills.
  BuildControls();
  // The callback reads statusCaption_ when it runs rather than when it is queued, so only the
  // latest caption of a frame reaches the label.
  statusPacer_ = new FramePacer([this] { statusLabel_->setText(Caption(statusCaption_)); }, this);

  // Esc closes the window from whichever control has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // WindowShortcut lets Esc work while any child of this window has the focus, not only the window
  // itself.
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  connect(clearButton_, &QPushButton::clicked, this, &MainWindow::ClearMonitor);
  connect(helpButton_, &QPushButton::clicked, this, &MainWindow::ShowHelp);
  connect(portBox_, &QComboBox::currentIndexChanged, this, &MainWindow::ShowPortToolTip);
  // The cast holds because CreateControl makes a DropDownBox for every ComboBox row.
  connect(static_cast<DropDownBox*>(portBox_), &DropDownBox::aboutToShowPopup, this,
          &MainWindow::portListOpening);
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
  QList<QWidget*> captioned;  // the buttons and labels in the default font
  for (const ControlRow& row : ControlTable()) {
    // A group parent is found by name through findChild, so a group's row must come before the
    // rows placed in it; otherwise the parent is null.
    QObject* control = CreateControl(row, ParentWidget(row.parent));
    if (!control) continue;  // the serial component is put in place by its owner
    control->setObjectName(QString::fromUtf8(row.name));
    // A control that is not a widget still gets its object name but no geometry.
    auto* widget = qobject_cast<QWidget*>(control);
    if (!widget) continue;
    widget->setGeometry(row.geometry);
    const bool defaultFont = row.kind == ControlKind::Button || row.kind == ControlKind::Label ||
                             row.kind == ControlKind::MultiLineLabel;
    // Only buttons and labels are collected, and the whole list goes to FitCaptionFont in a single
    // call.
    if (defaultFont) captioned << widget;
  }
  FitCaptionFont(captioned);
  // Combo entries are added only after every control exists, since each box is found by its name.
  for (const ComboEntries& combo : ComboTable()) {
    ConfigureComboBox(Named<QComboBox>(this, combo.name), combo.entries);
  }

  // Each of these names must be in the table; a missing one trips the assert in a debug build.
  monitor_ = Named<MonitorBox>(this, "编辑框_监测");
  progress_ = Named<UploadProgressBar>(this, "进度条_上传数据");
  statusLabel_ = Named<QLabel>(this, "标签_通信状态显示");
  clearButton_ = Named<QPushButton>(this, "按钮_清空");
  link_ = Named<HyperlinkLabel>(this, "超级链接框1");
  portBox_ = Named<QComboBox>(this, "组合框_端口设置");
  rateBox_ = Named<QComboBox>(this, "组合框_波特率设置");
  toggleButton_ = Named<QPushButton>(this, "按钮_开关");
  titleBox_ = Named<TitleBox>(this, "编辑框_彩信标题");
  recipientsBox_ = Named<RecipientsBox>(this, "编辑框_号码");
  helpButton_ = Named<QPushButton>(this, "按钮_帮助");
  testButton_ = Named<QPushButton>(this, "按钮_测试");
  baudButton_ = Named<QPushButton>(this, "按钮_临时波特率");
  uploadButton_ = Named<QPushButton>(this, "按钮_上传");
  sendButton_ = Named<QPushButton>(this, "按钮_发送");
  // Unlike the lookups above, this one does not assert, so pictureDialog_ may stay null.
  pictureDialog_ = findChild<PictureFileDialog*>(QStringLiteral("通用对话框_图片"));
  // statusCaption_ starts as the table's text, so StatusCaption() returns it before any
  // SetStatusCaption call.
  statusCaption_ = FindControlRow("标签_通信状态显示")->initialText;
}

QObject* MainWindow::CreateControl(const ControlRow& row, QWidget* parent) {
  // The caption is decoded for every row, even for kinds that ignore it.
  const QString text = Caption(row.initialText);
  switch (row.kind) {
    case ControlKind::MonitorBox:
      return new MonitorBox(parent);
    case ControlKind::TitleBox:
      return new TitleBox(parent);
    case ControlKind::RecipientsBox:
      return new RecipientsBox(parent);
    case ControlKind::ProgressBar:
      return new UploadProgressBar(parent);
    case ControlKind::Label:
    case ControlKind::MultiLineLabel: {
      auto* label = new QLabel(text, parent);
      ConfigureLabel(label, row.kind == ControlKind::MultiLineLabel);
      return label;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(text, parent);
      ConfigureButton(button);
      return button;
    }
    case ControlKind::Hyperlink:
      return new HyperlinkLabel(text, parent);
    case ControlKind::GroupBox: {
      auto* group = new QGroupBox(parent);
      ConfigureGroupBox(group);
      return group;
    }
    case ControlKind::ComboBox:
      return new DropDownBox(parent);
    case ControlKind::FileDialog:
      return new PictureFileDialog(parent);
    case ControlKind::SerialPort:
      // The serial component gets no widget here, and BuildControls skips the row.
      return nullptr;
  }
  return nullptr;
}

QWidget* MainWindow::ParentWidget(ControlParent parent) const {
  switch (parent) {
    case ControlParent::Window:
      // The method is const but has to return a mutable parent, hence the const_cast.
      return const_cast<MainWindow*>(this);
    case ControlParent::SerialGroup:
      return findChild<QGroupBox*>(QString::fromUtf8(kSerialGroupName));
    case ControlParent::MmsGroup:
      return findChild<QGroupBox*>(QString::fromUtf8(kMmsGroupName));
  }
  return nullptr;
}

QPushButton* MainWindow::ActionButtonWidget(ActionButton button) const {
  switch (button) {
    case ActionButton::Send:
      return sendButton_;
    case ActionButton::Upload:
      return uploadButton_;
    case ActionButton::Test:
      return testButton_;
    case ActionButton::TempBaud:
      return baudButton_;
  }
  return nullptr;
}

// --- Panel ---

void MainWindow::AppendToMonitor(MonitorEntry kind, const QByteArray& text) {
  // What went to and came from the module gets a time when times are shown;
  // the verdicts and messages are the program's own words and get none.
  switch (kind) {
    case MonitorEntry::Command:
    case MonitorEntry::Reply:
    case MonitorEntry::Notice:
      monitor_->AppendLogged(text);
      return;
    case MonitorEntry::Verdict:
    case MonitorEntry::Message:
      monitor_->Append(text);
      return;
  }
}

// The recorder sees every caption at once, in order, even though the label may skip some between
// frames.
void MainWindow::SetStatusCaption(const QByteArray& text) {
  monitor_->Recorder().StatusShown(text);
  statusCaption_ = text;
  statusPacer_->Changed();
}

void MainWindow::SetActionButtonDisabled(ActionButton button, bool disabled) {
  // The Panel speaks of disabling and Qt of enabling, so the flag is inverted.
  ActionButtonWidget(button)->setEnabled(!disabled);
}

void MainWindow::SetPortBoxEnabled(bool enabled) { portBox_->setEnabled(enabled); }

void MainWindow::SetRateBoxEnabled(bool enabled) { rateBox_->setEnabled(enabled); }

void MainWindow::SetToggleCaption(const QByteArray& caption) {
  toggleButton_->setText(Caption(caption));
}

void MainWindow::SetBaudButtonCaption(const QByteArray& caption) {
  baudButton_->setText(Caption(caption));
}

QString MainWindow::PortText() const { return portBox_->currentText(); }

QString MainWindow::RateText() const { return rateBox_->currentText(); }

// The recipients come back with "\r\n" line ends, as the dialogue expects.
QString MainWindow::RecipientsText() const { return recipientsBox_->TextWithCrLf(); }

QString MainWindow::TitleText() const { return titleBox_->text(); }

void MainWindow::SetProgressMaximum(int value) { progress_->SetMaximum(value); }

void MainWindow::SetProgressPosition(int value) { progress_->SetPosition(value); }

void MainWindow::ShowOpenFailure(const QString& reason) { ShowOpenFailureBox(reason); }

bool MainWindow::ShowsUnrecognisedBytes() const { return monitor_->ShowsUnrecognised(); }

void MainWindow::ShowUnrecognisedBytes(const QByteArray& bytes) {
  monitor_->AppendUnrecognised(bytes);
}

// --- the window's own handlers ---

void MainWindow::ClearMonitor() { monitor_->Clear(); }

void MainWindow::ShowHelp() {
  // Replace bypasses the recorder and leaves the record and its start time alone, so unlike
  // ClearMonitor the help text is not recorded and the record is not reset.
  monitor_->Replace(QByteArray());
  monitor_->Replace(HelpText());
}

// --- set-up ---

void MainWindow::SelectFirstEntries() {
  portBox_->setCurrentIndex(0);
  rateBox_->setCurrentIndex(0);
}

void MainWindow::SetPortToolTips(const QStringList& tips) {
  // A changed entry makes the box show that entry's name again: keep what the
  // operator typed (a port beyond the entries, say).
  const QString typed = portBox_->currentText();
  for (int i = 0; i < portBox_->count(); ++i) {
    // Entries beyond the list get an empty tooltip; tips beyond the entries are ignored.
    const QString tip = i < tips.size() ? tips[i] : QString();
    // Only changed entries are written, since each write can make the box show that entry's name
    // again.
    if (portBox_->itemData(i, Qt::ToolTipRole).toString() != tip)
      portBox_->setItemData(i, tip, Qt::ToolTipRole);
  }
  // Only an editable box can hold text that is not an entry, so only then is the typed text
  // restored.
  if (portBox_->isEditable() && portBox_->currentText() != typed) portBox_->setEditText(typed);
  ShowPortToolTip();
}

void MainWindow::ShowPortToolTip() {
  // The box itself names the device of the entry it shows.
  const int index = portBox_->currentIndex();
  // With no current entry (index -1) the tooltip is cleared.
  portBox_->setToolTip(index >= 0 ? portBox_->itemData(index, Qt::ToolTipRole).toString()
                                  : QString());
}

void MainWindow::CentreOnScreen() {
  const QScreen* screen = this->screen();
  if (!screen) return;
  // move() places the frame; centre the window's outer size, frame included.
  const QRect area = screen->availableGeometry();
  // For example, an available area 1920 wide at x 0 and an outer width of 600 give x = (1920 -
  // 600) / 2 = 660; a window larger than the area gets a negative offset and overhangs both edges
  // equally.
  move(area.x() + (area.width() - kOuterWidth) / 2, area.y() + (area.height() - kOuterHeight) / 2);
}

const QByteArray& MainWindow::MonitorBytes() const { return monitor_->Bytes(); }

ConversationRecorder& MainWindow::Recorder() { return monitor_->Recorder(); }

bool MainWindow::focusNextPrevChild(bool next) {
  QWidget* target = NextInFocusOrder(this, next);
  // Widgets outside the window's own order fall back to Qt's default chain.
  if (!target) return QWidget::focusNextPrevChild(next);
  target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // closing() is emitted before the event is accepted; nothing here can refuse the close.
  emit closing();
  event->accept();
}

}  // namespace zel::ui
