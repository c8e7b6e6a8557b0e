// The record's feeds at their source: the port gives each read as it came,
// before a byte of it reaches the handler, and its opens, closes and the
// loss of the device; the dialogue gives each command as it is written
// (one held back by a picture stream when it goes out) and only the count of
// picture data.

#include "link/conversation_recorder.h"
#include "link/module_dialogue.h"
#include "serial/serial_port.h"
#include "support/expected.h"
#include "support/fake_panel.h"
#include "support/fake_port.h"
#include "support/fake_serial_device.h"

#include <QTest>

using zel::ConversationRecorder;
using zel::ModuleDialogue;
using zel::SerialPort;
using zel::test::FakePanel;
using zel::test::FakePort;
using zel::test::FakeSerialDevice;
namespace ex = zel::expected;

namespace {

// A recorder whose clock stands still, writing into a list.
struct Lines {
  QList<QByteArray> list;
  ConversationRecorder recorder{[this](const QByteArray& line) { list << line; },
                                [] { return QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0, 1)); }};
};

void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

class LineRecordTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qputenv("ZELMORAN_COM1", "/dev/zelmoran-fake"); }

  void portGivesEachReadBeforeItsBytesAreDelivered() {
    Lines lines;
    auto device = std::make_unique<FakeSerialDevice>();
    FakeSerialDevice* fake = device.get();
    SerialPort port(std::move(device));
    port.SetRecorder(&lines.recorder);
    QByteArray delivered;
    QList<QByteArray> seenAtFirstByte;
    port.SetByteHandler([&](uint8_t b) {
      if (delivered.isEmpty()) seenAtFirstByte = lines.list;
      delivered += char(b);
    });
    QVERIFY(port.Open());
    fake->Receive("\r\n+CSQ: 23,99\r\n\r");
    fake->Receive(QByteArray("\nOK\r\n\0", 6));
    Settle();
    const QList<QByteArray> expected = {"10:00:00.001 ! open COM1 /dev/zelmoran-fake",
                                        "10:00:00.001 < \\x0D\\x0A+CSQ: 23,99\\x0D\\x0A\\x0D",
                                        "10:00:00.001 < \\x0AOK\\x0D\\x0A\\x00"};
    QCOMPARE(seenAtFirstByte, expected);
    QCOMPARE(delivered, QByteArray("\r\n+CSQ: 23,99\r\n\r\nOK\r\n\0", 22));

    // The device goes away: its loss, then the close; a close of a closed port says nothing.
    fake->Break();
    Settle();
    QVERIFY(!port.IsOpen());
    port.Close();
    QCOMPARE(lines.list.mid(3), (QList<QByteArray>{"10:00:00.001 ! lost", "10:00:00.001 ! close"}));

    // A reopen, and its close.
    QVERIFY(port.Open());
    port.Close();
    QCOMPARE(lines.list.mid(5), (QList<QByteArray>{"10:00:00.001 ! open COM1 /dev/zelmoran-fake",
                                                   "10:00:00.001 ! close"}));
  }

  // What the module said and nobody read before an open threw it away still
  // reaches the record, after a "discarded" event with its count. What it
  // said before a write is taken in, not thrown away: recorded once, as a
  // read, ahead of the command; a write with nothing unread takes nothing.
  void bytesUnreadAtAnOpenOrAWriteKeepATrace() {
    Lines lines;
    FakePanel panel;
    auto device = std::make_unique<FakeSerialDevice>();
    FakeSerialDevice* fake = device.get();
    SerialPort port(std::move(device));
    ModuleDialogue dialogue(panel, port);
    port.SetByteHandler([&dialogue](uint8_t byte) { dialogue.Channel().OnModuleByte(byte); });
    port.SetRecorder(&lines.recorder);
    dialogue.Channel().SetRecorder(&lines.recorder);
    fake->ReceiveUnnoticed("junk");
    QVERIFY(port.Open());
    dialogue.Channel().Send({.bytes = "AT&W\r\n"});
    fake->ReceiveUnnoticed("\r\nOK\r\n");
    dialogue.Channel().Send({.bytes = "AT+CSQ\r\n"});
    QCOMPARE(fake->unread, QByteArray());
    fake->Receive("\r\n+CSQ: 20,0\r\n\r\nOK\r\n");
    Settle();
    QCOMPARE(lines.list,
             (QList<QByteArray>{"10:00:00.001 ! open COM1 /dev/zelmoran-fake",
                                "10:00:00.001 ! discarded 4", "10:00:00.001 < junk",
                                "10:00:00.001 > AT&W\\x0D\\x0A",
                                "10:00:00.001 < \\x0D\\x0AOK\\x0D\\x0A",
                                "10:00:00.001 > AT+CSQ\\x0D\\x0A",
                                "10:00:00.001 < "
                                "\\x0D\\x0A+CSQ: 20,0\\x0D\\x0A\\x0D\\x0AOK\\x0D\\x0A"}));
    QCOMPARE(dialogue.Channel().PendingCount(), 0);
  }

  void dialogueGivesCommandsAsWrittenAndTheCountOfPictureData() {
    Lines lines;
    FakePanel panel;
    FakePort port;
    ModuleDialogue dialogue(panel, port);
    zel::AtChannel& channel = dialogue.Channel();
    channel.SetRecorder(&lines.recorder);
    channel.Send({.bytes = ex::kEchoOff.toByteArray()});
    channel.HoldForRawData();
    channel.WriteRawData(QByteArray(256, '\xFF'), [](bool) {});
    channel.Send({.bytes = ex::kSignalQuery.toByteArray()});  // held behind the stream
    channel.WriteRawData(QByteArray(40, 'x'), [](bool) {});
    channel.ReleaseAfterRawData(zel::AtCommand{.bytes = ex::kUploadEnd.toByteArray()});
    port.open = false;
    channel.Send({.bytes = ex::kSimQuery.toByteArray()});  // nothing reaches a closed port
    channel.WriteRawData(QByteArray(8, 'x'), [](bool) {});
    QCOMPARE(lines.list,
             (QList<QByteArray>{"10:00:00.001 > ATE0\\x0D\\x0A", "10:00:00.001 * 256",
                                "10:00:00.001 * 40", "10:00:00.001 > AT^MMSUPEND\\x0D\\x0A",
                                "10:00:00.001 > AT+CSQ\\x0D\\x0A"}));
    QCOMPARE(port.Written(), ex::kEchoOff.toByteArray() + QByteArray(256, '\xFF') +
                                 QByteArray(40, 'x') + ex::kUploadEnd.toByteArray() +
                                 ex::kSignalQuery.toByteArray());
  }
};

QTEST_GUILESS_MAIN(LineRecordTest)
#include "test_line_record.moc"
