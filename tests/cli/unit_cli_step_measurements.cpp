// The figures the steps measure, read from the module's answers: the CSQ
// figure and its dBm, and the operator's name (GBK on the wire).

#include "cli/step_measurements.h"

#include <QtTest>

using zel::cli::StepMeasurements;

class UnitCliStepMeasurements : public QObject {
  Q_OBJECT

 private slots:
  void signal_data();
  void signal();
  void operatorName_data();
  void operatorName();
};

void UnitCliStepMeasurements::signal_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<int>("figure");  // -1: none
  QTest::addColumn<int>("dbm");     // 0: none

  // The dBm is -113 plus twice the figure: 23 gives -67, 0 gives -113, 31 gives -51 and 7 gives
  // -99.
  QTest::newRow("normal") << QByteArray("\r\n+CSQ: 23,99\r\n\r\nOK\r\n") << 23 << -67;
  QTest::newRow("no blank, weakest") << QByteArray("+CSQ:0,0\r\n") << 0 << -113;
  QTest::newRow("strongest") << QByteArray("+CSQ: 31,99\r\n") << 31 << -51;
  // 99 is read as a figure but has no dBm, so SignalDbm gives none and the 0 sentinel is compared.
  QTest::newRow("not known") << QByteArray("+CSQ: 99,99\r\n") << 99 << 0;
  // A figure is read only when digits come before a comma.
  QTest::newRow("no comma") << QByteArray("+CSQ: 23\r\n") << -1 << 0;
  QTest::newRow("no figure") << QByteArray("+CSQ: ,99\r\n") << -1 << 0;
  // Lines other than +CSQ before it are passed over.
  QTest::newRow("a notice before it") << QByteArray("+CREG: 1\r\n+CSQ: 7,99\r\n") << 7 << -99;
}

void UnitCliStepMeasurements::signal() {
  QFETCH(QByteArray, answer);
  QFETCH(int, figure);
  QFETCH(int, dbm);
  const std::optional<int> got = StepMeasurements::SignalFigure(answer);
  QCOMPARE(got.value_or(-1), figure);
  // SignalDbm is called only when a figure was read, so rows without one check only the -1.
  if (got) QCOMPARE(StepMeasurements::SignalDbm(*got).value_or(0), dbm);
}

void UnitCliStepMeasurements::operatorName_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("name");

  QTest::newRow("registered") << QByteArray("\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n")
                              << "CHINA MOBILE";
  // 中国移动 in GBK.
  QTest::newRow("GBK name") << QByteArray("+COPS: 0,0,\"\xd6\xd0\xb9\xfa\xd2\xc6\xb6\xaf\"\r\n")
                            << QString::fromUtf8("中国移动");
  // Without a quoted third field, or with an unclosed quote, the name comes back empty.
  QTest::newRow("not registered") << QByteArray("+COPS: 0\r\n\r\nOK\r\n") << "";
  QTest::newRow("an unclosed quote") << QByteArray("+COPS: 0,0,\"CHINA\r\n") << "";
}

void UnitCliStepMeasurements::operatorName() {
  QFETCH(QByteArray, answer);
  QFETCH(QString, name);
  QCOMPARE(StepMeasurements::OperatorName(answer), name);
}

QTEST_GUILESS_MAIN(UnitCliStepMeasurements)
#include "unit_cli_step_measurements.moc"
