#pragma once
// Ordering the uploaded picture to be sent as an MMS: one command on the AT
// channel, with its interim line and the module's outcomes as its answer.

#include "link/at_command.h"

#include <QByteArray>

namespace zel {

class ModuleDialogue;
class Panel;
class PictureUpload;

class MmsSender {
 public:
  // `panel` gives the recipients and the title as typed.
  MmsSender(ModuleDialogue& dialogue, const Panel& panel, const PictureUpload& upload);

  // Click handler of 按钮_发送.
  void SendMms();

 private:
  void OnOutcome(const QByteArray& command, const AtAnswer& answer);

  ModuleDialogue& dialogue_;
  const Panel& panel_;
  const PictureUpload& upload_;
};

}  // namespace zel
