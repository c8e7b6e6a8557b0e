#pragma once
// The two faults that end the program at once, with exit code -1 (255 to
// the shell) and without the exit hook: a window that cannot be created (no
// display to show it on), and memory that cannot be had.

#include <QApplication>
#include <QList>
#include <QtGlobal>

namespace zel {

inline constexpr int kFatalExitCode = -1;

// From construction until Passed(): a fatal message of the window toolkit
// while it starts (no display, no usable platform plugin) is reported as one
// line on standard error and the process exits with 255, instead of Qt's
// abort with its core dump. The toolkit's other messages meanwhile are held
// back and passed on once it has started; after a failed start the line
// gives the reason the platform layer gave (or the toolkit's own words).
class ToolkitStartGuard {
 public:
  ToolkitStartGuard();
  ~ToolkitStartGuard();
  ToolkitStartGuard(const ToolkitStartGuard&) = delete;
  ToolkitStartGuard& operator=(const ToolkitStartGuard&) = delete;

  // The toolkit has started: its held messages go out as they would have.
  void Passed();
};

// The application object of the window: an allocation that fails in any
// handler (std::bad_alloc, which Qt's containers throw too) ends the program
// through EndOnAllocationFailure instead of escaping through the toolkit.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the modal message that memory ran out and, once the operator has
// dismissed it, ends the process with kFatalExitCode. Memory set aside at
// start is given back first, so the message itself can be shown.
[[noreturn]] void EndOnAllocationFailure();

}  // namespace zel
