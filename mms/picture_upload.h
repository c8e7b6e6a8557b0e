#pragma once
// Choosing, measuring and streaming the picture into the module.

namespace zel {

class ModuleDialogue;
class PictureChooser;

class PictureUpload {
 public:
  PictureUpload(ModuleDialogue& dialogue, PictureChooser& chooser);

  // Click handler of 按钮_上传.
  void BeginPictureUpload();
  // Run by the dispatcher on the OK that answers the upload-start command.
  void StreamPicture();
  // True while StreamPicture runs (between its first chunk and its end command).
  bool Streaming() const { return streaming_; }

 private:
  ModuleDialogue& dialogue_;
  PictureChooser& chooser_;
  bool streaming_ = false;
};

}  // namespace zel
