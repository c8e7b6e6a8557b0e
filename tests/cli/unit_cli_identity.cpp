// The module's identity read from its answers to AT+CGSN and AT+CGMR, in
// the shapes real modules give them: bare or after the command's name,
// quoted, after an echo or a line said on its own; an error or no value
// leaves it unknown. And the two questions in turn.

#include "cli/identity.h"

#include <QtTest>

using zel::cli::IdentityQuestions;
using zel::cli::IdentityValue;

class UnitCliIdentity : public QObject {
  Q_OBJECT

 private slots:
  void values_data();
  void values();
  void questionsInTurn();
  void unansweredQuestion();
};

void UnitCliIdentity::values_data() {
  QTest::addColumn<QByteArray>("command");
  QTest::addColumn<QByteArray>("prefix");
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("value");

  const QByteArray cgsn = "AT+CGSN\r\n", cgmr = "AT+CGMR\r\n";
  QTest::newRow("bare serial number")
      << cgsn << QByteArray("+CGSN:") << QByteArray("\r\n490154203237518\r\n\r\nOK\r\n")
      << "490154203237518";
  QTest::newRow("after the name") << cgsn << QByteArray("+CGSN:")
                                  << QByteArray("\r\n+CGSN: 356938035643809\r\n\r\nOK\r\n")
                                  << "356938035643809";
  QTest::newRow("after the name, quoted")
      << cgsn << QByteArray("+CGSN:") << QByteArray("\r\n+CGSN: \"356938035643809\"\r\n\r\nOK\r\n")
      << "356938035643809";
  QTest::newRow("after its echo") << cgsn << QByteArray("+CGSN:")
                                  << QByteArray("AT+CGSN\r\r\n490154203237518\r\n\r\nOK\r\n")
                                  << "490154203237518";
  QTest::newRow("after a line said on its own")
      << cgsn << QByteArray("+CGSN:")
      << QByteArray("\r\n+CREG: 1\r\n\r\n490154203237518\r\n\r\nOK\r\n") << "490154203237518";
  // Codes without a '+' of their own, before and after the value.
  QTest::newRow("after a RING")
      << cgmr << QByteArray("+CGMR:")
      << QByteArray("\r\nRING\r\n\r\nMODSIM_V1.0\r\n\r\nNO CARRIER\r\n\r\nOK\r\n") << "MODSIM_V1.0";
  QTest::newRow("bare revision with its own label")
      << cgmr << QByteArray("+CGMR:") << QByteArray("\r\nRevision:1418B04SIM800C24\r\n\r\nOK\r\n")
      << "Revision:1418B04SIM800C24";
  QTest::newRow("revision after the name")
      << cgmr << QByteArray("+CGMR:") << QByteArray("\r\n+CGMR: EC25EFAR06A06M4G\r\n\r\nOK\r\n")
      << "EC25EFAR06A06M4G";
  QTest::newRow("control bytes dropped")
      << cgmr << QByteArray("+CGMR:") << QByteArray("\r\nV1\x01.0\x7f\r\n\r\nOK\r\n") << "V1.0";
  QTest::newRow("ERROR") << cgsn << QByteArray("+CGSN:") << QByteArray("\r\nERROR\r\n")
                         << "unknown";
  QTest::newRow("+CME ERROR") << cgmr << QByteArray("+CGMR:") << QByteArray("\r\n+CME ERROR: 4\r\n")
                              << "unknown";
  QTest::newRow("only OK") << cgsn << QByteArray("+CGSN:") << QByteArray("\r\nOK\r\n") << "unknown";
  QTest::newRow("the name without a value")
      << cgsn << QByteArray("+CGSN:") << QByteArray("\r\n+CGSN: \r\n\r\nOK\r\n") << "unknown";
}

void UnitCliIdentity::values() {
  QFETCH(QByteArray, command);
  QFETCH(QByteArray, prefix);
  QFETCH(QByteArray, answer);
  QFETCH(QString, value);
  QCOMPARE(IdentityValue(answer, command, prefix), value);
}

// Each answer settles its own question: then the next question, then none.
void UnitCliIdentity::questionsInTurn() {
  IdentityQuestions questions;
  QCOMPARE(questions.NextCommand(), QByteArray("AT+CGSN\r\n"));
  questions.Answered("\r\n+CGSN: 490154203237518\r\n\r\nOK\r\n");
  // Nothing more is taken for an answered question.
  questions.Answered("\r\n+CGSN: 861234567890123\r\n\r\nOK\r\n");
  QCOMPARE(questions.NextCommand(), QByteArray("AT+CGMR\r\n"));
  questions.Answered("\r\nOK-LOOKING BUT NOT OK\r\n\r\nOK\r\n");
  QCOMPARE(questions.NextCommand(), QByteArray());
  QCOMPARE(questions.Identity().serial, QString("490154203237518"));
  QCOMPARE(questions.Identity().revision, QString("OK-LOOKING BUT NOT OK"));
}

void UnitCliIdentity::unansweredQuestion() {
  IdentityQuestions questions;
  questions.NextCommand();
  questions.GiveUp();
  // An answer after the question was given up is no longer its own.
  questions.Answered("\r\n490154203237518\r\n\r\nOK\r\n");
  questions.NextCommand();
  questions.Answered("\r\nERROR\r\n");
  QCOMPARE(questions.NextCommand(), QByteArray());
  QCOMPARE(questions.Identity().serial, QString("unknown"));
  QCOMPARE(questions.Identity().revision, QString("unknown"));
  QCOMPARE(questions.Identity().Fields(),
           (QJsonObject{{"serial", "unknown"}, {"revision", "unknown"}}));
}

QTEST_GUILESS_MAIN(UnitCliIdentity)
#include "unit_cli_identity.moc"
