#pragma once
// One job as the command line asked for it, the same for every port.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zel::cli {

enum class Command { Check, Upload, Send, Rate, At };

struct JobRequest {
  Command command = Command::Check;
  int lineRate = 9600;         // --rate: the rate the port opens with
  int timeoutMs = 10'000;      // --timeout: each awaited reply
  int mmsTimeoutMs = 120'000;  // the MMS outcome: 120 s, or --timeout when larger
  QString picture;             // upload, send
  QString recipients;          // send --to
  QString title;               // send --title
  int switchTo = 0;            // rate: 9600 or 115200
  QByteArray atCommand;        // at: the command as the module's code page carries it
  bool identify = false;       // --identify: serial number and revision after echo-off
  int repeat = 0;              // --repeat N: rounds on every port; 0 when not given

  // The rounds the job runs on every port: one, or as --repeat says.
  int Rounds() const { return repeat > 0 ? repeat : 1; }
  bool keepRecord = false;  // --log-dir, --junit: each port hands over its record line by line
};

// One port as given on the command line, and what it maps to.
struct PortRequest {
  QString given;            // as typed: "COM3" or "/dev/ttyUSB0"
  int portNumber = 1;       // n of COMn; 1 for a path
  QString device;           // the device to open; empty when COMn maps to none
  bool namedAsCom = false;  // COMn rather than a path: the port layer finds its device
};

}  // namespace zel::cli
