#pragma once
// The one program-wide record of the conversation with the module.

#include "link/receive_buffer.h"

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <memory>

namespace zel {

struct LinkState {
  ReceiveBuffer receiveBuffer;

  // Each awaits one reply; nothing times out.
  bool uploadStartPending = false;
  bool pictureUploaded = false;
  bool simQueryPending = false;
  bool operatorQueryPending = false;
  bool signalQueryPending = false;
  bool baud115200Pending = false;
  bool baud9600Pending = false;

  // The picture upload. pictureFile is null when the last opening failed;
  // a closed file keeps its object until the next upload replaces it.
  QByteArray chunkBuffer;
  std::unique_ptr<QFile> pictureFile;
  int32_t pictureLength = 0;
  int32_t chunkSize = 0;
  int32_t chunkCount = 0;
  int32_t tailLength = 0;

  // Set once when the window is created.
  QByteArray uploadStartCommand;
  QByteArray uploadEndCommand;
  QByteArray mmsSendCommand;
};

}  // namespace zel
