#include "serial/driver_calls.h"

#include <windows.h>
#include <algorithm>

namespace zel::driver {

qsizetype WriteNow(Handle handle, QByteArrayView data) {
  const auto port = static_cast<HANDLE>(handle);
  if (port == INVALID_HANDLE_VALUE || data.isEmpty()) return 0;
  const HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!done) return 0;
  // QSerialPort opened the port for overlapped I/O and tied it to its I/O
  // completion port. The low bit of the event keeps this write's completion
  // off that port, whose notifier knows only QSerialPort's own operations.
  OVERLAPPED overlapped{};
  overlapped.hEvent = reinterpret_cast<HANDLE>(reinterpret_cast<ULONG_PTR>(done) | 1);
  const auto size = static_cast<DWORD>(std::min<qsizetype>(data.size(), MAXDWORD));
  if (!::WriteFile(port, data.data(), size, nullptr, &overlapped)) {
    if (::GetLastError() != ERROR_IO_PENDING) {
      ::CloseHandle(done);
      return 0;
    }
    // The driver has not taken it all now (flow control holds the line, or
    // its buffer is full): take back what it has not, so the rest waits in
    // QSerialPort's queue like any other write.
    ::CancelIoEx(port, &overlapped);
  }
  ::WaitForSingleObject(done, INFINITE);
  DWORD written = 0;
  // A cancelled write fails here with ERROR_OPERATION_ABORTED and still
  // counts what went out before the cancel.
  ::GetOverlappedResult(port, &overlapped, &written, FALSE);
  ::CloseHandle(done);
  return written;
}

qint64 OutputQueued(Handle handle) {
  DWORD errors = 0;
  COMSTAT status{};
  if (!::ClearCommError(static_cast<HANDLE>(handle), &errors, &status)) return -1;
  return status.cbOutQue;
}

void SleepMicroseconds(long us) { ::Sleep(static_cast<DWORD>(std::max(1L, us / 1000))); }

}  // namespace zel::driver
