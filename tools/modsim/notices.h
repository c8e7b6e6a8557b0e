#pragma once
// The module's unsolicited result codes (--notices SEED): drawn from its own
// words at seeded random moments, so a failing run can be played again.

#include <QByteArray>
#include <QRandomGenerator>
#include <QtGlobal>

namespace zel::modsim {

class Notices {
 public:
  // No notices at all when `seed` is negative.
  explicit Notices(qint64 seed);

  bool On() const { return on_; }
  // A notice of its own, framed as a line.
  QByteArray Next();
  // A notice with the given chance in a hundred, before a line of a reply,
  // else nothing. Drawn apart from the timed ones, so where they fall in the
  // replies depends on the seed and the conversation alone.
  QByteArray Perhaps(int percent);
  // How long the module keeps quiet before its next notice of its own.
  qint64 PauseUs();

 private:
  bool on_;
  QRandomGenerator replies_;
  QRandomGenerator moments_;
};

}  // namespace zel::modsim
