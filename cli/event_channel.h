#pragma once
// Carries the ports' events from their threads to the main thread, in the
// order each port made them, and tells when a port's thread has ended. A
// standard mutex guards the queue and a ThreadWakeup wakes the main loop, so
// ThreadSanitizer sees every hand-over. Nothing implicitly shared crosses:
// each event is copied deep on its way in, so no reference count is ever
// dropped by both threads (Qt's, inside libQt6Core, are hidden from it).

#include "cli/port_event.h"
#include "cli/thread_wakeup.h"

#include <QByteArray>

#include <functional>
#include <mutex>
#include <vector>

namespace zel::cli {

class EventChannel {
 public:
  // Main thread. `take` gets every event and `ended` every port whose thread
  // has ended, on the main thread, in the order they were posted.
  EventChannel(std::function<void(const PortEvent&)> take, std::function<void(int port)> ended);

  // Any thread.
  void Post(const PortEvent& event);
  void PortEnded(int port);

  // Main thread: hands over everything posted so far, now.
  void Deliver();

 private:
  struct Item {
    PortEvent event;        // without its fields
    QByteArray fieldsJson;  // the fields, as their own bytes
    int endedPort = -1;     // >= 0: not an event; that port's thread has ended
  };

  void Push(Item item);

  const std::function<void(const PortEvent&)> take_;
  const std::function<void(int)> ended_;
  std::mutex mutex_;
  std::vector<Item> items_;  // guarded by mutex_
  ThreadWakeup wakeup_;
};

}  // namespace zel::cli
