#pragma once
// The window's controls as the console keeps them: the captions and typed
// texts the dialogue reads, and the open-failure box, which the console
// turns into a result. What the monitor and the status line would show goes
// only to the port's record, when one is kept: the console learns outcomes
// from the dialogue's events instead.

#include "link/conversation_recorder.h"
#include "link/panel.h"
#include "link/texts.h"

#include <QString>
#include <functional>

namespace zel::cli {

class ConsolePanel : public Panel {
 public:
  // Called with the window's reason when the port cannot be opened.
  std::function<void(const QString&)> onOpenFailure;
  // The port's record (--log-dir); nullptr when none is kept.
  ConversationRecorder* recorder = nullptr;

  void SetPortText(const QString& text) { portText_ = text; }
  void SetRateText(const QString& text) { rateText_ = text; }
  void SetRecipients(const QString& recipients, const QString& title) {
    recipients_ = recipients;
    title_ = title;
  }

  void AppendToMonitor(const QByteArray& text) override {
    if (recorder) recorder->MonitorAppended(text);
  }
  void SetStatusCaption(const QByteArray& text) override {
    if (recorder) recorder->StatusShown(text);
  }
  void SetActionButtonDisabled(ActionButton, bool) override {}
  void SetPortBoxEnabled(bool) override {}
  void SetRateBoxEnabled(bool) override {}

  QByteArray ToggleCaption() const override { return toggleCaption_; }
  void SetToggleCaption(const QByteArray& caption) override { toggleCaption_ = caption; }
  QByteArray BaudButtonCaption() const override { return baudCaption_; }
  void SetBaudButtonCaption(const QByteArray& caption) override { baudCaption_ = caption; }

  QString PortText() const override { return portText_; }
  QString RateText() const override { return rateText_; }
  QString RecipientsText() const override { return recipients_; }
  QString TitleText() const override { return title_; }

  void SetProgressMaximum(int) override {}
  void SetProgressPosition(int) override {}
  int ProgressPosition() const override { return 0; }

  void ShowOpenFailure(const QString& reason) override {
    if (onOpenFailure) onOpenFailure(reason);
  }

 private:
  QByteArray toggleCaption_ = texts::CaptionOpen();
  QByteArray baudCaption_;
  QString portText_;
  QString rateText_;
  QString recipients_;
  QString title_;
};

}  // namespace zel::cli
