// Which device COMn stands for.

#include "serial/port_names.h"
#include "support/expected.h"

#include <QTest>

using namespace zel;

class PortNamesTest : public QObject {
  Q_OBJECT

 private slots:
  // Adapters (ttyUSB, ttyACM) come before other devices, and within each name the trailing number
  // is compared as a number.
  void adaptersComeFirstInNaturalOrder_data() {
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("ordered");
    QTest::newRow("one adapter among UARTs")
        << QStringList{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"}
        << QStringList{"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS1"};
    // Plain string order would put ttyUSB10 before ttyUSB2; here 2 comes first.
    QTest::newRow("numbers, not letters")
        << QStringList{"/dev/ttyUSB10", "/dev/ttyS10", "/dev/ttyUSB2", "/dev/ttyS2"}
        << QStringList{"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyS2", "/dev/ttyS10"};
    // ttyACM0 comes before ttyUSB1, and ttyAMA0, which is not an adapter, comes last.
    QTest::newRow("ACM with USB") << QStringList{"/dev/ttyAMA0", "/dev/ttyUSB1", "/dev/ttyACM0"}
                                  << QStringList{"/dev/ttyACM0", "/dev/ttyUSB1", "/dev/ttyAMA0"};
    QTest::newRow("none") << QStringList{} << QStringList{};
  }
  void adaptersComeFirstInNaturalOrder() {
    QFETCH(QStringList, listed);
    QFETCH(QStringList, ordered);
    QCOMPARE(InComOrder(listed), ordered);
  }

  // What the port box holds, picked or typed, and the port it opens.
  void portBoxTextNamesThePort_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("an entry") << "COM1" << 1;
    QTest::newRow("the last entry") << "COM15" << 15;
    QTest::newRow("typed beyond the entries") << "COM16" << 16;
    QTest::newRow("lower case") << "com3" << 3;
    QTest::newRow("mixed case") << "Com7" << 7;
    QTest::newRow("blanks around") << " COM4 " << 4;
    QTest::newRow("leading zero") << "COM05" << 5;
    QTest::newRow("large") << "COM256" << 256;
    // Text with nothing in it gives port 1, unlike text that names no port, which gives nothing (0
    // after value_or).
    QTest::newRow("empty: no entry") << "" << 1;
    QTest::newRow("blanks only: no entry") << "  " << 1;
    // Text that names no port opens none: 0 here.
    QTest::newRow("COM0") << "COM0" << 0;
    QTest::newRow("no number") << "COM" << 0;
    QTest::newRow("sign") << "COM-2" << 0;
    QTest::newRow("plus sign") << "COM+2" << 0;
    QTest::newRow("blank inside") << "COM 3" << 0;
    QTest::newRow("number alone") << "3" << 0;
    QTest::newRow("trailing letters") << "COM2a" << 0;
    // Only ASCII digits count; full-width digits name no port.
    QTest::newRow("full-width digits") << QStringLiteral("COM１６") << 0;
    // A number too large for 32 bits is refused, not wrapped.
    QTest::newRow("beyond 32 bits") << "COM99999999999" << 0;
    QTest::newRow("a device path") << "/dev/ttyUSB0" << 0;
    QTest::newRow("Windows device name") << "\\\\.\\COM3" << 0;
  }
  void portBoxTextNamesThePort() {
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(PortNumberFromText(text).value_or(0), port);
  }

  void environmentNamesTheDevice() {
    qputenv("ZELMORAN_COM7", "/dev/pts/42");
    // The variable ZELMORAN_COM7 overrides the listed devices for both the device and its tooltip.
    QCOMPARE(PortDevice(7), QStringLiteral("/dev/pts/42"));
    QCOMPARE(PortTooltip(7), QStringLiteral("/dev/pts/42"));
    qunsetenv("ZELMORAN_COM7");
    const QStringList listed = ListedSerialDevices();
    // Without the variable, COM7 is the seventh listed device; value() gives an empty string when
    // fewer are listed, and the tooltip then names the variable to set.
    QCOMPARE(PortDevice(7), listed.value(6));
    if (listed.size() < 7) QVERIFY(PortTooltip(7).contains("ZELMORAN_COM7"));
  }

  // The port box's tooltips, taken together, say what each entry's own does.
  void tooltipsForTheBoxMatchEachEntry() {
    qputenv("ZELMORAN_COM2", "/dev/pts/42");
    QStringList each;
    // Tooltips are 1-based by port, so COM2's override must show at index 1 of the list.
    for (int n = 1; n <= 15; ++n) each << PortTooltip(n);
    const QStringList together = PortTooltips(15);
    qunsetenv("ZELMORAN_COM2");
    QCOMPARE(together, each);
    QCOMPARE(together.value(1), QStringLiteral("/dev/pts/42"));
  }

  // What the system says of each adapter stands beside its device.
  void tooltipsDescribeTheAdapters() {
    // The entries are device, maker and description. The tooltip shows "device — maker
    // description", drops a maker the description already starts with ("Prolific"), and shows the
    // device alone when both are empty.
    const QList<ListedPort> listed = {
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FTDI"), QStringLiteral("FT232R USB UART")},
        {QStringLiteral("/dev/ttyUSB1"), QStringLiteral("Prolific"),
         QStringLiteral("Prolific USB-Serial Controller")},
        {QStringLiteral("/dev/ttyACM0"), QString(), QStringLiteral("USB Modem")},
        {QStringLiteral("/dev/ttyS0"), QString(), QString()},
    };
    // COM5 is redirected to ttyUSB1 and takes that adapter's text; COM6 has no listed device and
    // gets the no-device tooltip.
    qputenv("ZELMORAN_COM5", "/dev/ttyUSB1");
    const QStringList tips = PortTooltips(6, listed);
    qunsetenv("ZELMORAN_COM5");
    QCOMPARE(tips,
             (QStringList{QStringLiteral("/dev/ttyUSB0 — FTDI FT232R USB UART"),
                          QStringLiteral("/dev/ttyUSB1 — Prolific USB-Serial Controller"),
                          QStringLiteral("/dev/ttyACM0 — USB Modem"), QStringLiteral("/dev/ttyS0"),
                          QStringLiteral("/dev/ttyUSB1 — Prolific USB-Serial Controller"),
                          zel::expected::open_failure::kNoDeviceTooltip.arg(6)}));
  }
};

QTEST_GUILESS_MAIN(PortNamesTest)
#include "test_port_names.moc"
