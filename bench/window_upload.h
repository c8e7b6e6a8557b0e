#pragma once
// One picture upload through the real window: a click on 上传图片, the
// module's OK, the stream, "PICTURE UPLOAD OK". Timed where the tool meets
// each reply (the byte tap in front of the dispatcher) and where the progress
// bar counts the last chunk.

#include "bench/plain_uploader.h"
#include "support/app_rig.h"

#include <optional>

namespace zel::bench {

using test::AppRig;

// The port must be open and the picture chosen. Nothing when the upload did
// not complete within `timeoutMs`.
std::optional<UploadTimes> UploadThroughWindow(AppRig& rig, int chunks, int timeoutMs);

}  // namespace zel::bench
