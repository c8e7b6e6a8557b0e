/*
 * Two seeded generators keep notices reproducible: replies_ only decides what comes before reply
 * lines, and moments_ only picks the timed notices and their pauses, so drawing from one never
 * shifts the other.
 */
#include "tools/modsim/notices.h"

#include "tools/modsim/module_words.h"

#include <iterator>

namespace zel::modsim {
namespace {

constexpr qint64 kShortestPauseUs = 20'000;
constexpr qint64 kLongestPauseUs = 300'000;

// One of the module's own words, or now and then a made-up line.
QByteArray Pick(QRandomGenerator& random) {
  const auto count = quint32(std::size(words::kNotices));
  // One draw past the end of the list picks the made-up line, which comes as often as any listed
  // notice.
  const quint32 pick = random.bounded(count + 1);
  if (pick < count) return words::kNotices[pick].toByteArray();
  return words::kLineEnd.toByteArray() + words::kMadeUpNotice.toByteArray() +
         QByteArray::number(random.bounded(1000u)) + words::kLineEnd.toByteArray();
}

}  // namespace

Notices::Notices(qint64 seed)
    : on_(seed >= 0),
      replies_(quint32(seed < 0 ? 0 : seed)),
      moments_(~quint32(seed < 0 ? 0 : seed)) {}

QByteArray Notices::Next() { return Pick(moments_); }

QByteArray Notices::Perhaps(int percent) {
  if (!on_ || int(replies_.bounded(100u)) >= percent) return {};
  return Pick(replies_);
}

qint64 Notices::PauseUs() {
  // Pauses fall between 20 ms and just under 300 ms.
  return kShortestPauseUs + qint64(moments_.bounded(quint32(kLongestPauseUs - kShortestPauseUs)));
}

}  // namespace zel::modsim
