// The picture upload through the real window (offscreen, in this process)
// to zelmoran-modsim over its pseudo-terminal.
//
//   zel-bench-upload paced RATE   the module reads no faster than RATE bps
//                                 allows: the time from the upload-start OK to
//                                 "PICTURE UPLOAD OK" against the line's own
//                                 limit, 99999 x 10 bits / RATE + the 150 ms
//                                 pause before the end command.
//   zel-bench-upload unpaced      the module reads as fast as it can: the
//                                 window against a plain program writing the
//                                 same chunks to the same module, alternately.
//
// Every received picture is compared with the one sent; a mismatch voids the
// figures.

#include "bench/figure.h"
#include "bench/plain_uploader.h"
#include "bench/window_upload.h"
#include "mms/picture_upload.h"
#include "support/app_rig.h"
#include "support/modsim_process.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include <sys/prctl.h>
#include <csignal>

using namespace zel;
using namespace zel::bench;
using namespace zel::test;

namespace {

constexpr int kPictureSize = PictureUpload::kMaxPictureLength;
constexpr int kChunks = kPictureSize / PictureUpload::kChunkSize;
constexpr int kPauseMs = PictureUpload::kEndCommandDelayMs;
constexpr int kUnpacedRounds = 5;

// A JPEG's frame around bytes that never spell the end command.
QByteArray MakePicture() {
  QByteArray picture(kPictureSize, Qt::Uninitialized);
  QRandomGenerator random(7);
  for (char& c : picture) c = static_cast<char>(random.bounded(256));
  picture[0] = char(0xFF);
  picture[1] = char(0xD8);
  picture[kPictureSize - 2] = char(0xFF);
  picture[kPictureSize - 1] = char(0xD9);
  return picture;
}

struct Bench {
  QTemporaryDir dir;
  QByteArray picture = MakePicture();
  QString picturePath = dir.filePath(QStringLiteral("picture.jpg"));
  QString receivedPath = dir.filePath(QStringLiteral("received.jpg"));
  test::ModsimProcess sim;
  Figures figures;

  void Start(QStringList args) {
    // The module goes with this process, however it ends.
    sim.Process().setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QFile file(picturePath);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(picture) != kPictureSize) {
      Figures::Fail("cannot write the picture");
    }
    file.close();
    args << QStringLiteral("--no-banner") << QStringLiteral("--picture-out") << receivedPath;
    if (!sim.Start(args)) Figures::Fail("zelmoran-modsim did not start");
  }

  // The module kept exactly the picture that was sent.
  void CheckReceived() {
    if (!sim.WaitForEvent("picture " + QByteArray::number(kPictureSize))) {
      Figures::Fail("the module did not confirm the whole picture");
    }
    QFile received(receivedPath);
    if (!received.open(QIODevice::ReadOnly) || received.readAll() != picture) {
      Figures::Fail("the module received other bytes than the picture");
    }
    received.remove();
  }
};

double Seconds(int64_t from, int64_t to) { return double(to - from) / 1e9; }

int Paced(int rate) {
  Bench bench;
  bench.Start({QStringLiteral("--paced"), QStringLiteral("--rate"), QString::number(rate)});
  AppRig rig;
  if (!rig.StartOn(bench.sim.Device())) Figures::Fail("the window did not show");
  if (!rig.OpenAndConfirmEchoOff(QString::number(rate))) Figures::Fail("the port did not open");
  rig.ChoosePicture(bench.picturePath);

  const double limit = double(kPictureSize) * 10.0 / rate + kPauseMs / 1000.0;
  const auto times = UploadThroughWindow(rig, kChunks, int(limit * 1500) + 10000);
  if (!times) Figures::Fail("the upload did not complete");
  bench.CheckReceived();

  const double measured = Seconds(times->ok, times->done);
  const std::string name = "upload of 99999 B at " + std::to_string(rate) + " bps";
  bench.figures.Report(name + ", upload-start OK to PICTURE UPLOAD OK", measured, "s", 3);
  bench.figures.Report(name + ", line limit (bytes x 10 / rate + 150 ms)", limit, "s", 3);
  bench.figures.Check(name + ", ratio to the line limit", measured / limit, "", 3, Goal::AtMost,
                      1.02);
  // Where the window stood against the line's own schedule (the chunks'
  // bytes at 10 bits each from the OK on): always ahead means it never held
  // the line up, and time beyond the limit is the module's own lateness.
  if (times->chunkCounted.size() != size_t(kChunks)) Figures::Fail("a chunk went uncounted");
  double leastLead = 1e300;
  for (int i = 0; i < kChunks; ++i) {
    // The last write carries the tail as well.
    const int bytes = i + 1 < kChunks ? (i + 1) * PictureUpload::kChunkSize : kPictureSize;
    const double due = double(bytes) * 10.0 / rate;
    leastLead = std::min(leastLead, due - Seconds(times->ok, times->chunkCounted[i]));
  }
  bench.figures.Report(name + ", window's least lead over the line's schedule", leastLead * 1000,
                       "ms");
  // A pseudo-terminal takes kilobytes ahead of what the module has read (no
  // driver queue to drain, unlike a UART), so the window's writes end that
  // much before the line's, and the pause before the end command passes
  // while the module still reads the picture.
  bench.figures.Report(name + ", window's last chunk written, before PICTURE UPLOAD OK",
                       Seconds(times->lastChunk, times->done), "s", 3);
  return bench.figures.ExitCode();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Unpaced() {
  Bench bench;
  bench.Start({QStringLiteral("--rate"), QStringLiteral("115200")});
  AppRig rig;
  if (!rig.StartOn(bench.sim.Device())) Figures::Fail("the window did not show");
  rig.ChoosePicture(bench.picturePath);

  // Turn about, so that both meet the machine in the same state.
  std::vector<double> window, plain, windowData, plainData, windowCpu, plainCpu;
  for (int round = 0; round < kUnpacedRounds; ++round) {
    if (!rig.OpenAndConfirmEchoOff(QStringLiteral("115200")))
      Figures::Fail("the port did not open");
    const auto ours = UploadThroughWindow(rig, kChunks, 20000);
    if (!ours) Figures::Fail("the upload through the window did not complete");
    bench.CheckReceived();
    rig.ClosePort();
    if (!bench.sim.WaitForEvent("close")) Figures::Fail("the module did not see the port close");

    QString error;
    const auto theirs = PlainUpload(bench.sim.Device(), 115200, bench.picture, kPauseMs, &error);
    if (!theirs) Figures::Fail("plain upload: " + error.toStdString());
    bench.CheckReceived();
    if (!bench.sim.WaitForEvent("close")) Figures::Fail("the module did not see the plain close");

    window.push_back(Seconds(ours->ok, ours->done) * 1000);
    plain.push_back(Seconds(theirs->ok, theirs->done) * 1000);
    windowData.push_back(Seconds(ours->ok, ours->lastChunk) * 1000);
    plainData.push_back(Seconds(theirs->ok, theirs->lastChunk) * 1000);
    windowCpu.push_back(ours->dataCpuNs / 1e6);
    plainCpu.push_back(theirs->dataCpuNs / 1e6);
  }

  Figures& f = bench.figures;
  const std::string name = "unpaced upload of 99999 B, median of " + std::to_string(kUnpacedRounds);
  f.Report(name + ", window, upload-start OK to PICTURE UPLOAD OK", Median(window), "ms");
  f.Report(name + ", plain writer, the same", Median(plain), "ms");
  // One turn of the event loop per chunk is what the window adds to a plain
  // writer; on a busy machine the waits for a core add more.
  f.Check(name + ", ratio window / plain writer", Median(window) / Median(plain), "", 2,
          Goal::AtMost, 1.10);
  // Both include the 150 ms pause; without it the chunks alone compare so.
  f.Report(name + ", window, OK to the last chunk written", Median(windowData), "ms");
  f.Report(name + ", plain writer, OK to the last chunk written", Median(plainData), "ms");
  // What the writing thread itself spent meanwhile: on a busy machine the
  // times above also hold the waits for a core.
  f.Report(name + ", window's event thread, CPU from the OK to the last chunk", Median(windowCpu),
           "ms");
  f.Report(name + ", plain writer, the same", Median(plainCpu), "ms");
  return f.ExitCode();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The module of this build sits next to the benchmarks in the build folder.
  qputenv("ZEL_BUILD_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 2 && args[0] == QLatin1String("paced") && args[1].toInt() > 0) {
    return Paced(args[1].toInt());
  }
  if (args.size() == 1 && args[0] == QLatin1String("unpaced")) return Unpaced();
  std::fprintf(stderr, "usage: zel-bench-upload paced RATE | unpaced\n");
  return 2;
}
