/*
 * Times one picture upload done with plain blocking I/O, as a baseline for the window's own
 * upload. PlainUpload opens the device through Line, makes it raw at the chosen rate, sends the
 * echo-off command and waits for OK, then sends the upload start and waits for OK. It then writes
 * the picture in 256-byte chunks, each drained before the next, sleeps the pause, and sends the
 * end command until "PICTURE UPLOAD OK" ends what was read. Monotonic timestamps are taken at the
 * OK, after the last chunk and at the final reply, along with this thread's CPU time for the data
 * phase; chunkCounted stays empty here.
 */
#include "bench/plain_uploader.h"

#include "link/wire.h"
#include "support/cpu_time.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>

namespace zel::bench {

using namespace zel::test;

namespace {

constexpr int kChunkSize = 256;
// Each ReadUntil gets this many milliseconds in total, not per read.
constexpr int kReplyTimeoutMs = 5000;

class Line {
 public:
  // A failed open leaves fd_ negative, which MakeRaw then reports as false.
  explicit Line(const QString& device)
      : fd_(::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~Line() {
    if (fd_ >= 0) ::close(fd_);
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  bool MakeRaw(int rate) {
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return false;
    cfmakeraw(&t);
    // Only 9600 selects B9600; any other rate runs at 115200. The final tcflush discards both
    // queues, so bytes left from earlier cannot end a later ReadUntil.
    const speed_t speed = rate == 9600 ? B9600 : B115200;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return tcsetattr(fd_, TCSANOW, &t) == 0 && tcflush(fd_, TCIOFLUSH) == 0;
  }

  // Blocking write of all bytes, then until the driver has sent them.
  bool Write(const char* data, qsizetype size) {
    // A short write advances and retries, EINTR retries without moving, and zero or any other
    // error fails. tcdrain then waits until the bytes are sent, so a timestamp taken after Write
    // follows them leaving.
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, static_cast<size_t>(size));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= n;
    }
    return tcdrain(fd_) == 0;
  }
  bool Write(QByteArrayView bytes) { return Write(bytes.data(), bytes.size()); }

  // Reads until what came so far ends with `reply`.
  bool ReadUntil(QByteArrayView reply) {
    QByteArray got;
    const int64_t deadline = MonotonicNs() + int64_t{kReplyTimeoutMs} * 1'000'000;
    while (!got.endsWith(reply)) {
      // Whole milliseconds: under 1 ms left counts as timed out. A poll timeout leaves revents
      // empty, so the loop comes back and ends here.
      const int64_t left = (deadline - MonotonicNs()) / 1'000'000;
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
      if (!(p.revents & POLLIN)) continue;
      char buffer[256];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return false;
      got.append(buffer, n);
    }
    return true;
  }

 private:
  int fd_;
};

void SleepMs(int ms) {
  // clock_nanosleep returns the error rather than setting errno and writes the time still left
  // into t, so an interrupted sleep resumes only for the rest.
  timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) == EINTR) {
  }
}

}  // namespace

std::optional<UploadTimes> PlainUpload(const QString& device, int rate, const QByteArray& picture,
                                       int pauseMs, QString* error) {
  // `error` must not be null; it is written on every failure.
  auto fail = [error](const char* why) -> std::optional<UploadTimes> {
    *error = QString::fromLatin1(why);
    return std::nullopt;
  };
  Line line(device);
  if (!line.MakeRaw(rate)) return fail("cannot open the device raw");
  if (!line.Write(wire::kEchoOff) || !line.ReadUntil(wire::kOk)) return fail("no answer to ATE0");

  UploadTimes times;
  const QByteArray start = wire::kUploadStartWord.toByteArray() + wire::kLineEnd.toByteArray();
  if (!line.Write(start) || !line.ReadUntil(wire::kOk)) return fail("no OK to the upload start");
  times.ok = MonotonicNs();
  const double cpuAtOk = ThreadCpuNs();

  // Whole chunks; the last one carries the tail as well.
  const qsizetype chunks = picture.size() / kChunkSize;
  for (qsizetype i = 0; i < chunks; ++i) {
    // For a 99999-byte picture: 390 chunks, the first 389 of 256 bytes and the last of 99999 - 389
    // * 256 = 415 bytes.
    const qsizetype size = i + 1 < chunks ? kChunkSize : picture.size() - i * kChunkSize;
    if (!line.Write(picture.constData() + i * kChunkSize, size)) return fail("write failed");
  }
  // A picture under 256 bytes gives no chunks and goes out in a single write.
  if (chunks == 0 && !line.Write(picture)) return fail("write failed");
  times.lastChunk = MonotonicNs();
  // Only this thread's CPU, so time blocked in tcdrain does not count.
  times.dataCpuNs = ThreadCpuNs() - cpuAtOk;

  SleepMs(pauseMs);
  const QByteArray end = wire::kUploadEndWord.toByteArray() + wire::kLineEnd.toByteArray();
  if (!line.Write(end) || !line.ReadUntil(wire::kPictureUploadOk)) {
    return fail("no PICTURE UPLOAD OK");
  }
  times.done = MonotonicNs();
  return times;
}

}  // namespace zel::bench
