// Fuzz target: the reply dispatcher and the text operations on whatever a
// module (or a bad line) may send.
//
// Input: the first byte sets the awaiting flags of LinkState (bit 0 SIM,
// 1 operator, 2 signal, 3 upload start, 4 picture uploaded, 5 rate 115200,
// 6 rate 9600); the rest is the module's output, handed to OnModuleByte one
// byte at a time as the serial component does. The same bytes then go
// through the text operations, each checked against its definition written
// out the plain way. Any disagreement aborts, so the fuzzer reports it.

#include "link/module_dialogue.h"
#include "link/receive_buffer.h"
#include "link/reply_table.h"
#include "link/text_ops.h"
#include "link/texts.h"
#include "link/unsolicited_table.h"
#include "link/wire.h"
#include "support/fake_panel.h"
#include "support/fake_port.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

using namespace zel;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "dialogue_fuzz: %s\n", what);
  std::abort();
}

// --- the text operations by their definitions ---

bool IsLead(char c) { return static_cast<unsigned char>(c) >= 0x80; }

int PlainFindText(QByteArrayView text, QByteArrayView sought) {
  if (sought.isEmpty()) return -1;
  qsizetype i = 0;
  while (i < text.size()) {
    if (text.sliced(i).startsWith(sought)) return static_cast<int>(i + 1);
    i += IsLead(text[i]) ? 2 : 1;
  }
  return -1;
}

QByteArray PlainMidText(QByteArrayView text, int start, int length) {
  QByteArray out;
  for (qsizetype i = start - 1; start >= 1 && i < text.size() && out.size() < length; ++i) {
    out += text[i];
  }
  return out;
}

// Full-width forms read as ASCII first, over the whole text; then white
// space, sign and digits, saturating at the ends of 32 bits.
int32_t PlainTextToInt(QByteArrayView text) {
  QByteArray folded;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80 || i + 1 == text.size()) {
      folded += text[i];
      continue;
    }
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      folded += static_cast<char>(trail - 0x80);
    } else if (lead == 0xA1 && trail == 0xA1) {
      folded += ' ';
    } else {
      folded += '\x80';  // a character that is neither space, sign nor digit
    }
  }
  qsizetype i = 0;
  while (i < folded.size() && (folded[i] == ' ' || (folded[i] >= '\t' && folded[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) negative = folded[i++] == '-';
  long double value = 0;
  for (; i < folded.size() && folded[i] >= '0' && folded[i] <= '9'; ++i) {
    value = std::min<long double>(value * 10 + (folded[i] - '0'), 1e12L);
  }
  if (negative) value = -value;
  value = std::clamp<long double>(value, std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(value);
}

// --- the dispatcher ---

const QByteArrayView kWatched[] = {
    wire::kBanner,       wire::kEchoOffConfirmed,
    wire::kOk,           wire::kSimPrefix,
    wire::kSimPresent,   wire::kOperatorPrefix,
    wire::kSignalPrefix, wire::kQuote,
    wire::kSpace,        wire::kComma,
};

void CheckBuffer(const ReceiveBuffer& buffer) {
  for (QByteArrayView text : kWatched) {
    Require(buffer.Find(text) == PlainFindText(buffer.Bytes(), text),
            "the receive buffer's running search disagrees with FindText");
  }
  Require(!buffer.Bytes().contains('\0'), "a NUL byte reached the receive buffer");
}

void FuzzDispatcher(uint8_t flags, QByteArrayView module) {
  test::FakePanel panel;
  test::FakePort port;
  ModuleDialogue dialogue(panel, port);
  int streams = 0;
  dialogue.SetPictureStreamer([&streams] { ++streams; });
  dialogue.SetActionButtonsDisabled(false);
  dialogue.Test().SetSimQueryPending(flags & 1);
  dialogue.Test().SetOperatorQueryPending(flags & 2);
  dialogue.Test().SetSignalQueryPending(flags & 4);
  dialogue.SetUploadStartPending(flags & 8);
  dialogue.SetPictureUploaded(flags & 16);
  dialogue.Rate().SetBaud115200Pending(flags & 32);
  dialogue.Rate().SetBaud9600Pending(flags & 64);
  const LinkState& state = dialogue.State();

  for (qsizetype i = 0; i < module.size(); ++i) {
    dialogue.OnModuleByte(static_cast<uint8_t>(module[i]));
    // Every row was tested on this byte and a match empties the buffer, so
    // nothing the table recognises may be left waiting.
    for (const ReplyRow& row : ReplyTable()) {
      Require(!RowHolds(row, state), "a recognisable reply was left in the buffer");
    }
    // A line that ended is set aside at once when the module sends it on its own.
    const ReceiveBuffer& buffer = state.receiveBuffer;
    Require(!buffer.Bytes().endsWith(wire::kLineEnd) || !IsUnsolicited(buffer.CompletedLine()),
            "an unsolicited line was left in the buffer");
    if (i % 61 == 0) CheckBuffer(state.receiveBuffer);
    // The serial component delivers nothing more once the port has closed
    // (a completed rate switch closes it), not even the rest of a chunk.
    if (!port.open) break;
  }
  CheckBuffer(state.receiveBuffer);

  // With no click, only the dispatcher's own commands can have gone out.
  for (const QByteArray& written : port.writes) {
    Require(written == wire::kEchoOff || written == wire::kOperatorQuery ||
                written == wire::kSignalQuery,
            "the dispatcher wrote something it never sends");
  }
  // A closed port means a completed rate switch: the window shows it closed.
  if (!port.open) {
    Require(panel.toggleCaption == texts::CaptionOpen() && panel.AllActionButtonsDisabled(true),
            "the port was closed without the closed state");
  }
  // The stream runs on the OK to an upload start, once, and only then.
  Require(streams <= 1 && (streams == 0 || (flags & 8)),
          "a picture stream without its upload start");
}

// --- the text operations ---

void FuzzTextOps(QByteArrayView bytes) {
  // The whole input as a text, sought texts cut from it and from the wire.
  const QByteArray text = BytesToText(bytes);
  const qsizetype nul = bytes.indexOf('\0');
  Require(text == (nul < 0 ? bytes : bytes.first(nul)), "BytesToText");
  Require(TextToBytes(text) == text, "TextToBytes");
  Require(TextEquals(text, text) && TextEquals(JoinText({text, {}}), text), "TextEquals/JoinText");
  Require(JoinBytes({bytes, bytes}).size() == 2 * bytes.size(), "JoinBytes");

  for (QByteArrayView sought : kWatched) {
    Require(FindText(text, sought) == PlainFindText(text, sought), "FindText of a wire text");
  }
  const int a = bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes[0]);
  const int b = bytes.size() < 2 ? 0 : static_cast<unsigned char>(bytes[1]);
  for (int start :
       {a % 40, a - 128, b, static_cast<int>(text.size()), static_cast<int>(text.size()) + 1}) {
    for (int length : {b % 17, b - 128, 0, 1, std::numeric_limits<int>::max()}) {
      Require(MidText(text, start, length) == PlainMidText(text, start, length), "MidText");
      const QByteArray sought = PlainMidText(text, start, std::clamp(length, 0, 24));
      Require(FindText(text, sought) == PlainFindText(text, sought), "FindText of a slice");
    }
  }
  Require(TextToInt(text) == PlainTextToInt(text), "TextToInt");
  Require(TextToInt(text.sliced(std::min<qsizetype>(a % 8, text.size()))) ==
              PlainTextToInt(text.sliced(std::min<qsizetype>(a % 8, text.size()))),
          "TextToInt of a tail");
  Require(CharFromCode(a) == (a == 0 ? QByteArray() : QByteArray(1, static_cast<char>(a))),
          "CharFromCode");

  ReceiveBuffer buffer;
  for (char c : text) buffer.Append(c);
  CheckBuffer(buffer);

  // Cut back to a line start, and to any length: as if the rest never came.
  const qsizetype lastLine = text.lastIndexOf(wire::kLineEnd);
  const qsizetype lineStart = lastLine < 0 ? 0 : lastLine + 2;
  for (qsizetype keep : {lineStart, text.size() / 2, qsizetype(a % 5)}) {
    ReceiveBuffer cut;
    for (char c : text) cut.Append(c);
    cut.Truncate(keep);
    Require(cut.Bytes() == text.left(keep), "Truncate kept other bytes");
    CheckBuffer(cut);
    ReceiveBuffer fresh;
    for (char c : text.left(keep)) fresh.Append(c);
    for (char c : QByteArray("\r\n+CREG: 1\r\n")) {
      Require(cut.Append(c) == fresh.Append(c), "a cut buffer ends its lines elsewhere");
    }
    Require(cut.CompletedLineFrameStart() == fresh.CompletedLineFrameStart(),
            "a cut buffer frames its lines elsewhere");
    CheckBuffer(cut);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The banner's 10 ms wait runs an event loop, which needs an application.
  static QCoreApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArrayView module(reinterpret_cast<const char*>(data) + 1,
                              static_cast<qsizetype>(size - 1));
  FuzzDispatcher(data[0], module);
  FuzzTextOps(module);
  return 0;
}
