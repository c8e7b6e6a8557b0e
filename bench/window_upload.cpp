#include "bench/window_upload.h"

#include "link/wire.h"
#include "support/cpu_time.h"
#include "ui/main_window.h"
#include "ui/upload_progress_bar.h"

namespace zel::bench {

using namespace zel::test;

std::optional<UploadTimes> UploadThroughWindow(AppRig& rig, int chunks, int timeoutMs) {
  UploadTimes times;
  double cpuAtOk = 0;
  QByteArray tail;  // the last received bytes, enough for the longest reply
  rig.SetTap([&](uint8_t byte) {
    tail.append(static_cast<char>(byte));
    if (tail.size() > 64) tail.remove(0, tail.size() - 64);
    const int64_t now = MonotonicNs();
    // Echo is off before the click: the first OK after it answers the upload start.
    if (times.ok < 0 && tail.endsWith(wire::kOk)) {
      times.ok = now;
      cpuAtOk = ThreadCpuNs();
    }
    if (times.ok >= 0 && times.done < 0 && tail.endsWith(wire::kPictureUploadOk)) times.done = now;
  });
  // The stream steps the bar once per chunk, after the chunk's write.
  ui::UploadProgressBar* bar = rig.Window().Progress();
  const QMetaObject::Connection counted =
      QObject::connect(bar, &QProgressBar::valueChanged, bar, [&, bar](int value) {
        if (times.ok < 0 || times.lastChunk >= 0 || bar->Maximum() != chunks) return;
        const int64_t now = MonotonicNs();
        if (value == int(times.chunkCounted.size()) + 1) times.chunkCounted.push_back(now);
        if (value == chunks) {
          times.lastChunk = now;
          times.dataCpuNs = ThreadCpuNs() - cpuAtOk;
        }
      });

  const bool clicked = rig.Click(ActionButton::Upload);
  const bool finished = clicked && rig.WaitUntil([&] { return times.done >= 0; }, timeoutMs);
  QObject::disconnect(counted);
  rig.SetTap({});
  if (!finished || times.lastChunk < 0) return std::nullopt;
  return times;
}

}  // namespace zel::bench
