// The dispatcher behind the real serial component, fed what a bad line
// delivers: ten megabytes of random bytes, read in random pieces, and every
// reply the module really sends, cut into two reads at every byte boundary.
// Neither may crash it, the garbage must not be mistaken for a reply, and a
// reply must be judged the same however the reads cut it.

#include "serial/serial_port.h"
#include "station/station.h"
#include "support/expected.h"
#include "support/fake_chooser.h"
#include "support/fake_panel.h"
#include "support/fake_serial_device.h"
#include "support/link_flags.h"
#include "support/monitor_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>
#include <random>

using namespace zel;
using namespace zel::test;

namespace {

// The station over a fake window and the real SerialPort, whose device is
// scripted: what arrives is read and delivered exactly as on a real line.
struct LineRig {
  FakePanel panel;
  FakeChooser chooser;
  FakeSerialDevice* device;  // owned by the port
  Station station;
  SerialPort& port;
  ModuleDialogue& dialogue;
  int streams = 0;  // picture streams started (the stream itself is not under test)

  LineRig()
      : device(new FakeSerialDevice),
        station(panel, chooser, std::unique_ptr<SerialDevice>(device)),
        port(station.Port()),
        dialogue(station.Dialogue()) {
    dialogue.SetPictureStreamer([this] { ++streams; });
    qputenv("ZELMORAN_COM1", "/dev/zelmoran-fault-line");
    port.Open();
    dialogue.SetActionButtonsDisabled(false);
  }

  void SetFlags(int bits) { SetLinkFlags(dialogue, bits); }
  int Flags() const { return LinkFlags(dialogue.State()); }

  // One read from the device, and everything it delivers.
  void Read(const QByteArray& bytes) {
    device->Receive(bytes);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // Everything the window and the module can tell about the outcome. What is
  // left unmatched in the buffer is not part of it: bytes that trail a reply
  // may land before or after a wait's send empties the buffer, depending on
  // when they are read.
  QByteArray Verdict() const {
    QByteArray v = "monitor:" + panel.Monitor() + "\nstatuses:";
    for (const QByteArray& s : panel.statuses) v += s + '|';
    v += "\nflags:" + QByteArray::number(Flags()) + "\nwire:" + device->wire;
    v += "\nbuttons disabled:" + QByteArray::number(panel.AllActionButtonsDisabled(true));
    v += "\nbuttons enabled:" + QByteArray::number(panel.AllActionButtonsDisabled(false));
    v += "\nport open:" + QByteArray::number(port.IsOpen());
    v += "\nstreams:" + QByteArray::number(streams);
    return v;
  }
};

const QByteArray kSimAnswer = "\r\n+ESIMS: 1\r\n\r\nOK\r\n";

}  // namespace

class DispatcherGarbageTest : public QObject {
  Q_OBJECT
 private slots:
  void tenMegabytesOfRandomBytes();
  void repliesCutAtEveryByteAreJudgedAsWhole_data();
  void repliesCutAtEveryByteAreJudgedAsWhole();
};

void DispatcherGarbageTest::tenMegabytesOfRandomBytes() {
  constexpr qsizetype kTotal = 10 * 1024 * 1024;
  constexpr qsizetype kCheckpoint = 1024 * 1024;
  constexpr unsigned kSeed = 20240611;
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> readSize(1, 4096);

  LineRig rig;
  // Every awaiting flag set: the answer rows search the whole buffer.
  rig.SetFlags(kSim | kOperator | kSignal | kBaud115200 | kBaud9600);
  QElapsedTimer clock;
  clock.start();
  qsizetype fed = 0;
  int checkpoints = 0;
  while (fed < kTotal) {
    qsizetype expectedInBuffer = rig.dialogue.State().receiveBuffer.Size();
    qsizetype sinceCheck = 0;
    while (sinceCheck < kCheckpoint) {
      QByteArray piece(readSize(random), Qt::Uninitialized);
      for (char& c : piece) {
        c = static_cast<char>(byte(random));
        if (c != 0) ++expectedInBuffer;  // a NUL leaves the buffer as it was
      }
      rig.Read(piece);
      sinceCheck += piece.size();
    }
    fed += sinceCheck;
    // Nothing in the garbage passed for a reply: all of it is still waiting.
    QVERIFY2(rig.panel.appends.isEmpty(), "random bytes were taken for a reply");
    QCOMPARE(rig.dialogue.State().receiveBuffer.Size(), expectedInBuffer);

    // And the line still works: a query empties the buffer, its answer is judged.
    rig.dialogue.Test().Start();
    rig.panel.appends.clear();
    rig.Read(kSimAnswer);
    QCOMPARE(rig.panel.appends.size(), 3);
    QCOMPARE(rig.panel.appends.at(0), Replied(kSimAnswer));
    QCOMPARE(rig.panel.appends.at(1), expected::VerdictSimPresent());
    rig.panel.appends.clear();
    QVERIFY(rig.dialogue.State().receiveBuffer.IsEmpty());
    rig.SetFlags(kSim | kOperator | kSignal | kBaud115200 | kBaud9600);
    ++checkpoints;
  }
  qInfo("%lld random bytes (seed %u) through the line in %lld ms", static_cast<long long>(fed),
        kSeed, clock.elapsed());
  QCOMPARE(checkpoints, 10);
}

void DispatcherGarbageTest::repliesCutAtEveryByteAreJudgedAsWhole_data() {
  QTest::addColumn<int>("flags");
  QTest::addColumn<QByteArray>("bytes");
  auto row = [](const char* name, int flags, QByteArrayView bytes) {
    QTest::newRow(name) << flags << bytes.toByteArray();
  };
  const QByteArray crlf = expected::kLineEnd.toByteArray();
  // What the module sends, as it sends it: replies framed in "\r\n", answers
  // followed by their OK, echoed commands while its echo is still on.
  row("banner", 0, crlf + expected::kBanner.toByteArray() + crlf);
  row("banner after line noise", 0,
      "\x13\xf0\x80junk" + crlf + expected::kBanner.toByteArray() + crlf);
  row("echo off, echoed", 0, expected::kEchoOffConfirmed);
  row("bare OK", 0, expected::kOk);
  row("OK to the upload start", kUploadStart, expected::kOk);
  row("OK to a rate switch", kBaud115200, expected::kOk);
  row("OK to both rate switches", kBaud115200 | kBaud9600, expected::kOk);
  row("picture upload OK", 0, expected::kPictureUploadOk);
  row("file system error", 0, expected::kFileSystemError);
  row("error", kSim, expected::kError);
  row("picture data error", kUploaded, expected::kPictureDataError);
  row("MMS sending", 0, expected::kMmsSending);
  row("MMS sent", 0, expected::kMmsSendOk);
  row("MMS failed", 0, expected::kMmsSendFail);
  row("SIM present", kSim, kSimAnswer);
  row("no SIM", kSim, "\r\n+ESIMS: 0\r\n\r\nOK\r\n");
  row("registered", kOperator, "\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n");
  row("not registered", kOperator, "\r\n+COPS: 0\r\n\r\nOK\r\n");
  row("signal 23", kSignal, "\r\n+CSQ: 23,99\r\n\r\nOK\r\n");
  row("signal 99", kSignal, "\r\n+CSQ: 99,99\r\n\r\nOK\r\n");
  row("signal, echoed", kSignal, "AT+CSQ\r\n\r\n+CSQ: 23,99\r\n\r\nOK\r\n");
  row("two replies back to back", kUploadStart,
      expected::kOk.toByteArray() + expected::kPictureUploadOk.toByteArray());
  row("a whole connection test", kSim,
      kSimAnswer + "\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n\r\n+CSQ: 23,99\r\n\r\nOK\r\n");
  row("a send and its outcome", 0,
      expected::kMmsSending.toByteArray() + expected::kMmsSendOk.toByteArray());
}

void DispatcherGarbageTest::repliesCutAtEveryByteAreJudgedAsWhole() {
  QFETCH(int, flags);
  QFETCH(QByteArray, bytes);

  QByteArray whole;
  {
    LineRig rig;
    rig.SetFlags(flags);
    rig.Read(bytes);
    whole = rig.Verdict();
  }
  QVERIFY2(whole.contains(expected::GprsLabel()), "the reply is recognised at all");

  for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
    LineRig rig;
    rig.SetFlags(flags);
    rig.Read(bytes.left(cut));
    rig.Read(bytes.mid(cut));
    const QByteArray split = rig.Verdict();
    QVERIFY2(split == whole,
             qPrintable(QStringLiteral("cut after byte %1:\n%2\n-- whole:\n%3")
                            .arg(cut)
                            .arg(QString::fromLatin1(split.toPercentEncoding("\n:|")),
                                 QString::fromLatin1(whole.toPercentEncoding("\n:|")))));
  }
}

QTEST_GUILESS_MAIN(DispatcherGarbageTest)
#include "test_dispatcher_garbage.moc"
