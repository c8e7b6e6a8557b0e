#pragma once
// The window's controls as the console keeps them: the typed texts the
// dialogue reads, and the open-failure box, which the console turns into a
// result. What the monitor and the status line would show goes
// only to the port's record, when one is kept: the console learns outcomes
// from the dialogue's events instead.

#include "cli/job_request.h"
#include "link/conversation_recorder.h"
#include "link/panel.h"

#include <QString>
#include <functional>

namespace zel::cli {

class ConsolePanel : public Panel {
 public:
  // Called with the window's reason when the port cannot be opened.
  std::function<void(const QString&)> onOpenFailure;
  // The port's record (--log-dir); nullptr when none is kept.
  ConversationRecorder* recorder = nullptr;

  // What the operator would type for `job` on `port`.
  void Type(const PortRequest& port, const JobRequest& job) {
    SetPortText(QStringLiteral("COM%1").arg(port.portNumber));
    SetRateText(QString::number(job.lineRate));
    SetRecipients(job.recipients, job.title);
  }
  void SetPortText(const QString& text) { portText_ = text; }
  void SetRateText(const QString& text) { rateText_ = text; }
  void SetRecipients(const QString& recipients, const QString& title) {
    recipients_ = recipients;
    title_ = title;
  }

  void AppendToMonitor(MonitorEntry, const QByteArray& text) override {
    if (recorder) recorder->MonitorAppended(text);
  }
  void SetStatusCaption(const QByteArray& text) override {
    if (recorder) recorder->StatusShown(text);
  }
  void SetActionButtonDisabled(ActionButton, bool) override {}
  void SetPortBoxEnabled(bool) override {}
  void SetRateBoxEnabled(bool) override {}

  void SetToggleCaption(const QByteArray&) override {}
  void SetBaudButtonCaption(const QByteArray&) override {}

  QString PortText() const override { return portText_; }
  QString RateText() const override { return rateText_; }
  QString RecipientsText() const override { return recipients_; }
  QString TitleText() const override { return title_; }

  void SetProgressMaximum(int) override {}
  void SetProgressPosition(int) override {}

  void ShowOpenFailure(const QString& reason) override {
    if (onOpenFailure) onOpenFailure(reason);
  }

 private:
  QString portText_;
  QString rateText_;
  QString recipients_;
  QString title_;
};

}  // namespace zel::cli
