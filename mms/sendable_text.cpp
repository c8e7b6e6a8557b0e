#include "mms/sendable_text.h"

#include "link/gbk.h"
#include "link/text_ops.h"
#include "link/wire.h"

namespace zel {

namespace {

// A number written with dashes is not one the module can dial.
constexpr QByteArrayView kDash = "-";
// The send command puts the title after ";": one in the recipients would cut
// them short and make the rest the title.
constexpr QByteArrayView kTitleSeparator = wire::kTitleSeparator;

// What the operator typed, as the module's code page carries it. Nothing is
// returned when a character would come out as "?" in the module, or when a
// control character (a line break above all) would cut the command in two.
std::optional<QByteArray> SendableText(const QString& typed) {
  for (QChar ch : typed) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) return std::nullopt;
  }
  return gbk::EncodeExact(typed);
}

}  // namespace

std::optional<QByteArray> SendableRecipients(const QString& typed) {
  std::optional<QByteArray> recipients = SendableText(typed);
  if (!recipients || FindText(*recipients, kDash) != -1 ||
      FindText(*recipients, kTitleSeparator) != -1 || TextEquals(*recipients, "")) {
    return std::nullopt;
  }
  return recipients;
}

std::optional<QByteArray> SendableTitle(const QString& typed) { return SendableText(typed); }

}  // namespace zel
