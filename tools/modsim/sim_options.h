#pragma once
// The switches of the simulated module: what it answers and which faults it plays.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zel::modsim {

enum class MmsOutcome { Ok, Fail, None };

// What the replayed module does once the host has left the record.
enum class DivergenceAction { Stop, Error };

struct SimOptions {
  bool exitOnHangup = false;  // end when the host closes the port (or the module hangs up)
  bool banner = true;         // "+EIND: 128  ready!" each time the host opens the port
  int bannerDelayMs = 100;    // after the host has made the line raw
  bool simPresent = true;
  int noSimInSession = 0;  // report no SIM in this host session only (the first open is 1)
  bool registered = true;
  int signal = 23;     // the figure in "+CSQ: <n>,99"
  int rate = 9600;     // the module's own rate at start
  QString pictureOut;  // where each received picture is written, if set
  QString record;      // every byte from the host is appended here, if set
  MmsOutcome mmsOutcome = MmsOutcome::Ok;
  int mmsDelayMs = 200;       // between "MMS SENDING..." and the outcome
  QList<QByteArray> errorOn;  // command prefixes answered with ERROR
  // Command prefixes answered with "+CME ERROR: <code>", and the code.
  struct CmeError {
    QByteArray prefix;
    QByteArray code;
  };
  QList<CmeError> cmeErrorOn;
  // A line said right before the answer to a command that begins with
  // `key` (a key beginning with "AT"), or before every reply line that
  // begins with it (any other key).
  struct SayBefore {
    QByteArray key;
    QByteArray text;
  };
  QList<SayBefore> sayBefore;
  QList<QByteArray> silentOn;  // command prefixes swallowed without a reply
  bool silent = false;         // a dead module: it never answers anything
  int noise = 0;               // junk bytes sent right after the banner
  qint64 hangupAfter = -1;     // picture bytes after which the module drops the line
  qint64 restartAfter = -1;    // picture bytes after which the module restarts (once)
  qint64 sayAfter = -1;        // picture bytes after which sayText is sent (once)
  QByteArray sayText;
  bool paced = false;                   // read no faster than the host's line rate
  QByteArray imei = "490154203237518";  // the answer to AT+CGSN
  QByteArray revision = "MODSIM_V1.0";  // the answer to AT+CGMR
  bool identityPrefixed = false;        // "+CGSN: ..." and "+CGMR: ..." instead of bare lines
  QString replay;                       // play the module of this conversation record instead
  double replaySpeed = 1.0;             // the record's pauses divided by this; 0: no pauses
  DivergenceAction onDivergence = DivergenceAction::Stop;
  qint64 noticesSeed = -1;  // unsolicited result codes at moments drawn from this seed; -1: none
  bool echoAfterRestart = false;  // restart without a banner after each opening's first ATE0
};

struct ParsedOptions {
  SimOptions options;
  QString error;  // empty when the arguments were understood
  bool help = false;
};

// `arguments` without the program name.
ParsedOptions ParseSimOptions(const QStringList& arguments);
QString SimUsage();

}  // namespace zel::modsim
