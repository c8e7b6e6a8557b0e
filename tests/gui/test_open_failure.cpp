// The open-failure box through the window: title and text as always, the
// reason in Chinese naming the device and the way out.

#include "app/app.h"
#include "serial/serial_port.h"
#include "support/expected.h"
#include "support/gui_support.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace ex = zel::expected::open_failure;

// Each slot builds its own App after init() has cleared ZELMORAN_COM1 to ZELMORAN_COM15, so no
// variable from an earlier slot or the environment decides which device a port stands for.
class OpenFailureBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void reasonSaysWhatToDo_data();
  void reasonSaysWhatToDo();
  void portHeldInThisProcessNamesItsPidAndCommand();

 private:
  // Clicks "打开" on COMn and returns the box's "title|text|reason".
  QString FailedOpen(zel::App& app, int n) {
    // Entry n-1 is COMn, since the list starts at COM1.
    app.Window().PortBox()->setCurrentIndex(n - 1);
    zel::test::ModalDismisser dismisser;
    QTest::mouseClick(app.Window().ToggleButton(), Qt::LeftButton);
    // An empty string when no box came up, which makes the comparison fail.
    return dismisser.texts.value(0);
  }
};

void OpenFailureBoxTest::init() {
  // Covers every entry the port box offers, COM1 to COM15.
  for (int n = 1; n <= 15; ++n) qunsetenv(("ZELMORAN_COM" + QByteArray::number(n)).constData());
}

void OpenFailureBoxTest::reasonSaysWhatToDo_data() {
  QTest::addColumn<int>("port");
  QTest::addColumn<QByteArray>("device");
  QTest::addColumn<QString>("reason");
  // With no variable, COM15 has no device.
  QTest::newRow("no device for COM15") << 15 << QByteArray() << ex::kNoPortDevice.arg(15);
  QTest::newRow("named device missing")
      << 2 << QByteArray("/dev/zelmoran-no-such-tty")
      << ex::kNoSuchDeviceFromEnvironment.arg(2).arg(QStringLiteral("/dev/zelmoran-no-such-tty"));
}

void OpenFailureBoxTest::reasonSaysWhatToDo() {
  QFETCH(int, port);
  QFETCH(QByteArray, device);
  QFETCH(QString, reason);
  // Only the second row names a device.
  if (!device.isEmpty()) qputenv(("ZELMORAN_COM" + QByteArray::number(port)).constData(), device);
  zel::App app;
  app.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&app.Window()));
  QCOMPARE(FailedOpen(app, port), QStringLiteral("信息：|串口打开失败|") + reason);
  // After the failure the port stays closed.
  QVERIFY(!app.Port().IsOpen());
}

void OpenFailureBoxTest::portHeldInThisProcessNamesItsPidAndCommand() {
  zel::test::PtyPeer pty;
  QVERIFY(pty.Valid());
  qputenv("ZELMORAN_COM1", pty.SlavePathBytes());
  // A second port in this process holds the pty. The app's open then fails, and the reason names
  // the device, this process id and its arguments joined by spaces.
  zel::SerialPort holder;
  holder.Settings().SetPortNumber(1);
  QVERIFY(holder.Open());

  zel::App app;
  app.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&app.Window()));
  const QString command = QCoreApplication::arguments().join(QLatin1Char(' '));
  QCOMPARE(FailedOpen(app, 1),
           QStringLiteral("信息：|串口打开失败|") +
               ex::kHeldBy.arg(1).arg(pty.SlavePath(),
                                      QString::number(QCoreApplication::applicationPid()),
                                      command));
  holder.Close();
}

QTEST_MAIN(OpenFailureBoxTest)
#include "test_open_failure.moc"
