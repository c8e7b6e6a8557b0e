#pragma once
// The picture upload as the plainest program would do it: blocking writes of
// the same 256-byte chunks (the tail joined to the last one) straight to the
// device, the same pause, the same end command. What the window takes beyond
// this is the tool's own overhead.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace zel::bench {

// Monotonic nanoseconds of one upload's milestones.
struct UploadTimes {
  int64_t ok = -1;         // the upload-start OK has arrived
  int64_t lastChunk = -1;  // the last picture byte has been written
  int64_t done = -1;       // "PICTURE UPLOAD OK" has arrived
  // CPU time of the writing thread from the OK to the last chunk written.
  double dataCpuNs = -1;
  // The window only: when the progress bar counted chunk i + 1, which it
  // does after the chunk's write.
  std::vector<int64_t> chunkCounted;
};

// Opens `device` raw at `rate`, turns the echo off, uploads `picture` and
// closes. Nothing on failure, with the reason in `error`.
std::optional<UploadTimes> PlainUpload(const QString& device, int rate, const QByteArray& picture,
                                       int pauseMs, QString* error);

}  // namespace zel::bench
