#include "tools/modsim/notices.h"

#include "tools/modsim/module_words.h"

#include <iterator>

namespace zel::modsim {
namespace {

constexpr qint64 kShortestPauseUs = 20'000;
constexpr qint64 kLongestPauseUs = 300'000;

QByteArray Pick(QRandomGenerator& random) {
  const auto count = quint32(std::size(words::kNotices));
  return words::kNotices[random.bounded(count)].toByteArray();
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
  return kShortestPauseUs + qint64(moments_.bounded(quint32(kLongestPauseUs - kShortestPauseUs)));
}

}  // namespace zel::modsim
