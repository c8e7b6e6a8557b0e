#pragma once
// A window stand-in for unit tests: records what the dialogue does to it.

#include "link/panel.h"
#include "support/expected.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <map>

namespace zel::test {

class FakePanel : public Panel {
 public:
  // Everything appended to the monitor, as GBK bytes, one entry per append,
  // and the kind of each.
  QList<QByteArray> appends;
  QList<MonitorEntry> kinds;
  QList<QByteArray> statuses;  // every caption the status label received
  QByteArray status;
  std::map<ActionButton, bool> disabled{{ActionButton::Send, true},
                                        {ActionButton::Upload, true},
                                        {ActionButton::Test, true},
                                        {ActionButton::TempBaud, true}};
  bool portBoxEnabled = true;
  bool rateBoxEnabled = true;
  // The captions as last drawn (the window's own to start with).
  QByteArray toggleCaption;
  QByteArray baudCaption = "115200bps";
  QString portText = "COM1";
  QString rateText = "9600";
  QString recipients;
  QString title;
  int progressMaximum = 100;
  int progressPosition = 0;
  QList<int> progressPositions;  // every position written
  QList<QString> openFailures;
  bool showsUnrecognised = false;  // the window's "显示未识别的数据"
  QList<QByteArray> unrecognised;  // every batch of unrecognised bytes handed over

  FakePanel() : toggleCaption(expected::CaptionOpen()) {}

  QByteArray Monitor() const {
    QByteArray all;
    for (const QByteArray& a : appends) all += a;
    return all;
  }
  bool AllActionButtonsDisabled(bool value) const {
    return std::all_of(disabled.begin(), disabled.end(),
                       [value](const auto& kv) { return kv.second == value; });
  }

  void AppendToMonitor(MonitorEntry kind, const QByteArray& text) override {
    appends.append(text);
    kinds.append(kind);
  }
  void SetStatusCaption(const QByteArray& text) override {
    status = text;
    statuses.append(text);
  }
  void SetActionButtonDisabled(ActionButton b, bool d) override { disabled[b] = d; }
  void SetPortBoxEnabled(bool e) override { portBoxEnabled = e; }
  void SetRateBoxEnabled(bool e) override { rateBoxEnabled = e; }
  void SetToggleCaption(const QByteArray& c) override { toggleCaption = c; }
  void SetBaudButtonCaption(const QByteArray& c) override { baudCaption = c; }
  QString PortText() const override { return portText; }
  QString RateText() const override { return rateText; }
  QString RecipientsText() const override { return recipients; }
  QString TitleText() const override { return title; }
  // Like the progress bar: values limited to 0..32767.
  void SetProgressMaximum(int v) override { progressMaximum = std::clamp(v, 0, 32767); }
  void SetProgressPosition(int v) override {
    progressPosition = std::clamp(v, 0, 32767);
    progressPositions.append(progressPosition);
  }
  void ShowOpenFailure(const QString& reason) override { openFailures.append(reason); }
  bool ShowsUnrecognisedBytes() const override { return showsUnrecognised; }
  void ShowUnrecognisedBytes(const QByteArray& bytes) override { unrecognised.append(bytes); }
};

}  // namespace zel::test
