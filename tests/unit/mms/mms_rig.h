#pragma once
// A picture-and-MMS rig for unit tests: the dialogue over a fake window and
// a fake port, with a scripted picture dialog and pictures in a temporary
// folder.

#include "link/gbk.h"
#include "link/module_dialogue.h"
#include "support/expected.h"
#include "mms/mms_sender.h"
#include "mms/picture_chooser.h"
#include "mms/picture_upload.h"
#include "support/fake_panel.h"
#include "support/fake_port.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace zel::test {

class FakeChooser : public PictureChooser {
 public:
  std::optional<QString> next;  // nothing: the operator cancels
  int calls = 0;
  std::optional<QString> Choose() override {
    ++calls;
    return next;
  }
};

// GBK bytes of a UTF-8 literal, as the system's texts are.
using expected::Gbk;

inline QByteArray Echo(const QByteArray& command) { return expected::PcLabel() + command; }

// Picture bytes in which every 256-byte piece differs from its neighbours,
// so a chunk out of place or sent twice shows.
inline QByteArray PictureBytes(int length) {
  QByteArray bytes(length, Qt::Uninitialized);
  for (int i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256 * 13) & 0xff);
  return bytes;
}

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
    dialogue.InitCommandWords();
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

// Whether this process holds `path` open, by its descriptors.
inline bool ProcessHoldsOpen(const QString& path) {
  const QString target = QFileInfo(path).canonicalFilePath();
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
    if (fd.symLinkTarget() == target) return true;
  }
  return false;
}

}  // namespace zel::test
