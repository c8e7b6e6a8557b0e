// The AT dialogue through the real window and the simulated module: the
// start-up banner, the connection-test chain, and the temporary rate switch
// with the reopen at the new and at the old rate.

#include "support/app_rig.h"
#include "support/cpu_time.h"
#include "support/expected.h"
#include "support/module_answer.h"
#include "support/monitor_text.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using zel::ActionButton;
using zel::test::Answer;
using zel::test::AppRig;
using zel::test::Bytes;
using zel::test::Replied;
using zel::test::Sent;
using zel::ui::ControlState;
namespace expected = zel::expected;

class E2eDialogueTest : public QObject {
  Q_OBJECT

 private slots:
  void bannerLeadsToEchoOffConfirmed();
  void connectionTestChain_data();
  void connectionTestChain();
  void rateSwitchThenReopen_data();
  void rateSwitchThenReopen();
};

void E2eDialogueTest::bannerLeadsToEchoOffConfirmed() {
  // A module that still echoes and has not yet answered: it swallows the
  // open's ATE0 (only its echo comes back), announces itself, and confirms
  // the echo-off that the banner sets off only when the test says so.
  AppRig rig;
  QVERIFY(rig.Start({"--no-banner", "--silent-on", "ATE0"}));
  QVERIFY(rig.OpenPort());
  QVERIFY(!rig.NextEvent("cmd ATE0").isEmpty());
  QCOMPARE(rig.Status(), expected::StatusConnected());

  rig.Sim().Command("banner");
  QVERIFY(!rig.NextEvent("banner").isEmpty());
  QVERIFY(!rig.NextEvent("cmd ATE0").isEmpty());  // sent because of the banner
  const QByteArray echoOff = Bytes(expected::kEchoOff);
  // The unanswered echo stood in the buffer and is logged with the banner.
  const QByteArray afterBanner =
      Sent(echoOff) + Replied(echoOff + "\r\n" + Bytes(expected::kBanner)) + Sent(echoOff);
  QTRY_COMPARE(rig.Monitor(), afterBanner);
  QCOMPARE(rig.Status(), expected::StatusConnected());

  rig.Say(expected::kOk);
  QTRY_COMPARE(rig.Status(), expected::StatusEchoOff());
  QCOMPARE(rig.Monitor(),
           afterBanner + expected::GprsLabelBreak() + Bytes(expected::kEchoOffConfirmed));
}

void E2eDialogueTest::connectionTestChain_data() {
  QTest::addColumn<QStringList>("moduleArgs");
  QTest::addColumn<QByteArray>("monitor");
  QTest::addColumn<QByteArrayList>("commands");

  const QByteArray simQuery = Bytes(expected::kSimQuery);
  const QByteArray copsQuery = Bytes(expected::kOperatorQuery);
  const QByteArray csqQuery = Bytes(expected::kSignalQuery);
  const QByteArray simYes =
      Sent(simQuery) + Replied(Answer("+ESIMS: 1")) + expected::VerdictSimPresent();
  const QByteArray registered = Sent(copsQuery) + Replied(Answer("+COPS: 0,0,\"CHINA MOBILE\"")) +
                                expected::VerdictRegistered();
  auto signal = [&](const char* figure, const QByteArray& verdict) {
    return Sent(csqQuery) + Replied(Answer(QByteArray("+CSQ: ") + figure + ",99")) + verdict;
  };
  const QByteArrayList all = {"cmd AT+ESIMS?", "cmd AT+COPS?", "cmd AT+CSQ"};

  QTest::newRow("SIM, registered, signal 23")
      << QStringList{} << simYes + registered + signal("23", expected::VerdictSignalNormal())
      << all;
  QTest::newRow("signal 5") << QStringList{"--csq", "5"}
                            << simYes + registered + signal("5", expected::VerdictSignalAbnormal())
                            << all;
  QTest::newRow("signal 99") << QStringList{"--csq", "99"}
                             << simYes + registered +
                                    signal("99", expected::VerdictSignalAbnormal())
                             << all;
  QTest::newRow("no SIM") << QStringList{"--no-sim"}
                          << Sent(simQuery) + Replied(Answer("+ESIMS: 0")) +
                                 expected::VerdictSimAbsent()
                          << QByteArrayList{"cmd AT+ESIMS?"};
  // Not registered: no verdict line, and the chain ends.
  QTest::newRow("not registered") << QStringList{"--unregistered"}
                                  << simYes + Sent(copsQuery) + Replied(Answer("+COPS: 0"))
                                  << QByteArrayList{"cmd AT+ESIMS?", "cmd AT+COPS?"};
}

void E2eDialogueTest::connectionTestChain() {
  QFETCH(QStringList, moduleArgs);
  QFETCH(QByteArray, monitor);
  QFETCH(QByteArrayList, commands);

  AppRig rig;
  QVERIFY(rig.Start(moduleArgs << "--no-banner"));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  QVERIFY(!rig.NextEvent("cmd ATE0").isEmpty());
  rig.ClickClear();

  rig.Click(ActionButton::Test);
  for (const QByteArray& command : commands) QCOMPARE(rig.NextEvent("cmd "), command);
  QTRY_COMPARE(rig.Monitor(), monitor);
  // The test leaves the status and the buttons alone.
  QCOMPARE(rig.Status(), expected::StatusEchoOff());
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));

  // Nothing was sent after the last step: the module heard no further command.
  QVERIFY(rig.ClosePort());
  for (const QByteArray& event : rig.Sim().Events()) {
    if (event.startsWith("cmd ")) QVERIFY2(event == "cmd ATE0" || commands.contains(event), event);
  }
  QCOMPARE(rig.Monitor(), monitor);
}

void E2eDialogueTest::rateSwitchThenReopen_data() {
  QTest::addColumn<QString>("reopenRate");
  QTest::newRow("at the module's new rate") << QStringLiteral("115200");
  QTest::newRow("at the old rate") << QStringLiteral("9600");
}

void E2eDialogueTest::rateSwitchThenReopen() {
  QFETCH(QString, reopenRate);

  AppRig rig;
  QVERIFY(rig.Start({"--no-banner"}));
  QVERIFY(rig.OpenAndConfirmEchoOff());
  rig.ClickClear();

  QCOMPARE(rig.Button(ActionButton::TempBaud)->text(), QStringLiteral("115200bps"));
  rig.Click(ActionButton::TempBaud);
  QCOMPARE(rig.Button(ActionButton::TempBaud)->text(), QStringLiteral("9600bps"));
  QCOMPARE(rig.NextEvent("rate "), QByteArray("rate 115200"));
  QTRY_COMPARE(rig.ControlState(), std::optional(ControlState::PortClosed));
  QCOMPARE(rig.Status(), expected::StatusRate115200Set());
  QCOMPARE(rig.Monitor(), Sent(expected::kRate115200) + Replied(expected::kOk));
  QVERIFY(!rig.app().Port().IsOpen());
  QVERIFY(!rig.NextEvent("close").isEmpty());
  // The rate box is the operator's: the switch left it as it was.
  QCOMPARE(rig.Window().RateBox()->currentText(), QStringLiteral("9600"));

  rig.Window().RateBox()->setCurrentIndex(rig.Window().RateBox()->findText(reopenRate));
  rig.ClickClear();
  QVERIFY(rig.OpenPort());
  QCOMPARE(rig.app().Port().Settings().baudRate, reopenRate.toInt());

  if (reopenRate == QLatin1String("115200")) {
    QVERIFY(!rig.NextEvent("cmd ATE0").isEmpty());
    QTRY_COMPARE(rig.Status(), expected::StatusEchoOff());
    QCOMPARE(rig.Monitor(), Sent(expected::kEchoOff) + expected::GprsLabelBreak() +
                                Bytes(expected::kEchoOffConfirmed));
    return;
  }

  // At 9600 the module hears noise, and what it says arrives as junk.
  QCOMPARE(rig.NextEventNumber("ignored"), qint64(expected::kEchoOff.size()));
  qint64 received = 0;
  rig.SetTap([&received](uint8_t) { ++received; });
  rig.Say(expected::kOk);
  rig.Sim().Command("banner");
  const qint64 junk = rig.NextEventNumber("garbled") + rig.NextEventNumber("garbled");
  QVERIFY(junk > 0);
  QTRY_COMPARE(received, junk);
  rig.SetTap({});
  QCOMPARE(rig.Monitor(), Sent(expected::kEchoOff));
  QCOMPARE(rig.Status(), expected::StatusConnected());
  QCOMPARE(rig.ControlState(), std::optional(ControlState::PortOpen));
}

QTEST_MAIN(E2eDialogueTest)
#include "test_e2e_dialogue.moc"
