// Fuzz target: the AT channel and the text operations on whatever a module
// (or a bad line) may send.
//
// Input: the first byte says which commands await their answers (bit 0 the
// connection test's first query, 1 a rate switch, 2 the echo-off, 3 a raw
// command that takes any line, 4 picture uploaded); the rest is the
// module's output, handed to OnModuleByte one byte at a time as the serial
// component does. The same bytes then go through the text operations, each
// checked against its definition written out the plain way. Any
// disagreement aborts, so the fuzzer reports it.

#include "link/module_dialogue.h"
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

// --- the channel ---

const QByteArrayView kWatched[] = {
    wire::kBanner,       wire::kEchoOffConfirmed,
    wire::kOk,           wire::kSimPrefix,
    wire::kSimPresent,   wire::kOperatorPrefix,
    wire::kSignalPrefix, wire::kQuote,
    wire::kSpace,        wire::kComma,
};

void FuzzChannel(uint8_t flags, QByteArrayView module) {
  test::FakePanel panel;
  test::FakePort port;
  ModuleDialogue dialogue(panel, port);
  AtChannel& channel = dialogue.Channel();
  dialogue.EnterPortOpenState();
  dialogue.Show().SetActionButtonsDisabled(false);
  dialogue.SetPictureUploaded(flags & 16);
  int answers = 0;
  if (flags & 1) dialogue.Test().Start();
  if (flags & 2) dialogue.Rate().SwitchModuleBaudRate();
  if (flags & 4) dialogue.SwitchEchoOff();
  if (flags & 8) {
    channel.Send(
        {.bytes = "AT+CGMR\r\n", .anyLine = true, .onAnswer = [&answers](const AtAnswer& answer) {
           ++answers;
           Require(answer.bytes.endsWith('\n'), "an answer that is not whole lines");
         }});
  }
  const qsizetype written = port.writes.size();

  for (qsizetype i = 0; i < module.size(); ++i) {
    channel.OnModuleByte(static_cast<uint8_t>(module[i]));
    Require(channel.PendingCount() <= port.writes.size(), "more commands await than were written");
    // The serial component delivers nothing more once the port has closed
    // (a completed rate switch closes it), not even the rest of a chunk.
    if (!port.open) break;
  }
  Require(answers <= 1, "a command answered twice");

  // With no click, only the dialogue's own commands can have gone out.
  for (const QByteArray& w : port.writes.sliced(written)) {
    Require(w == wire::kOperatorQuery || w == wire::kSignalQuery,
            "the channel wrote something nobody asked for");
  }
  // A closed port means a completed rate switch: the window shows it closed.
  if (!port.open) {
    Require((flags & 2) && panel.toggleCaption == texts::CaptionOpen() &&
                panel.AllActionButtonsDisabled(true),
            "the port was closed without the closed state");
  }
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
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The channel's timers need an application.
  static QCoreApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArrayView module(reinterpret_cast<const char*>(data) + 1,
                              static_cast<qsizetype>(size - 1));
  FuzzChannel(data[0], module);
  FuzzTextOps(module);
  return 0;
}
