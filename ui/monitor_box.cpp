/*
 * Shows the conversation log in a read-only plain text editor and keeps three things side by side:
 * the exact GBK bytes in bytes_, the shown document, and the record text in record_, which the
 * recorder fills through its callback. Append and AppendLogged hand the unstamped text to the
 * recorder and then to Show, with AppendLogged adding a time first when times are on. Replace and
 * Clear rewrite the content without passing through the recorder, and only Clear restarts the
 * record. The two checkable menu actions are read on each call, and they decide whether saving
 * writes the record or the shown text.
 */
#include "ui/monitor_box.h"

#include "link/gbk.h"
#include "link/non_printing.h"
#include "ui/edit_box_look.h"
#include "ui/monitor_log_file.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextCursor>

namespace zel::ui {

namespace {

// Plain text for the document: "\r\n" becomes one break. A lone "\r" or "\n"
// from the module also breaks the line (the document treats both as breaks).
QString ToDocumentText(const QByteArray& text) {
  QString shown = gbk::Decode(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

QString AskForLogFile(QWidget* parent) {
  // The toolkit's own dialog: the same on every desktop, and drivable offscreen.
  return QFileDialog::getSaveFileName(parent, QStringLiteral("保存监测记录"),
                                      QStringLiteral("监测记录.txt"),
                                      QStringLiteral("文本文件 (*.txt);;所有文件 (*)"), nullptr,
                                      QFileDialog::DontUseNativeDialog);
}

}  // namespace

MonitorBox::MonitorBox(QWidget* parent)
    : QPlainTextEdit(parent),
      recorder_([this](const QByteArray& line) { record_ += line + '\n'; }) {
  setReadOnly(true);
  // Read-only, but the operator may still select and copy with mouse and keys.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  setTabChangesFocus(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No limit on the number of lines: the log is never trimmed.
  setMaximumBlockCount(0);
  SetBlackOnWhite(this);
  HideSelectionWhileUnfocused(this);
  // SetClock replaces this default and the recorder's clock together.
  clock_ = [] { return QTime::currentTime(); };
  chooseFile_ = AskForLogFile;
  BuildMenu();
  // The record's first lines state this start time, and Clear resets it.
  recordStarted_ = recorder_.Now();
}

void MonitorBox::SetClock(const std::function<QTime()>& clock) {
  clock_ = clock;
  // The record's times are the monitor's.
  recorder_.SetClock([clock] { return QDateTime(QDate::currentDate(), clock()); });
}

void MonitorBox::BuildMenu() {
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("monitorMenu"));
  auto add = [this](const char* name, const QString& text) {
    QAction* action = menu_->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  copy_ = add("monitorCopy", QStringLiteral("复制"));
  copy_->setShortcut(QKeySequence::Copy);
  connect(copy_, &QAction::triggered, this, &QPlainTextEdit::copy);
  QAction* all = add("monitorSelectAll", QStringLiteral("全选"));
  all->setShortcut(QKeySequence::SelectAll);
  connect(all, &QAction::triggered, this, &QPlainTextEdit::selectAll);
  menu_->addSeparator();
  QAction* save = add("monitorSave", QStringLiteral("保存监测记录…"));
  connect(save, &QAction::triggered, this, &MonitorBox::SaveLogAs);
  menu_->addSeparator();
  times_ = add("monitorTimes", QStringLiteral("显示时间"));
  times_->setCheckable(true);
  unrecognised_ = add("monitorUnrecognised", QStringLiteral("显示未识别的数据"));
  unrecognised_->setCheckable(true);
}

void MonitorBox::contextMenuEvent(QContextMenuEvent* event) {
  // Copy is enabled or disabled each time the menu opens, depending on whether text is selected.
  copy_->setEnabled(textCursor().hasSelection());
  menu_->exec(event->globalPos());
}

bool MonitorBox::ShowsTimes() const { return times_->isChecked(); }

bool MonitorBox::ShowsUnrecognised() const { return unrecognised_->isChecked(); }

QByteArray MonitorBox::Stamped(const QByteArray& text) const {
  if (!ShowsTimes()) return text;
  const QByteArray time = clock_().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1() + ' ';
  // After the break that opens the text, so the time starts the logged line.
  const qsizetype at = text.startsWith("\r\n") ? 2 : 0;
  return QByteArray(text).insert(at, time);
}

void MonitorBox::AppendUnrecognised(const QByteArray& bytes) {
  // Empty input adds nothing, not even the marker line.
  if (bytes.isEmpty()) return;
  AppendLogged(gbk::Encode(QStringLiteral("\r\n未识别的数据：")) + EscapeNonPrinting(bytes));
}

QString MonitorBox::SaveLog(const QString& path) const {
  // With times on, the record is written as bytes; otherwise the shown text is encoded to UTF-8.
  return ShowsTimes() ? WriteLogFile(path, RecordText()) : WriteLogFile(path, toPlainText());
}

QByteArray MonitorBox::RecordText() const { return record::HeaderText(recordStarted_) + record_; }

void MonitorBox::SaveLogAs() {
  const QString path = chooseFile_(window());
  // An empty path means the operator cancelled, and no message is shown.
  if (path.isEmpty()) return;
  const QString reason = SaveLog(path);
  // An empty reason means the save worked.
  if (reason.isEmpty()) return;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("保存监测记录"),
                  QStringLiteral("监测记录没有保存。"), QMessageBox::Ok, window());
  box.setObjectName(QStringLiteral("saveLogFailureBox"));
  box.setInformativeText(reason);
  box.exec();
}

void MonitorBox::AppendLogged(const QByteArray& text) {
  if (text.isEmpty()) return;
  // The recorder gets the text without the time; only the screen shows the stamp.
  recorder_.MonitorAppended(text);
  Show(Stamped(text));
}

void MonitorBox::Append(const QByteArray& text) {
  if (text.isEmpty()) return;
  recorder_.MonitorAppended(text);
  Show(text);
}

void MonitorBox::Show(const QByteArray& text) {
  // A "\r\n" split over two appends is still one break: the "\r" already broke the line.
  const bool joinsBreak = bytes_.endsWith('\r') && text.startsWith('\n');
  bytes_ += text;
  const QString shown = ToDocumentText(joinsBreak ? text.mid(1) : text);

  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(shown);
  // The caret is moved to the end so that ensureCursorVisible scrolls the newest text into view.
  setTextCursor(cursor);
  ensureCursorVisible();
}

void MonitorBox::Clear() {
  Replace(QByteArray());
  // Replace leaves the record alone, so Clear empties it here and restarts its clock.
  record_.clear();
  recordStarted_ = recorder_.Now();
}

void MonitorBox::Replace(const QByteArray& text) {
  bytes_ = text;
  setPlainText(ToDocumentText(text));
  moveCursor(QTextCursor::Start);
  // The scroll bar is set to its minimum so the content shows from its first line.
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

}  // namespace zel::ui
