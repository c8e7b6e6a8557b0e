#pragma once
// The one window: its 23 controls, built from the control table, and the
// window side of every operation the dialogue performs on them (Panel).
// The window's own handlers are ClearMonitor and ShowHelp.

#include "link/panel.h"
#include "ui/control_table.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zel {
class ConversationRecorder;
}

namespace zel::ui {

class FramePacer;
class HyperlinkLabel;
class MonitorBox;
class PictureFileDialog;
class RecipientsBox;
class TitleBox;
class UploadProgressBar;

class MainWindow : public QWidget, public Panel {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // --- Panel ---
  void AppendToMonitor(MonitorEntry kind, const QByteArray& text) override;
  void SetStatusCaption(const QByteArray& text) override;
  void SetActionButtonDisabled(ActionButton button, bool disabled) override;
  void SetPortBoxEnabled(bool enabled) override;
  void SetRateBoxEnabled(bool enabled) override;
  void SetToggleCaption(const QByteArray& caption) override;
  void SetBaudButtonCaption(const QByteArray& caption) override;
  QString PortText() const override;
  QString RateText() const override;
  QString RecipientsText() const override;
  QString TitleText() const override;
  void SetProgressMaximum(int value) override;
  void SetProgressPosition(int value) override;
  void ShowOpenFailure(const QString& reason) override;
  bool ShowsUnrecognisedBytes() const override;
  void ShowUnrecognisedBytes(const QByteArray& bytes) override;

  // --- the window's own handlers ---
  void ClearMonitor();  // 按钮_清空
  void ShowHelp();      // 按钮_帮助

  // Selects the first entry of the port box and of the rate box.
  void SelectFirstEntries();
  // What each port entry stands for (COM1 first), shown as its tooltip.
  void SetPortToolTips(const QStringList& tips);
  // Places the window, frame included, in the middle of its screen.
  void CentreOnScreen();

  // The monitor's content as GBK bytes, exactly as appended.
  const QByteArray& MonitorBytes() const;
  // The conversation record the monitor keeps (saved with times shown).
  ConversationRecorder& Recorder();
  QByteArray StatusCaption() const { return statusCaption_; }

  // --- the controls ---
  MonitorBox* Monitor() const { return monitor_; }
  UploadProgressBar* Progress() const { return progress_; }
  QLabel* StatusLabel() const { return statusLabel_; }
  QPushButton* ClearButton() const { return clearButton_; }
  HyperlinkLabel* Link() const { return link_; }
  QComboBox* PortBox() const { return portBox_; }
  QComboBox* RateBox() const { return rateBox_; }
  QPushButton* ToggleButton() const { return toggleButton_; }
  TitleBox* Title() const { return titleBox_; }
  RecipientsBox* Recipients() const { return recipientsBox_; }
  QPushButton* HelpButton() const { return helpButton_; }
  QPushButton* ActionButtonWidget(ActionButton button) const;
  PictureFileDialog* PictureDialog() const { return pictureDialog_; }
  // The window or the group box that a control of the table sits in.
  QWidget* ParentWidget(ControlParent parent) const;

 signals:
  // The window is being closed (close button, Esc, system menu).
  void closing();
  // The port box's list is about to open: time to refresh what its entries mean.
  void portListOpening();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Tab and Shift+Tab follow the window's own focus order.
  bool focusNextPrevChild(bool next) override;

 private:
  void BuildControls();
  QObject* CreateControl(const ControlRow& row, QWidget* parent);
  void ShowPortToolTip();

  MonitorBox* monitor_ = nullptr;
  UploadProgressBar* progress_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  HyperlinkLabel* link_ = nullptr;
  QComboBox* portBox_ = nullptr;
  QComboBox* rateBox_ = nullptr;
  QPushButton* toggleButton_ = nullptr;
  TitleBox* titleBox_ = nullptr;
  RecipientsBox* recipientsBox_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  QPushButton* testButton_ = nullptr;
  QPushButton* baudButton_ = nullptr;
  QPushButton* uploadButton_ = nullptr;
  QPushButton* sendButton_ = nullptr;
  PictureFileDialog* pictureDialog_ = nullptr;
  QByteArray statusCaption_;
  // The label shows the caption at most once a frame: a stream sets one per chunk.
  FramePacer* statusPacer_ = nullptr;
};

}  // namespace zel::ui
