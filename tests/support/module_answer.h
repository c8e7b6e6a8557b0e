#pragma once
// What the module says, spelled out for the window's tests: an information
// line as the module frames it, followed by its OK.

#include "support/expected.h"

#include <QByteArray>
#include <QByteArrayView>

namespace zel::test {

inline QByteArray Bytes(QByteArrayView view) { return view.toByteArray(); }

inline QByteArray Answer(const QByteArray& line) {
  return Bytes(expected::kLineEnd) + line + Bytes(expected::kLineEnd) + Bytes(expected::kOk);
}

}  // namespace zel::test
