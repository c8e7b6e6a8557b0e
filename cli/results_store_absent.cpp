#include "cli/results_store.h"

namespace zel::cli {

QString ResultsStoreMissing() {
  return QStringLiteral(
      "this build keeps no results store: the Qt it was built with has no Qt SQL");
}

QString DefaultSpoolPath() { return {}; }

// The command line refuses --db first, so nothing asks for a store here.
std::unique_ptr<ResultsStore> OpenResultsStore(const QString&, const QString&, FILE*) {
  return nullptr;
}

}  // namespace zel::cli
