// The open-failure reasons from the facts the system gives, and the holder
// of a port found from its lock file.

#include "serial/open_failure.h"
#include "serial/port_holder.h"
#include "support/expected.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Registering the facts type lets it serve as a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(zel::OpenFailureFacts)

using namespace zel;
namespace ex = zel::expected::open_failure;

class OpenFailureTest : public QObject {
  Q_OBJECT

 private slots:
  void reasonNamesTheDeviceAndTheWayOut_data();
  void reasonNamesTheDeviceAndTheWayOut();
  void holderIsReadFromTheLockFile();
  void staleLockNamesNobody();
};

// Each row pairs a failure kind (carried as int), a COM number and the facts, and builds its
// expected message from the same shared templates, so the text is checked through which template
// is chosen and what fills it.
void OpenFailureTest::reasonNamesTheDeviceAndTheWayOut_data() {
  QTest::addColumn<int>("failure");
  QTest::addColumn<int>("port");
  QTest::addColumn<OpenFailureFacts>("facts");
  QTest::addColumn<QString>("expected");
  const QString usb = QStringLiteral("/dev/ttyUSB0");
  OpenFailureFacts none;
  OpenFailureFacts fromEnvironment;
  fromEnvironment.namedByEnvironment = true;
  OpenFailureFacts byPath;
  byPath.namedByPath = true;
  OpenFailureFacts outsider;
  outsider.user = QStringLiteral("li");
  outsider.deviceGroup = QStringLiteral("dialout");
  // Copying the outsider makes joinedSinceLogin the only difference, so comparing the rows "not in
  // dialout" and "joined, not logged in again" shows that this one flag switches the message from
  // kPermissionDenied to kPermissionNotYetInForce.
  OpenFailureFacts joined = outsider;
  joined.joinedSinceLogin = true;
  // Only the group name differs here, so the expected "uucp" shows the message names the device's
  // actual group, not a fixed one.
  OpenFailureFacts otherGroup = outsider;
  otherGroup.deviceGroup = QStringLiteral("uucp");
  OpenFailureFacts held;
  held.holder = PortHolder{4242, QStringLiteral("minicom -D /dev/ttyUSB0")};

  // No device stands for COM3, so the message is filled with the port number alone, with no path.
  QTest::newRow("no device for COM3")
      << int(OpenFailure::NoPortDevice) << 3 << none << ex::kNoPortDevice.arg(3);
  QTest::newRow("named device missing") << int(OpenFailure::NoSuchDevice) << 2 << fromEnvironment
                                        << ex::kNoSuchDeviceFromEnvironment.arg(2).arg(usb);
  QTest::newRow("listed device gone")
      << int(OpenFailure::NoSuchDevice) << 1 << none << ex::kNoSuchDeviceListed.arg(1).arg(usb);
  // When the device was given by its path, the message takes only the path, not the COM number.
  QTest::newRow("device named by its path missing")
      << int(OpenFailure::NoSuchDevice) << 1 << byPath << ex::kNoSuchDeviceByPath.arg(usb);
  QTest::newRow("not in dialout") << int(OpenFailure::PermissionDenied) << 1 << outsider
                                  << ex::kPermissionDenied.arg(1).arg(usb,
                                                                      QStringLiteral("dialout"),
                                                                      QStringLiteral("li"));
  QTest::newRow("device of another group")
      << int(OpenFailure::PermissionDenied) << 1 << otherGroup
      << ex::kPermissionDenied.arg(1).arg(usb, QStringLiteral("uucp"), QStringLiteral("li"));
  QTest::newRow("joined, not logged in again")
      << int(OpenFailure::PermissionDenied) << 1 << joined
      << ex::kPermissionNotYetInForce.arg(1).arg(usb, QStringLiteral("dialout"),
                                                 QStringLiteral("li"));
  QTest::newRow("held by minicom")
      << int(OpenFailure::HeldByOther) << 1 << held
      << ex::kHeldBy.arg(1).arg(usb, QStringLiteral("4242"),
                                QStringLiteral("minicom -D /dev/ttyUSB0"));
  // Default facts carry no holder, so the held case falls back to the unknown-holder message.
  QTest::newRow("held, holder unknown")
      << int(OpenFailure::HeldByOther) << 1 << none << ex::kHeldByUnknown.arg(1).arg(usb);
  QTest::newRow("rate refused") << int(OpenFailure::SettingsRefused) << 1 << none
                                << ex::kSettingsRefused.arg(1).arg(usb, QStringLiteral("0"));
}

void OpenFailureTest::reasonNamesTheDeviceAndTheWayOut() {
  QFETCH(int, failure);
  QFETCH(int, port);
  QFETCH(OpenFailureFacts, facts);
  QFETCH(QString, expected);
  OpenResult result;
  result.failure = static_cast<OpenFailure>(failure);
  // The same detail goes into every row, so differences between the expected texts come only from
  // failure, port, rate and facts.
  result.detail = QStringLiteral("Permission denied");
  // Only the refused-settings row gets rate 0, and its expected text carries "0", so the rate
  // passed in reaches the message.
  const int rate = result.failure == OpenFailure::SettingsRefused ? 0 : 9600;
  QCOMPARE(DescribeOpenFailure(port, QStringLiteral("/dev/ttyUSB0"), result, rate, facts),
           expected);
}

void OpenFailureTest::holderIsReadFromTheLockFile() {
  QTemporaryDir folder;
  // As Qt writes it: PID, program name, host.
  QFile lock(folder.filePath(QStringLiteral("LCK..pts_77")));
  QVERIFY(lock.open(QIODevice::WriteOnly));
  lock.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nsomething\nhost\n");
  lock.close();
  // The lock file for "/dev/pts/77" is "LCK..pts_77": the name after /dev/ with its slash turned
  // to an underscore, looked up in each folder given.
  const auto holder = FindPortHolder(QStringLiteral("/dev/pts/77"), {folder.path()});
  QVERIFY(holder.has_value());
  QCOMPARE(holder->pid, QCoreApplication::applicationPid());
  // The expected command is this process's own argument list, not the "something" written in the
  // file, so the command comes from the live process found by the PID.
  QCOMPARE(holder->command, QCoreApplication::arguments().join(QLatin1Char(' ')));
}

void OpenFailureTest::staleLockNamesNobody() {
  QTemporaryDir folder;
  QFile lock(folder.filePath(QStringLiteral("LCK..pts_78")));
  QVERIFY(lock.open(QIODevice::WriteOnly));
  // Far above any PID the kernel hands out (pid_max is at most 2^22).
  lock.write("99999999\ngone\nhost\n");
  lock.close();
  // A PID that names no running process yields no holder, whatever the file's other lines say.
  QVERIFY(!FindPortHolder(QStringLiteral("/dev/pts/78"), {folder.path()}).has_value());
}

QTEST_GUILESS_MAIN(OpenFailureTest)
#include "test_open_failure.moc"
