// Which device COMn stands for.

#include "serial/port_names.h"
#include "support/expected_open_failure.h"

#include <QTest>

using namespace zel;

class PortNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void adaptersComeFirstInNaturalOrder_data() {
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("ordered");
    QTest::newRow("one adapter among UARTs")
        << QStringList{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"}
        << QStringList{"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS1"};
    QTest::newRow("numbers, not letters")
        << QStringList{"/dev/ttyUSB10", "/dev/ttyS10", "/dev/ttyUSB2", "/dev/ttyS2"}
        << QStringList{"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyS2", "/dev/ttyS10"};
    QTest::newRow("ACM with USB")
        << QStringList{"/dev/ttyAMA0", "/dev/ttyUSB1", "/dev/ttyACM0"}
        << QStringList{"/dev/ttyACM0", "/dev/ttyUSB1", "/dev/ttyAMA0"};
    QTest::newRow("none") << QStringList{} << QStringList{};
  }
  void adaptersComeFirstInNaturalOrder() {
    QFETCH(QStringList, listed);
    QFETCH(QStringList, ordered);
    QCOMPARE(InComOrder(listed), ordered);
  }

  void environmentNamesTheDevice() {
    qputenv("ZELMORAN_COM7", "/dev/pts/42");
    QCOMPARE(PortDevice(7), QStringLiteral("/dev/pts/42"));
    QCOMPARE(PortTooltip(7), QStringLiteral("/dev/pts/42"));
    qunsetenv("ZELMORAN_COM7");
    const QStringList listed = ListedSerialDevices();
    QCOMPARE(PortDevice(7), listed.value(6));
    if (listed.size() < 7) QVERIFY(PortTooltip(7).contains("ZELMORAN_COM7"));
  }

  // The port box's tooltips, taken together, say what each entry's own does.
  void tooltipsForTheBoxMatchEachEntry() {
    qputenv("ZELMORAN_COM2", "/dev/pts/42");
    QStringList each;
    for (int n = 1; n <= 15; ++n) each << PortTooltip(n);
    const QStringList together = PortTooltips(15);
    qunsetenv("ZELMORAN_COM2");
    QCOMPARE(together, each);
    QCOMPARE(together.value(1), QStringLiteral("/dev/pts/42"));
  }

  // What the system says of each adapter stands beside its device.
  void tooltipsDescribeTheAdapters() {
    const QList<ListedPort> listed = {
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FTDI"), QStringLiteral("FT232R USB UART")},
        {QStringLiteral("/dev/ttyUSB1"), QStringLiteral("Prolific"), QStringLiteral("Prolific USB-Serial Controller")},
        {QStringLiteral("/dev/ttyACM0"), QString(), QStringLiteral("USB Modem")},
        {QStringLiteral("/dev/ttyS0"), QString(), QString()},
    };
    qputenv("ZELMORAN_COM5", "/dev/ttyUSB1");
    const QStringList tips = PortTooltips(6, listed);
    qunsetenv("ZELMORAN_COM5");
    QCOMPARE(tips, (QStringList{QStringLiteral("/dev/ttyUSB0 — FTDI FT232R USB UART"),
                                QStringLiteral("/dev/ttyUSB1 — Prolific USB-Serial Controller"),
                                QStringLiteral("/dev/ttyACM0 — USB Modem"), QStringLiteral("/dev/ttyS0"),
                                QStringLiteral("/dev/ttyUSB1 — Prolific USB-Serial Controller"),
                                zel::test::open_failure::kNoDeviceTooltip.arg(6)}));
  }
};

QTEST_GUILESS_MAIN(PortNamesTest)
#include "test_port_names.moc"
