// zelmoran-modsim: an MMS module played on a pseudo-terminal.

#include "tools/modsim/sim_options.h"
#include "tools/modsim/simulator.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  // Started in the background or with its output half-read: neither a
  // terminal nor a closed pipe may stop or kill it.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGTTIN, SIG_IGN);
  std::signal(SIGTTOU, SIG_IGN);

  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const zel::modsim::ParsedOptions parsed = zel::modsim::ParseSimOptions(arguments);
  if (parsed.help) {
    std::fputs(qPrintable(zel::modsim::SimUsage()), stdout);
    return 0;
  }
  if (!parsed.error.isEmpty()) {
    std::fprintf(stderr, "zelmoran-modsim: %s\n\n%s", qPrintable(parsed.error),
                 qPrintable(zel::modsim::SimUsage()));
    return 2;
  }
  zel::modsim::Simulator simulator(parsed.options);
  return simulator.Run();
}
