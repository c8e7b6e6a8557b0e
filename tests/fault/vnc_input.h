#pragma once
// Keyboard and mouse for a real Zelmoran process: the program runs on Qt's
// VNC platform (QT_QPA_PLATFORM=vnc:size=WxH:port=P) and this minimal RFB
// 3.3 client sends it key and pointer events, exactly as an operator's
// viewer would. Nothing in the program knows it is being driven.

#include <QByteArray>
#include <QElapsedTimer>
#include <QPoint>
#include <QThread>
#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zel::test {

// A TCP port on the loopback interface that nobody listens on right now.
inline int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return port;
}

class VncInput {
 public:
  static constexpr quint32 kEscape = 0xff1b;  // the X keysym

  ~VncInput() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Connects (retrying while the program starts) and completes the handshake.
  bool Connect(int port, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
      fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(port));
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return Handshake();
      }
      ::close(fd_);
      fd_ = -1;
      QThread::msleep(50);
    }
    return false;
  }

  void Key(quint32 keysym) {
    for (bool down : {true, false}) {
      QByteArray message(8, '\0');
      message[0] = 4;  // KeyEvent
      message[1] = down ? 1 : 0;
      Put32(message, 4, keysym);
      Send(message);
    }
  }

  void Click(QPoint at) {
    for (int buttons : {0, 1, 0}) {
      QByteArray message(6, '\0');
      message[0] = 5;  // PointerEvent
      message[1] = static_cast<char>(buttons);
      Put16(message, 2, at.x());
      Put16(message, 4, at.y());
      Send(message);
    }
  }

 private:
  bool Handshake() {
    // Version, then the security type the server chose (1: none), then
    // ClientInit (shared) and the ServerInit with its name.
    if (Receive(12).left(4) != "RFB ") return false;
    if (!Send("RFB 003.003\n")) return false;
    if (Receive(4) != QByteArray("\0\0\0\1", 4)) return false;
    if (!Send(QByteArray(1, '\1'))) return false;
    const QByteArray init = Receive(24);
    if (init.size() != 24) return false;
    const quint32 nameLength = (quint32(uchar(init[20])) << 24) | (quint32(uchar(init[21])) << 16) |
                               (quint32(uchar(init[22])) << 8) | quint32(uchar(init[23]));
    return Receive(static_cast<int>(nameLength)).size() == static_cast<int>(nameLength);
  }

  QByteArray Receive(int count) {
    QByteArray got;
    char buffer[256];
    while (got.size() < count) {
      const ssize_t n = ::recv(fd_, buffer, std::min<size_t>(sizeof buffer, count - got.size()), 0);
      if (n <= 0) break;
      got.append(buffer, n);
    }
    return got;
  }

  bool Send(const QByteArray& bytes) {
    return fd_ >= 0 && ::send(fd_, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
  }

  static void Put16(QByteArray& m, int at, int value) {
    m[at] = static_cast<char>((value >> 8) & 0xff);
    m[at + 1] = static_cast<char>(value & 0xff);
  }
  static void Put32(QByteArray& m, int at, quint32 value) {
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
  }

  int fd_ = -1;
};

}  // namespace zel::test
