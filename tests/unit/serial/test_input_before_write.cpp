// What the module said before a command went out, still unread in the
// device at the write: it is delivered and bound like any other bytes, to
// the commands written before it, and the new command takes only what the
// module says after its write.

#include "link/module_dialogue.h"
#include "serial/serial_port.h"
#include "support/fake_panel.h"
#include "support/fake_serial_device.h"
#include "support/monitor_text.h"

#include <QCoreApplication>
#include <QTest>

using zel::AtAnswer;
using zel::AtCommand;
using zel::test::FakePanel;
using zel::test::FakeSerialDevice;
using zel::test::Replied;
using zel::test::Sent;

namespace {

// A port on a scripted device, wired to a dialogue as the station wires them.
struct Rig {
  FakePanel panel;
  FakeSerialDevice* device = nullptr;  // owned by port
  zel::SerialPort port{[this] {
    auto owned = std::make_unique<FakeSerialDevice>();
    device = owned.get();
    return owned;
  }()};
  zel::ModuleDialogue dialogue{panel, port};

  Rig() {
    port.SetByteHandler([this](uint8_t byte) { dialogue.Channel().OnModuleByte(byte); });
  }
};

// Every answer a command hears, as "final line: bytes".
AtCommand Listening(const QByteArray& bytes, const QByteArray& prefix, QByteArrayList& heard) {
  AtCommand command{.bytes = bytes};
  if (!prefix.isEmpty()) {
    command.prefixes = {prefix};
    command.needsInformation = true;
  }
  command.onAnswer = [&heard](const AtAnswer& answer) {
    heard << answer.finalLine + ": " + answer.bytes;
  };
  return command;
}

}  // namespace

class InputBeforeWriteTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qputenv("ZELMORAN_COM1", "/dev/zelmoran-fake"); }

  void eachCommandTakesItsOwnAnswer_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("firstPrefix");  // empty: an OK alone answers it
    QTest::addColumn<QByteArray>("unread");       // in the device when the second goes out
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("secondPrefix");
    QTest::addColumn<QByteArray>("after");  // what the module says after the second write
    QTest::addColumn<QByteArrayList>("firstHeard");
    QTest::addColumn<QByteArrayList>("secondHeard");

    QTest::newRow("an OK to a command that waits only for OK")
        << QByteArray("AT&W\r\n") << QByteArray() << QByteArray("\r\nOK\r\n")
        << QByteArray("AT+IPR=115200\r\n") << QByteArray() << QByteArray("\r\nERROR\r\n")
        << QByteArrayList{"OK: \r\nOK\r\n"} << QByteArrayList{"ERROR: \r\nERROR\r\n"};
    QTest::newRow("a query's whole answer")
        << QByteArray("AT+CSQ\r\n") << QByteArray("+CSQ:")
        << QByteArray("\r\n+CSQ: 20,0\r\n\r\nOK\r\n") << QByteArray("AT&W\r\n") << QByteArray()
        << QByteArray("\r\nERROR\r\n") << QByteArrayList{"OK: \r\n+CSQ: 20,0\r\n\r\nOK\r\n"}
        << QByteArrayList{"ERROR: \r\nERROR\r\n"};
    // Asked twice: each asking hears its own answer, none is left over.
    QTest::newRow("the same query again")
        << QByteArray("AT+CSQ\r\n") << QByteArray("+CSQ:")
        << QByteArray("\r\n+CSQ: 20,0\r\n\r\nOK\r\n") << QByteArray("AT+CSQ\r\n")
        << QByteArray("+CSQ:") << QByteArray("\r\n+CSQ: 21,0\r\n\r\nOK\r\n")
        << QByteArrayList{"OK: \r\n+CSQ: 20,0\r\n\r\nOK\r\n"}
        << QByteArrayList{"OK: \r\n+CSQ: 21,0\r\n\r\nOK\r\n"};
    // A line said before the second went out is not its answer, though it
    // looks like one.
    QTest::newRow("an earlier line only the second would claim")
        << QByteArray("AT&W\r\n") << QByteArray() << QByteArray("\r\n+CSQ: 9,9\r\n\r\nOK\r\n")
        << QByteArray("AT+CSQ\r\n") << QByteArray("+CSQ:")
        << QByteArray("\r\n+CSQ: 20,0\r\n\r\nOK\r\n") << QByteArrayList{"OK: \r\nOK\r\n"}
        << QByteArrayList{"OK: \r\n+CSQ: 20,0\r\n\r\nOK\r\n"};
    // The answer under way when the second went out ends first.
    QTest::newRow("half an answer")
        << QByteArray("AT+CSQ\r\n") << QByteArray("+CSQ:") << QByteArray("\r\n+CSQ: 20,0\r\n")
        << QByteArray("AT&W\r\n") << QByteArray() << QByteArray("\r\nOK\r\n\r\nERROR\r\n")
        << QByteArrayList{"OK: \r\n+CSQ: 20,0\r\n\r\nOK\r\n"}
        << QByteArrayList{"ERROR: \r\nERROR\r\n"};
  }
  void eachCommandTakesItsOwnAnswer() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, firstPrefix);
    QFETCH(QByteArray, unread);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, secondPrefix);
    QFETCH(QByteArray, after);
    QFETCH(QByteArrayList, firstHeard);
    QFETCH(QByteArrayList, secondHeard);

    Rig rig;
    QVERIFY(rig.port.Open());
    QByteArrayList heardFirst, heardSecond;
    rig.dialogue.Channel().Send(Listening(first, firstPrefix, heardFirst));
    rig.device->ReceiveUnnoticed(unread);  // nobody has looked yet
    rig.dialogue.Channel().Send(Listening(second, secondPrefix, heardSecond));
    QCOMPARE(rig.device->unread, QByteArray());
    rig.device->Receive(after);

    QTRY_COMPARE(heardSecond, secondHeard);
    QCOMPARE(heardFirst, firstHeard);
    QCOMPARE(rig.dialogue.Channel().PendingCount(), 0);
    QCOMPARE(rig.device->wire, first + second);
  }

  // A line the module was saying when the second command went out. Taken
  // whole by the first command when it answers that one (a line begun
  // before the write cannot answer the second); cut at the write otherwise,
  // its part before the write shown as unrecognised bytes.
  void lineAcrossTheWrite_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("firstPrefix");
    QTest::addColumn<QByteArray>("said");    // delivered before the write
    QTest::addColumn<QByteArray>("unread");  // in the device at the write
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArrayList>("firstHeard");
    QTest::addColumn<QByteArrayList>("secondHeard");
    QTest::addColumn<QByteArrayList>("unrecognised");

    QTest::newRow("an OK split by the write")
        << QByteArray("AT&W\r\n") << QByteArray() << QByteArray("\r\nOK") << QByteArray()
        << QByteArray("AT+IPR=115200\r\n") << QByteArray("\r\n\r\nERROR\r\n")
        << QByteArrayList{"OK: \r\nOK\r\n"} << QByteArrayList{"ERROR: \r\nERROR\r\n"}
        << QByteArrayList{};
    QTest::newRow("an OK split in the bytes unread at the write")
        << QByteArray("AT&W\r\n") << QByteArray() << QByteArray() << QByteArray("\r\nO")
        << QByteArray("AT+IPR=115200\r\n") << QByteArray("K\r\n\r\nERROR\r\n")
        << QByteArrayList{"OK: \r\nOK\r\n"} << QByteArrayList{"ERROR: \r\nERROR\r\n"}
        << QByteArrayList{};
    QTest::newRow("an information line split by the write")
        << QByteArray("AT+CSQ\r\n") << QByteArray("+CSQ:") << QByteArray("\r\n+CSQ: 2")
        << QByteArray() << QByteArray("AT&W\r\n") << QByteArray("0,0\r\n\r\nOK\r\n\r\nERROR\r\n")
        << QByteArrayList{"OK: \r\n+CSQ: 20,0\r\n\r\nOK\r\n"}
        << QByteArrayList{"ERROR: \r\nERROR\r\n"} << QByteArrayList{};
    // As before: a notice is no answer, and its halves are what they look like.
    QTest::newRow("a line the first does not claim")
        << QByteArray("AT+CSQ\r\n") << QByteArray("+CSQ:") << QByteArray("\r\n+CREG: 1")
        << QByteArray() << QByteArray("AT&W\r\n") << QByteArray(",2\r\n\r\nOK\r\n")
        << QByteArrayList{} << QByteArrayList{"OK: \r\nOK\r\n"} << QByteArrayList{"\r\n+CREG: 1"};
    // As before: noise does not hide the second command's echo.
    QTest::newRow("noise before the second's echo")
        << QByteArray("AT&W\r\n") << QByteArray() << QByteArray("xyz") << QByteArray()
        << QByteArray("AT+IPR=115200\r\n") << QByteArray("AT+IPR=115200\r\n\r\nOK\r\n\r\nERROR\r\n")
        << QByteArrayList{"OK: \r\nOK\r\n"} << QByteArrayList{"ERROR: \r\nERROR\r\n"}
        << QByteArrayList{"xyz"};
  }
  void lineAcrossTheWrite() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, firstPrefix);
    QFETCH(QByteArray, said);
    QFETCH(QByteArray, unread);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, after);
    QFETCH(QByteArrayList, firstHeard);
    QFETCH(QByteArrayList, secondHeard);
    QFETCH(QByteArrayList, unrecognised);

    Rig rig;
    rig.panel.showsUnrecognised = true;
    QVERIFY(rig.port.Open());
    QByteArrayList heardFirst, heardSecond;
    rig.dialogue.Channel().Send(Listening(first, firstPrefix, heardFirst));
    rig.device->Receive(said);
    QCoreApplication::processEvents();  // delivered
    rig.device->ReceiveUnnoticed(unread);
    rig.dialogue.Channel().Send(Listening(second, {}, heardSecond));
    rig.device->Receive(after);

    QTRY_COMPARE(heardSecond, secondHeard);
    QCOMPARE(heardFirst, firstHeard);
    QCOMPARE(QByteArrayList(rig.panel.unrecognised), unrecognised);
    QCOMPARE(rig.dialogue.Channel().PendingCount(), firstHeard.size() == 1 ? 0 : 1);
    QCOMPARE(rig.device->wire, first + second);
  }

  // The module restarted just as the echo-off after the open went out. The
  // module that is up again answers that echo-off, echo first, when it heard
  // it: its banner was in the port unread at the write, or crossed the
  // write on the line. Then that answer confirms echo-off and serves the
  // restart too: no second echo-off follows, which would land in whatever
  // the next command begins (a picture after the upload start). When the
  // restart lost it, the restart's own echo-off goes out and is confirmed.
  void restartAtTheEchoOff_data() {
    namespace ex = zel::expected;
    QTest::addColumn<QByteArray>("unread");        // in the port when the echo-off goes out
    QTest::addColumn<QByteArray>("after");         // said after the write
    QTest::addColumn<QByteArray>("afterRestart");  // said to the restart's echo-off, if one
    QTest::addColumn<QByteArray>("monitor");
    QTest::addColumn<QByteArray>("wire");
    const QByteArray banner = "\r\n+EIND: 128  ready!\r\n";
    const QByteArray heard = Sent("ATE0\r\n") + Replied("\r\n+EIND: 128  ready!") +
                             ex::GprsLabelBreak() + "ATE0\r\n\r\nOK\r\n";
    QTest::newRow("banner unread at the write") << banner << QByteArray("ATE0\r\n\r\nOK\r\n")
                                                << QByteArray() << heard << QByteArray("ATE0\r\n");
    QTest::newRow("banner crossing the write") << QByteArray() << banner + "ATE0\r\n\r\nOK\r\n"
                                               << QByteArray() << heard << QByteArray("ATE0\r\n");
    QTest::newRow("echo-off lost in the restart")
        << QByteArray() << banner << QByteArray("ATE0\r\n\r\nOK\r\n")
        << Sent("ATE0\r\n") + Replied("\r\n+EIND: 128  ready!") + Sent("ATE0\r\n") +
               ex::GprsLabelBreak() + "ATE0\r\n\r\nOK\r\n"
        << QByteArray("ATE0\r\nATE0\r\n");
  }
  void restartAtTheEchoOff() {
    QFETCH(QByteArray, unread);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, afterRestart);
    QFETCH(QByteArray, monitor);
    QFETCH(QByteArray, wire);
    Rig rig;
    QVERIFY(rig.port.Open());
    rig.device->ReceiveUnnoticed(unread);
    rig.dialogue.SwitchEchoOff();
    QCOMPARE(rig.device->wire, QByteArray("ATE0\r\n"));
    rig.device->Receive(after);
    if (!afterRestart.isEmpty()) {
      QTRY_COMPARE(rig.device->wire, QByteArray("ATE0\r\nATE0\r\n"));
      rig.device->Receive(afterRestart);
    }
    QTRY_COMPARE(rig.panel.Monitor(), monitor);
    QCOMPARE(rig.panel.status, zel::expected::StatusEchoOff());
    QCOMPARE(rig.dialogue.Channel().PendingCount(), 0);
    // Well past the restart's moment for its echo-off.
    QTest::qWait(5 * zel::expected::kEchoOffAfterBannerMs);
    QCOMPARE(rig.device->wire, wire);
  }

  // A notice the module said before the write is shown like any other.
  void noticeBeforeTheWriteIsShown() {
    Rig rig;
    QVERIFY(rig.port.Open());
    rig.device->ReceiveUnnoticed("\r\n+CPIN: READY\r\n");
    QByteArrayList heard;
    rig.dialogue.Channel().Send(Listening("AT&W\r\n", {}, heard));
    rig.device->Receive("\r\nOK\r\n");
    QTRY_COMPARE(heard, QByteArrayList{"OK: \r\nOK\r\n"});
    QCOMPARE(rig.panel.appends,
             (QList<QByteArray>{Sent("AT&W\r\n"), Replied("\r\n+CPIN: READY\r\n")}));
  }
};

QTEST_GUILESS_MAIN(InputBeforeWriteTest)
#include "test_input_before_write.moc"
