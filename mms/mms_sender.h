#pragma once
// Ordering the uploaded picture to be sent as an MMS.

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
  ModuleDialogue& dialogue_;
  const Panel& panel_;
  const PictureUpload& upload_;
};

}  // namespace zel
