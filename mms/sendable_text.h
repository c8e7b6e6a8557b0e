#pragma once
// What the module can be sent as recipients and title: the rules by which
// the send is refused, shared by every front end so they refuse alike.

#include <QByteArray>
#include <QString>
#include <optional>

namespace zel {

// The recipients as the module's code page carries them; nothing when they
// are empty, hold a dash (not a number the module can dial), a ";" (it would
// begin the title), a control character, or a character the code page
// cannot carry.
std::optional<QByteArray> SendableRecipients(const QString& typed);

// The title likewise; an empty title is sendable (the command then has none).
std::optional<QByteArray> SendableTitle(const QString& typed);

}  // namespace zel
