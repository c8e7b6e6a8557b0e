#pragma once
// The window's controls as the dialogue uses them: what the program shows,
// and what the operator typed. Nothing the program showed is read back: the
// captions, boxes and bar are drawn from the dialogue's state. Texts are GBK;
// the window converts at its edge. Implemented by the main window, by the
// console runner, and by fakes in tests.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace zel {

enum class ActionButton { Send, Upload, Test, TempBaud };

// What an entry of the monitor is, so a front end formats it by its kind and
// never by its text. Bytes no reply explains are no entry of these: they go
// to ShowUnrecognisedBytes.
enum class MonitorEntry : uint8_t {
  Command,  // a command written to the module, after its "PC：" label
  Reply,    // a reply of the module, after its "GPRS：" label
  Notice,   // a line the module said on its own, or its echo, labelled as a reply
  Verdict,  // a judgement of the connection test
  Message,  // the program's own word to the operator (a refused picture, say)
};

class Panel {
 public:
  virtual ~Panel() = default;

  // The monitor: append a GBK text ("\r\n" is a line break), shown as plain
  // text, labels included.
  virtual void AppendToMonitor(MonitorEntry kind, const QByteArray& text) = 0;
  // The status label's caption.
  virtual void SetStatusCaption(const QByteArray& text) = 0;

  virtual void SetActionButtonDisabled(ActionButton button, bool disabled) = 0;
  virtual void SetPortBoxEnabled(bool enabled) = 0;
  virtual void SetRateBoxEnabled(bool enabled) = 0;

  virtual void SetToggleCaption(const QByteArray& caption) = 0;      // 按钮_开关
  virtual void SetBaudButtonCaption(const QByteArray& caption) = 0;  // 按钮_临时波特率

  // Text of the port box: an entry's name, or what the operator typed.
  virtual QString PortText() const = 0;
  // Text of the rate box, recipients box and title box, as typed.
  virtual QString RateText() const = 0;
  virtual QString RecipientsText() const = 0;
  virtual QString TitleText() const = 0;

  virtual void SetProgressMaximum(int value) = 0;
  virtual void SetProgressPosition(int value) = 0;

  // Modal: the open-failure box with the reason as its detail.
  virtual void ShowOpenFailure(const QString& reason) = 0;

  // Bytes the module sent that no reply row logs. The dialogue hands them
  // over only while the front end shows them (the operator's switch), each
  // byte once.
  virtual bool ShowsUnrecognisedBytes() const { return false; }
  virtual void ShowUnrecognisedBytes(const QByteArray& bytes) { Q_UNUSED(bytes); }
};

}  // namespace zel
