// The port box follows adapters plugged in or pulled out after start: its
// tooltips are brought up to date when the list opens and at every open, and
// every open goes to the device COMn stands for at that moment. (A device
// named by ZELMORAN_COM<n> stands in for an adapter here: the system's own
// list cannot be changed by a test.)

#include "app/app.h"
#include "serial/serial_port.h"
#include "support/expected.h"
#include "support/gui_support.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace ex = zel::expected::open_failure;

class PortListTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void openingTheListFollowsDevicesThatCameAndWent();
  void everyOpenTakesTheDeviceOfTheMomentAndShowsIt();

 private:
  QString Tip(zel::App& app, int n) {
    return app.Window().PortBox()->itemData(n - 1, Qt::ToolTipRole).toString();
  }
  void OpenList(zel::App& app) {
    QComboBox* box = app.Window().PortBox();
    box->showPopup();
    box->hidePopup();
  }
};

void PortListTest::init() {
  for (int n = 1; n <= 15; ++n) qunsetenv(("ZELMORAN_COM" + QByteArray::number(n)).constData());
}

void PortListTest::openingTheListFollowsDevicesThatCameAndWent() {
  zel::App app;
  app.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&app.Window()));
  // COM15: past every device this machine lists.
  QCOMPARE(Tip(app, 15), ex::kNoDeviceTooltip.arg(15));

  zel::test::PtyPeer plugged;
  QVERIFY(plugged.Valid());
  qputenv("ZELMORAN_COM15", plugged.SlavePathBytes());
  QCOMPARE(Tip(app, 15), ex::kNoDeviceTooltip.arg(15));  // nothing polls behind the operator's back
  OpenList(app);
  QCOMPARE(Tip(app, 15), plugged.SlavePath());

  qunsetenv("ZELMORAN_COM15");
  OpenList(app);
  QCOMPARE(Tip(app, 15), ex::kNoDeviceTooltip.arg(15));
}

void PortListTest::everyOpenTakesTheDeviceOfTheMomentAndShowsIt() {
  zel::test::PtyPeer first, second;
  QVERIFY(first.Valid() && second.Valid());
  qputenv("ZELMORAN_COM1", first.SlavePathBytes());
  zel::App app;
  app.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&app.Window()));
  QCOMPARE(Tip(app, 1), first.SlavePath());

  // The first adapter is pulled out and another takes COM1.
  qputenv("ZELMORAN_COM1", second.SlavePathBytes());
  QTest::mouseClick(app.Window().ToggleButton(), Qt::LeftButton);
  QVERIFY(app.Port().IsOpen());
  QCOMPARE(Tip(app, 1), second.SlavePath());
  QCOMPARE(app.Window().PortBox()->toolTip(), second.SlavePath());
  QCOMPARE(second.ReadFor(5000, 6), QByteArray("ATE0\r\n"));
  QCOMPARE(first.ReadAvailable(), QByteArray());
  QTest::mouseClick(app.Window().ToggleButton(), Qt::LeftButton);
  QVERIFY(!app.Port().IsOpen());
}

QTEST_MAIN(PortListTest)
#include "test_port_list.moc"
