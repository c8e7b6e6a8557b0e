// SerialPort's own rules against a scripted device: one handler call per byte
// in arrival order, nesting inside waits, Close from the handler, input taken
// in ahead of a write, the drain of Send, and the loss of the device.

#include "link/module_dialogue.h"
#include "serial/serial_port.h"
#include "support/fake_panel.h"
#include "support/fake_port.h"
#include "support/fake_serial_device.h"

#include <QSignalSpy>
#include <QTest>

using zel::ModuleDialogue;
using zel::SerialPort;
using zel::test::FakePanel;
using zel::test::FakePort;
using zel::test::FakeSerialDevice;

class SerialDeliveryTest : public QObject {
  Q_OBJECT

  FakeSerialDevice* device_ = nullptr;  // owned by port_
  std::unique_ptr<SerialPort> port_;
  QByteArray delivered_;

  // Lets every posted delivery run.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

 private slots:
  void initTestCase() { qputenv("ZELMORAN_COM1", "/dev/zelmoran-fake"); }

  void init() {
    auto device = std::make_unique<FakeSerialDevice>();
    device_ = device.get();
    port_ = std::make_unique<SerialPort>(std::move(device));
    delivered_.clear();
    port_->SetByteHandler([this](uint8_t b) { delivered_.append(static_cast<char>(b)); });
    QVERIFY(port_->Open());
    QCOMPARE(device_->openedPath, QStringLiteral("/dev/zelmoran-fake"));
  }

  void cleanup() { port_.reset(); }

  void deliversEveryByteInArrivalOrder_data() {
    QTest::addColumn<QList<QByteArray>>("arrivals");
    QTest::newRow("one reply") << QList<QByteArray>{"\r\nOK\r\n"};
    QTest::newRow("NUL and high bytes") << QList<QByteArray>{QByteArray("\0A\0\xff\x80\0", 6)};
    QTest::newRow("split arrivals")
        << QList<QByteArray>{"ATE0\r", "\n\r\nO", QByteArray(1, '\0'), "K\r\n"};
    QTest::newRow("large burst") << QList<QByteArray>{QByteArray(200000, 'x') + "end"};
  }
  void deliversEveryByteInArrivalOrder() {
    QFETCH(QList<QByteArray>, arrivals);
    QByteArray expected;
    int calls = 0;
    port_->SetByteHandler([&](uint8_t b) {
      ++calls;
      delivered_.append(static_cast<char>(b));
    });
    for (const QByteArray& a : arrivals) {
      device_->Receive(a);
      expected += a;
    }
    QVERIFY(delivered_.isEmpty());  // never from inside readyRead
    Settle();
    QCOMPARE(delivered_, expected);
    QCOMPARE(calls, expected.size());
  }

  // A handler that turns an event loop of its own (nothing of the system's
  // does) still gets the bytes after its own inside it, once each, in order.
  void handlerWaitingGetsFollowingBytesInsideItsWait() {
    QList<QPair<char, int>> log;  // byte, wait depth at delivery
    int depth = 0;
    port_->SetByteHandler([&](uint8_t b) {
      log.append({static_cast<char>(b), depth});
      if (b == 'a') {
        device_->Receive("XY");  // arrives while the handler is busy
        ++depth;
        QTest::qWait(20);
        --depth;
      } else if (b == 'c') {
        ++depth;
        QCoreApplication::processEvents();
        --depth;
      }
    });
    device_->Receive("abcd");
    Settle();
    const QList<QPair<char, int>> expected{{'a', 0}, {'b', 1}, {'c', 1},
                                           {'d', 2}, {'X', 2}, {'Y', 2}};
    QCOMPARE(log, expected);
  }

  void closeInsideHandlerStopsDeliveryAndReopenStartsEmpty() {
    port_->SetByteHandler([&](uint8_t b) {
      delivered_.append(static_cast<char>(b));
      if (b == 'b') port_->Close();
    });
    device_->Receive("abcd");
    device_->Receive("ef");
    Settle();
    QCOMPARE(delivered_, QByteArray("ab"));
    QVERIFY(!port_->IsOpen());

    QVERIFY(port_->Open());
    device_->Receive("z");
    Settle();
    QCOMPARE(delivered_, QByteArray("abz"));
  }

  void sendOnClosedPortWritesNothing() {
    port_->Close();
    QVERIFY(!port_->Send("AT\r\n"));
    QVERIFY(device_->wire.isEmpty());
    QVERIFY(port_->Open());
    QVERIFY(port_->Send(QByteArray()));
    QVERIFY(device_->wire.isEmpty());
  }

  // A chunk is only done when it is on the wire: the next Send discards
  // untransmitted output, which would cut the previous chunk of a picture.
  void backToBackSendsReachTheWireWhole() {
    const QByteArray first(256, '\xd8');
    const QByteArray second("AT^MMSUPEND\r\n");
    QVERIFY(port_->Send(first));
    QVERIFY(port_->Send(second));
    QCOMPARE(device_->wire, first + second);
    QVERIFY(device_->txQueue.isEmpty());
  }

  // Taken in ahead of a write, what the device holds unread joins the bytes
  // still to deliver, behind them and before anything read later; the count
  // says how many of them are still to come.
  void unreadInputIsTakenInAheadOfAWrite() {
    device_->Receive("\r\nO");  // read, not yet delivered
    device_->ReceiveUnnoticed("K\r\n");
    QCOMPARE(port_->TakeInUnread(), 6);
    QCOMPARE(device_->unread, QByteArray());
    QVERIFY(port_->Send("AT+CSQ\r\n"));
    device_->Receive("\r\n+CSQ: 20,0\r\n");
    Settle();
    QCOMPARE(delivered_, QByteArray("\r\nOK\r\n\r\n+CSQ: 20,0\r\n"));
    QCOMPARE(port_->TakeInUnread(), 0);
    port_->Close();
    device_->ReceiveUnnoticed("late");
    QCOMPARE(port_->TakeInUnread(), 0);  // a closed port reads nothing
  }

  void lostDeviceClosesThePortOnce() {
    QSignalSpy lost(port_.get(), &SerialPort::deviceLost);
    device_->Break();
    device_->Break();  // a hang-up keeps reporting
    QVERIFY(lost.wait(1000));
    Settle();
    QCOMPARE(lost.count(), 1);
    QVERIFY(!port_->IsOpen());
    QVERIFY(!device_->open);
  }

  void lossDuringSendIsReportedAfterIt() {
    QSignalSpy lost(port_.get(), &SerialPort::deviceLost);
    device_->duringWrite = [this] { device_->Break(); };
    port_->Send("AT\r\n");
    QCOMPARE(lost.count(), 0);  // Send dispatches nothing
    QVERIFY(lost.wait(1000));
    QVERIFY(!port_->IsOpen());
  }

  void lossAfterManualCloseIsNotReported() {
    QSignalSpy lost(port_.get(), &SerialPort::deviceLost);
    device_->Break();
    port_->Close();
    QVERIFY(port_->Open());
    Settle();
    QCOMPARE(lost.count(), 0);
    QVERIFY(port_->IsOpen());
  }
};

QTEST_GUILESS_MAIN(SerialDeliveryTest)
#include "test_serial_delivery.moc"
