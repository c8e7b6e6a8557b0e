// The real component (QSerialPort) over a pseudo-terminal: what a pty can
// show of the Linux traps (leftover input at open, hang-up, locks, reasons).

#include "serial/serial_port.h"
#include "support/cpu_time.h"
#include "support/expected.h"
#include "support/pty_peer.h"

#include <QSignalSpy>
#include <QTest>

using zel::SerialPort;
using zel::test::PtyPeer;

namespace {

double CpuSeconds() { return zel::test::ProcessCpuNs() / 1e9; }

}  // namespace

class SerialPtyTest : public QObject {
  Q_OBJECT

  std::unique_ptr<PtyPeer> peer_;
  std::unique_ptr<SerialPort> port_;
  QByteArray delivered_;

 private slots:
  void init() {
    peer_ = std::make_unique<PtyPeer>();
    QVERIFY(peer_->Valid());
    qputenv("ZELMORAN_COM1", peer_->SlavePathBytes());
    port_ = std::make_unique<SerialPort>();
    port_->Settings().SetPortNumber(1);
    port_->Settings().SetBaudRate(9600);
    delivered_.clear();
    port_->SetByteHandler([this](uint8_t b) { delivered_.append(static_cast<char>(b)); });
  }
  void cleanup() {
    port_.reset();
    peer_.reset();
  }

  void bytesFromBeforeTheOpenAreNotDelivered() {
    peer_->Write("\r\n+EIND: 128  ready!\r\n");
    QVERIFY(port_->Open());
    peer_->Write("fresh");
    QTRY_COMPARE_WITH_TIMEOUT(delivered_.size(), 5, 2000);
    QTest::qWait(50);
    QCOMPARE(delivered_, QByteArray("fresh"));
  }

  void peerReceivesExactlyWhatSendWrote() {
    QVERIFY(port_->Open());
    QVERIFY(port_->Send("ATE0\r\n"));
    QCOMPARE(peer_->Read(300), QByteArray("ATE0\r\n"));

    // A picture goes out in 256-byte writes back to back; none may be cut.
    QByteArray picture;
    for (int round = 0; round < 48; ++round) {
      for (int v = 0; v < 256; ++v) picture.append(static_cast<char>(v ^ round));
    }
    picture.append("tail");
    for (qsizetype at = 0; at < picture.size(); at += 256)
      QVERIFY(port_->Send(picture.mid(at, 256)));
    QCOMPARE(peer_->Read(2000, picture.size()), picture);
  }

  // Raw writes go to the line at once as far as it takes them; what it cannot
  // take yet follows, in order, and a write is done only once all of it is
  // out. The first write is more than a pseudo-terminal holds unread.
  void rawWritesBeyondWhatTheLineHoldsArriveWholeAndInOrder() {
    QVERIFY(port_->Open());
    QByteArray first;
    for (int i = 0; i < 256 * 1024; ++i) first.append(static_cast<char>((i * 7) ^ (i >> 8)));
    const QByteArray second("the rest");
    QList<bool> done;
    port_->WriteRaw(first, [&](bool written) {
      done << written;
      port_->WriteRaw(second, [&](bool alsoWritten) { done << alsoWritten; });
    });
    QTest::qWait(50);
    QVERIFY(done.isEmpty());  // the line still holds most of it back
    QCOMPARE(peer_->ReadFor(10000, first.size() + second.size()), first + second);
    QTRY_COMPARE(done, (QList<bool>{true, true}));
    QVERIFY(port_->Send("AT\r\n"));
    QCOMPARE(peer_->Read(1000, 4), QByteArray("AT\r\n"));
  }

  void receivedBytesArriveInOrderWithNul() {
    QVERIFY(port_->Open());
    const QByteArray reply("\r\nOK\r\n\0\xff\r\n", 10);
    peer_->Write(reply);
    QTRY_COMPARE_WITH_TIMEOUT(delivered_, reply, 2000);
  }

  void hangUpClosesThePortAndNothingSpins() {
    QVERIFY(port_->Open());
    QSignalSpy lost(port_.get(), &SerialPort::deviceLost);
    peer_->HangUp();
    QVERIFY(lost.wait(1000));
    QVERIFY(!port_->IsOpen());

    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = CpuSeconds();
    QTest::qWait(1500);
    const double share = (CpuSeconds() - cpuBefore) / (wall.elapsed() / 1000.0);
    qInfo("CPU share after hang-up: %.1f%%", share * 100);
    QVERIFY2(share < 0.10, qPrintable(QString::number(share * 100) + "% CPU"));
    QCOMPARE(lost.count(), 1);
  }

  void missingDeviceIsNamed() {
    qputenv("ZELMORAN_COM1", "/dev/zelmoran-no-such-tty");
    QVERIFY(!port_->Open());
    QVERIFY(!port_->IsOpen());
    QCOMPARE(port_->LastOpenError(),
             zel::expected::open_failure::kNoSuchDeviceFromEnvironment.arg(1).arg(
                 QStringLiteral("/dev/zelmoran-no-such-tty")));
  }

  void secondHolderIsToldTheDeviceIsHeld() {
    QVERIFY(port_->Open());
    SerialPort second;
    second.Settings().SetPortNumber(1);
    QVERIFY(!second.Open());
    // This process holds it; its lock file names it.
    QCOMPARE(second.LastOpenError(),
             zel::expected::open_failure::kHeldBy.arg(1).arg(
                 peer_->SlavePath(), QString::number(QCoreApplication::applicationPid()),
                 QCoreApplication::arguments().join(QLatin1Char(' '))));
    port_->Close();
    QVERIFY(second.Open());
    QVERIFY(second.LastOpenError().isEmpty());
  }

  void refusedRateFailsTheOpen() {
    port_->Settings().SetBaudRate(0);
    QVERIFY(!port_->Open());
    QCOMPARE(port_->LastOpenError(),
             zel::expected::open_failure::kSettingsRefused.arg(1).arg(peer_->SlavePath(),
                                                                      QStringLiteral("0")));
    QVERIFY(!port_->IsOpen());
  }
};

QTEST_GUILESS_MAIN(SerialPtyTest)
#include "test_serial_pty.moc"
