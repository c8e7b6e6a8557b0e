#pragma once
// What one picture upload knows: the chosen file, its measures and the bytes
// of the current step. Owned by PictureUpload, which alone changes it.

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <memory>

namespace zel {

struct UploadState {
  QByteArray chunkBuffer;
  // Null when the last opening failed; a closed file keeps its object until
  // the next upload replaces it.
  std::unique_ptr<QFile> pictureFile;
  int32_t pictureLength = 0;
  int32_t chunkSize = 0;
  int32_t chunkCount = 0;
  int32_t tailLength = 0;
};

}  // namespace zel
