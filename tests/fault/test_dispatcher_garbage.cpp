// The AT channel behind the real serial component, fed what a bad line
// delivers: ten megabytes of random bytes, read in random pieces, and every
// reply the module really sends, cut into two reads at every byte boundary.
// Neither may crash it, the garbage must not be taken for an answer, and a
// reply must be judged the same however the reads cut it. A module answers a
// command only once it has it: an answer to a command the dialogue writes on
// its own comes after that write.

#include "serial/serial_port.h"
#include "station/station.h"
#include "support/expected.h"
#include "support/fake_chooser.h"
#include "support/fake_panel.h"
#include "support/fake_serial_device.h"
#include "support/monitor_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>
#include <random>

using namespace zel;
using namespace zel::test;

namespace {

// What awaits an answer when the bytes arrive.
enum Awaiting : int { kEchoOff = 1, kTest = 2, kRate = 4, kUpload = 8, kMms = 16 };

// The station over a fake window and the real SerialPort, whose device is
// scripted: what arrives is read and delivered exactly as on a real line.
struct LineRig {
  FakePanel panel;
  FakeChooser chooser;
  FakeSerialDevice* device;  // owned by the port
  Station station;
  SerialPort& port;
  ModuleDialogue& dialogue;
  int uploadAnswers = 0;  // answers to an upload start (the stream is not under test)

  LineRig()
      : device(new FakeSerialDevice),
        station(panel, chooser, std::unique_ptr<SerialDevice>(device)),
        port(station.Port()),
        dialogue(station.Dialogue()) {
    qputenv("ZELMORAN_COM1", "/dev/zelmoran-fault-line");
    port.Open();
    dialogue.EnterPortOpenState();
    dialogue.Show().SetActionButtonsDisabled(false);
  }

  // The commands that await their answers, as the module's bytes arrive.
  void Await(int commands) {
    if (commands & kEchoOff) dialogue.SwitchEchoOff();
    if (commands & kTest) dialogue.Test().Start();
    if (commands & kRate) dialogue.Rate().SwitchModuleBaudRate();
    if (commands & kUpload) {
      dialogue.Channel().Send({.bytes = expected::kUploadStart.toByteArray(),
                               .onAnswer = [this](const AtAnswer&) { ++uploadAnswers; }});
    }
    if (commands & kMms) {
      dialogue.SetPictureUploaded(true);
      panel.recipients = "13800000000";
      station.SendMms();
    }
  }

  // One read from the device, and everything it delivers.
  void Read(const QByteArray& bytes) {
    device->Receive(bytes);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // What the module says, in order, each once the command before it is on
  // the wire (an empty command: at once), read in two pieces cut after
  // `cut` bytes of all it says (0: each saying in one read). False when a
  // command the script answers never went out.
  bool ReadAnswers(QList<std::pair<QByteArray, QByteArray>> script, qsizetype cut) {
    QByteArray said;
    qsizetype heard = 0;  // of the wire, what the script has answered
    const auto answer = [&] {
      while (!script.isEmpty()) {
        const qsizetype at = device->wire.indexOf(script.first().first, heard);
        if (at < 0) return;
        heard = at + script.first().first.size();
        said += script.takeFirst().second;
      }
    };
    answer();
    for (qsizetype read = 0; read < said.size(); answer()) {
      const qsizetype end = read < cut && cut < said.size() ? cut : said.size();
      Read(said.sliced(read, end - read));
      read = end;
    }
    return script.isEmpty();
  }

  // Everything the window and the module can tell about the outcome.
  QByteArray Verdict() {
    QByteArray v = "monitor:" + panel.Monitor() + "\nstatuses:";
    for (const QByteArray& s : panel.statuses) v += s + '|';
    v += "\npending:" + QByteArray::number(dialogue.Channel().PendingCount());
    v += "\nwire:" + device->wire;
    v += "\nbuttons disabled:" + QByteArray::number(panel.AllActionButtonsDisabled(true));
    v += "\nbuttons enabled:" + QByteArray::number(panel.AllActionButtonsDisabled(false));
    v += "\nport open:" + QByteArray::number(port.IsOpen());
    v += "\nupload answers:" + QByteArray::number(uploadAnswers);
    return v;
  }
};

const QByteArray kSimAnswer = "\r\n+ESIMS: 1\r\n\r\nOK\r\n";
const QByteArray kCopsAnswer = "\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n";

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
  // A query awaits its answer: its information line would begin "+ESIMS:".
  rig.Await(kTest);
  QElapsedTimer clock;
  clock.start();
  qsizetype fed = 0;
  int checkpoints = 0;
  while (fed < kTotal) {
    qsizetype sinceCheck = 0;
    while (sinceCheck < kCheckpoint) {
      QByteArray piece(readSize(random), Qt::Uninitialized);
      for (char& c : piece) c = static_cast<char>(byte(random));
      rig.Read(piece);
      sinceCheck += piece.size();
    }
    fed += sinceCheck;
    // The garbage's lines are notices; none passed for an answer.
    QVERIFY2(!rig.panel.kinds.contains(MonitorEntry::Reply), "random bytes were taken for a reply");
    QCOMPARE(rig.dialogue.Channel().PendingCount(), 1);

    // And the line still works: the query goes out again, its answer is judged.
    rig.dialogue.Test().Start();
    rig.panel.appends.clear();
    rig.panel.kinds.clear();
    rig.Read(kSimAnswer);
    QCOMPARE(rig.panel.appends.size(), 3);
    QCOMPARE(rig.panel.appends.at(0), Replied(kSimAnswer));
    QCOMPARE(rig.panel.appends.at(1), expected::VerdictSimPresent());
    rig.panel.appends.clear();
    rig.panel.kinds.clear();
    rig.dialogue.ClosePort();
    rig.port.Open();
    rig.Await(kTest);
    ++checkpoints;
  }
  qInfo("%lld random bytes (seed %u) through the line in %lld ms", static_cast<long long>(fed),
        kSeed, clock.elapsed());
  QCOMPARE(checkpoints, 10);
}

void DispatcherGarbageTest::repliesCutAtEveryByteAreJudgedAsWhole_data() {
  QTest::addColumn<int>("awaiting");
  QTest::addColumn<QByteArray>("bytes");
  // Then a command the dialogue writes on its own, and the module's answer
  // to it, and so on.
  QTest::addColumn<QByteArrayList>("then");
  auto row = [](const char* name, int awaiting, QByteArrayView bytes, QByteArrayList then = {}) {
    QTest::newRow(name) << awaiting << bytes.toByteArray() << then;
  };
  const QByteArray crlf = expected::kLineEnd.toByteArray();
  // What the module sends, as it sends it: replies framed in "\r\n", answers
  // followed by their OK, echoed commands while its echo is still on, and
  // lines it says on its own.
  row("banner", 0, crlf + expected::kBanner.toByteArray() + crlf);
  row("banner after line noise", 0,
      "\x13\xf0\x80junk" + crlf + expected::kBanner.toByteArray() + crlf);
  row("echo off, echoed", kEchoOff, expected::kEchoOffConfirmed);
  row("echo off, bare OK", kEchoOff, expected::kOk);
  row("OK nobody awaits", 0, expected::kOk);
  row("OK to the upload start", kUpload, expected::kOk);
  row("OK to a rate switch", kRate, expected::kOk);
  row("picture upload OK nobody awaits", 0, expected::kPictureUploadOk);
  row("error to a query", kTest, expected::kError);
  row("stated error to a query", kTest, "\r\n+CME ERROR: 10\r\n");
  row("MMS sending", kMms, expected::kMmsSending);
  row("MMS sent", kMms, expected::kMmsSending.toByteArray() + expected::kMmsSendOk.toByteArray());
  row("MMS failed", kMms, expected::kMmsSendFail);
  row("MMS sent, an event between", kMms,
      expected::kMmsSending.toByteArray() + "\r\n+CGEV: ME PDN ACT 1\r\n" +
          expected::kMmsSendOk.toByteArray());
  row("SIM present", kTest, kSimAnswer);
  row("no SIM", kTest, "\r\n+ESIMS: 0\r\n\r\nOK\r\n");
  row("a whole connection test", kTest, kSimAnswer,
      {"AT+COPS?\r\n", kCopsAnswer, "AT+CSQ\r\n", "\r\n+CSQ: 23,99\r\n\r\nOK\r\n"});
  row("a whole connection test, not registered", kTest, kSimAnswer,
      {"AT+COPS?\r\n", "\r\n+COPS: 0\r\n\r\nOK\r\n"});
  row("a whole connection test, echoed, with vendor lines", kTest,
      "AT+ESIMS?\r\n\r\n+CPIN: READY\r\n" + kSimAnswer,
      {"AT+COPS?\r\n", "AT+COPS?\r\n\r\nCall Ready\r\n" + kCopsAnswer, "AT+CSQ\r\n",
       "AT+CSQ\r\n\r\n+XYZ: 7\r\n\r\n+CSQ: 99,99\r\n\r\nOK\r\n"});
  row("two replies back to back", kUpload,
      expected::kOk.toByteArray() + expected::kPictureUploadOk.toByteArray());
}

void DispatcherGarbageTest::repliesCutAtEveryByteAreJudgedAsWhole() {
  QFETCH(int, awaiting);
  QFETCH(QByteArray, bytes);
  QFETCH(QByteArrayList, then);
  QList<std::pair<QByteArray, QByteArray>> script{{QByteArray(), bytes}};
  qsizetype total = bytes.size();
  for (qsizetype i = 0; i + 1 < then.size(); i += 2) {
    script.append({then[i], then[i + 1]});
    total += then[i + 1].size();
  }

  QByteArray whole;
  {
    LineRig rig;
    rig.Await(awaiting);
    QVERIFY2(rig.ReadAnswers(script, 0), "every command the module answers goes out");
    whole = rig.Verdict();
  }
  QVERIFY2(whole.contains(expected::GprsLabel()) || whole.contains("upload answers:1"),
           "the reply is recognised at all");

  for (qsizetype cut = 1; cut < total; ++cut) {
    LineRig rig;
    rig.Await(awaiting);
    QVERIFY(rig.ReadAnswers(script, cut));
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
