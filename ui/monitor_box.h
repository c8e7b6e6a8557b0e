#pragma once
// The monitor: the log of the conversation with the module. It keeps the
// exact GBK bytes it was given next to what it shows, because module bytes
// that form no GBK character cannot be recovered from the decoded text.
//
// Its context menu: copy, select all, save the log, and two switches, times
// before every logged line and the module's unrecognised bytes. Both are off
// at start and not remembered: the tool keeps no settings.
//
// Beside the shown text it keeps the conversation record (docs/record-format.md)
// since the window started or the monitor was last cleared: every append,
// and what the window and its shell feed to Recorder() (the status line, the
// port's bytes and events, the commands). With times shown, saving the log
// writes that record, which the simulated module can replay.

#include "link/conversation_recorder.h"

#include <QByteArray>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QTime>
#include <functional>

class QAction;
class QMenu;

namespace zel::ui {

class MonitorBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit MonitorBox(QWidget* parent = nullptr);

  // Adds the text after the current content ("\r\n" is one line break), puts
  // the caret after it and scrolls the end into view. Not undoable.
  void Append(const QByteArray& text);
  // The same for a command or a reply: with times on, the time stands at the
  // start of its first line.
  void AppendLogged(const QByteArray& text);
  // Replaces the whole content and shows it from its first line.
  void Replace(const QByteArray& text);
  // Empties the monitor (清空); the record starts again from now.
  void Clear();
  // The content as GBK bytes, exactly as appended.
  const QByteArray& Bytes() const { return bytes_; }

  // Bytes of the module that no reply row logs, on a line of their own,
  // marked as unrecognised, non-printing bytes as \xNN.
  void AppendUnrecognised(const QByteArray& bytes);

  bool ShowsTimes() const;
  bool ShowsUnrecognised() const;

  // Saves the log as UTF-8 to `path`: with times shown the record, else the
  // shown text. The empty string or why not.
  QString SaveLog(const QString& path) const;

  ConversationRecorder& Recorder() { return recorder_; }
  // The record as saved: its first lines, then every entry so far.
  QByteArray RecordText() const;

  // The menu, built once; its actions are named for tests.
  QMenu* ContextMenu() const { return menu_; }
  // Where times come from, for the monitor and its record (tests fix them).
  void SetClock(const std::function<QTime()>& clock);
  // Asks for the file to save to, empty when the operator cancels (tests
  // replace the file dialog).
  void SetSaveFileChooser(std::function<QString(QWidget*)> chooser) {
    chooseFile_ = std::move(chooser);
  }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void BuildMenu();
  void SaveLogAs();
  QByteArray Stamped(const QByteArray& text) const;
  // Puts the text on screen, after what is there.
  void Show(const QByteArray& text);

  QByteArray bytes_;
  QMenu* menu_ = nullptr;
  QAction* copy_ = nullptr;
  QAction* times_ = nullptr;
  QAction* unrecognised_ = nullptr;
  std::function<QTime()> clock_;
  std::function<QString(QWidget*)> chooseFile_;
  QByteArray record_;  // the entries, each with its line end
  QDateTime recordStarted_;
  ConversationRecorder recorder_;
};

}  // namespace zel::ui
