// The simulated module's view of whether a host holds its line, from the
// slave's open and close notices and the master's hang-up state, fed in the
// orders the system can deliver them.

#include "tools/modsim/host_presence.h"

#include <QtTest>

using zel::modsim::HostPresence;

namespace {

char Letter(HostPresence::Change change) {
  switch (change) {
    case HostPresence::Change::None:
      return '.';
    case HostPresence::Change::Began:
      return 'B';
    case HostPresence::Change::Ended:
      return 'E';
    case HostPresence::Change::Reopened:
      return 'R';
  }
  return '?';
}

}  // namespace

class HostPresenceTest : public QObject {
  Q_OBJECT
 private slots:
  // Steps: '+' and '-' a process opens or closes the slave (the hang-up
  // state follows at once); 'o' and 'c' its open or close notice is read
  // (a close notice may be read before its '-': the system sends it before
  // it lets the slave go);
  // 'h' the master shows a hang-up; 'l' the pass looks for a host; 'f' the
  // device is replaced by a new one, held by nobody. The changes, one a step:
  // '.' none, 'B' a session began, 'E' it ended, 'R' it ended with the slave
  // held again and the next one began.
  void changes_data() {
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QByteArray>("changes");
    QTest::addColumn<int>("sessions");
    QTest::addColumn<bool>("attached");
    QTest::newRow("one host, noticed in time")
        << QByteArray("+o-c") << QByteArray(".B.E") << 1 << false;
    QTest::newRow("a look or a hang-up while the slave is held changes nothing")
        << QByteArray("+olh") << QByteArray(".B..") << 1 << true;
    QTest::newRow("open seen before its notice: the notice is that open")
        << QByteArray("+lo-c") << QByteArray(".B..E") << 1 << false;
    QTest::newRow("hang-up seen before its close notice")
        << QByteArray("+o-hc+o") << QByteArray(".B.E..B") << 2 << true;
    QTest::newRow("hang-up seen, the host back before either notice")
        << QByteArray("+o-h+lco-c") << QByteArray(".B.E.B...E") << 2 << false;
    QTest::newRow("close and reopen at once, both noticed in one read")
        << QByteArray("+o-+co") << QByteArray(".B...R") << 2 << true;
    QTest::newRow("close and reopen at once, the reopen seen before its notice")
        << QByteArray("+o-+clo-c") << QByteArray(".B....R.E") << 2 << false;
    QTest::newRow("close notice before the slave is let go, then its hang-up")
        << QByteArray("+oc-h") << QByteArray(".B..E") << 1 << false;
    QTest::newRow("close notice before the slave is let go: a look waits for it")
        << QByteArray("+ocl-lh") << QByteArray(".B...E.") << 1 << false;
    QTest::newRow("close notice before the slave is let go, the next host already in")
        << QByteArray("+oc-+lho-c") << QByteArray(".B.....R.E") << 2 << false;
    QTest::newRow("several holders: the last close ends the session")
        << QByteArray("+o+o-c-c") << QByteArray(".B.....E") << 1 << false;
    QTest::newRow("several holders, the hang-up before all their close notices")
        << QByteArray("+o+o--hcc+o") << QByteArray(".B....E...B") << 2 << true;
    QTest::newRow("a new device: nothing on its way from the old one, the count goes on")
        << QByteArray("+lf+o-hf+o-c") << QByteArray(".B..B.E..B.E") << 3 << false;
  }
  void changes() {
    QFETCH(QByteArray, steps);
    QFETCH(QByteArray, changes);
    QFETCH(int, sessions);
    QFETCH(bool, attached);
    int holding = 0;  // processes holding the slave: the hang-up state
    HostPresence presence([&holding] { return holding > 0; });
    QByteArray seen;
    for (const char step : steps) {
      HostPresence::Change change = HostPresence::Change::None;
      switch (step) {
        case '+':
          ++holding;
          break;
        case '-':
          --holding;
          break;
        case 'o':
          change = presence.OpenNoticed();
          break;
        case 'c':
          change = presence.CloseNoticed();
          break;
        case 'h':
          change = presence.HangUpShown();
          break;
        case 'l':
          change = presence.LookForHost();
          break;
        case 'f':
          holding = 0;
          presence.Forget();
          break;
        default:
          QFAIL("unknown step");
      }
      seen += Letter(change);
    }
    QCOMPARE(seen, changes);
    QCOMPARE(presence.SessionsBegun(), sessions);
    QCOMPARE(presence.Attached(), attached);
  }
};

QTEST_APPLESS_MAIN(HostPresenceTest)
#include "host_presence_test.moc"
