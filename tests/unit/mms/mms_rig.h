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
#include <QFile>
#include <QTemporaryDir>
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
    dialogue.SetActionButtonsDisabled(false);  // the port is open
  }

  const LinkState& State() const { return dialogue.State(); }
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

  // What the dispatcher does on the module's OK to the upload-start command.
  void ModuleAnswersOk() {
    dialogue.SetUploadStartPending(false);
    upload.StreamPicture();
  }
};

}  // namespace zel::test
