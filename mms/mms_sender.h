#pragma once
// Ordering the uploaded picture to be sent as an MMS.

namespace zel {

class ModuleDialogue;
class PictureUpload;

class MmsSender {
 public:
  MmsSender(ModuleDialogue& dialogue, const PictureUpload& upload);

  // Click handler of 按钮_发送.
  void SendMms();

 private:
  ModuleDialogue& dialogue_;
  const PictureUpload& upload_;
};

}  // namespace zel
