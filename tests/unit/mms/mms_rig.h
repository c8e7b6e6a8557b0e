#pragma once
// A picture-and-MMS rig for unit tests: the dialogue over a fake window and
// a fake port, with a scripted picture dialog and pictures in a temporary
// folder.

#include "link/module_dialogue.h"
#include "mms/mms_sender.h"
#include "mms/picture_upload.h"
#include "support/expected.h"
#include "support/fake_chooser.h"
#include "support/fake_panel.h"
#include "support/fake_port.h"
#include "support/monitor_text.h"
#include "support/picture_files.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>

namespace zel::test {

using expected::Gbk;

struct MmsRig {
  FakePanel panel;
  FakePort port;
  ModuleDialogue dialogue{panel, port};
  FakeChooser chooser;
  PictureUpload upload{dialogue, panel, port, chooser};
  MmsSender sender{dialogue, panel, upload};
  QTemporaryDir dir;

  static inline const QByteArray kStartCommand = "AT^MMSUPSTART\r\n";
  static inline const QByteArray kEndCommand = "AT^MMSUPEND\r\n";

  MmsRig() {
    dialogue.Show().SetActionButtonsDisabled(false);  // the port is open
  }

  const UploadState& Picture() const { return upload.State(); }

  QString WriteFile(const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(content);
    return path;
  }

  // Chooses a picture of `length` bytes and clicks the upload button.
  QString Upload(int length, const QString& name = QStringLiteral("picture.jpg")) {
    const QString path = WriteFile(name, PictureBytes(length));
    chooser.next = path;
    upload.BeginPictureUpload();
    return path;
  }

  void Feed(QByteArrayView bytes) {
    for (char c : bytes) dialogue.Channel().OnModuleByte(static_cast<uint8_t>(c));
  }

  // The module's OK to the upload-start command, and the stream it starts,
  // run to its end (the end command, or none when it was cut). The OK's own
  // line in the monitor is the upload start's; it is checked and left out.
  void ModuleAnswersOk() {
    const qsizetype before = panel.appends.size();
    Feed("\r\nOK\r\n");
    if (panel.appends.value(before) == Replied("\r\nOK\r\n")) panel.appends.removeAt(before);
    if (panel.kinds.size() > before) panel.kinds.removeAt(before);
    const QDeadlineTimer deadline(10000);
    while (upload.Streaming() && !deadline.hasExpired()) QTest::qWait(1);
  }
};

// The sizes of the writes, in order.
inline QList<int> Sizes(const QList<QByteArray>& writes) {
  QList<int> sizes;
  for (const QByteArray& w : writes) sizes.append(w.size());
  return sizes;
}

}  // namespace zel::test
