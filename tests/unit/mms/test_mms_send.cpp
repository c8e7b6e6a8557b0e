// Ordering the uploaded picture to be sent as an MMS.

#include "mms_rig.h"

#include <QtTest>

using namespace zel;
using namespace zel::test;

// Checks what SendMms refuses before writing, the exact command it builds, and how each kind of
// module answer ends the send.
class MmsSendTest : public QObject {
  Q_OBJECT

 private slots:
  void refusedOrSent_data();
  void refusedOrSent();
  void outcome_data();
  void outcome();
};

// An empty message column means the send passes every check and the command column is the exact
// write. Otherwise the message is the one line logged, and nothing is written.
void MmsSendTest::refusedOrSent_data() {
  QTest::addColumn<QString>("recipients");
  QTest::addColumn<QString>("title");
  QTest::addColumn<bool>("uploaded");
  QTest::addColumn<QByteArray>("message");  // empty: the command goes out
  QTest::addColumn<QByteArray>("command");

  const QByteArray badRecipients = expected::InvalidRecipients();
  const QByteArray noPicture = expected::PictureNotUploaded();
  const QByteArray badTitle = expected::TitleNotSendable();
  // A character the rows use as one that GBK cannot encode, in the recipients or in the title.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

  QTest::newRow("dash alone") << "-"
                              << "" << true << badRecipients << QByteArray();
  QTest::newRow("number with dashes") << "138-0000-0000"
                                      << "" << true << badRecipients << QByteArray();
  // An empty recipient list is refused even when a title is given.
  QTest::newRow("empty, with a title") << ""
                                       << "Hi" << true << badRecipients << QByteArray();
  // ";" would end the recipients there and make the rest the title.
  QTest::newRow("semicolon between numbers") << "13800000000;13900000000"
                                             << "" << true << badRecipients << QByteArray();
  QTest::newRow("semicolon, with a title") << "13800000000;"
                                           << "Hi" << true << badRecipients << QByteArray();
  // Recipients are checked before the picture: a bad list is reported even when no picture was
  // uploaded.
  QTest::newRow("semicolon before missing picture") << ";"
                                                    << "" << false << badRecipients << QByteArray();
  // Line breaks, bare carriage returns included, are refused in the recipients just as in the
  // title.
  QTest::newRow("two lines") << "13800000000\n13900000000"
                             << "" << true << badRecipients << QByteArray();
  QTest::newRow("carriage return") << "13800000000\r"
                                   << "" << true << badRecipients << QByteArray();
  QTest::newRow("outside GBK") << "13800000000" + emoji << "" << true << badRecipients
                               << QByteArray();
  QTest::newRow("bad recipients before missing picture")
      << "-"
      << "" << false << badRecipients << QByteArray();
  QTest::newRow("no picture") << "13800000000"
                              << "" << false << noPicture << QByteArray();
  QTest::newRow("title outside GBK") << "13800000000"
                                     << "Hi" + emoji << true << badTitle << QByteArray();
  // A title carrying CR LF and a second command is refused as a whole, so nothing after the break
  // reaches the port.
  QTest::newRow("title with a line break") << "13800000000"
                                           << "a\r\nAT+CFUN=0" << true << badTitle << QByteArray();
  // The recipient check does not ask for digits: commas or spaces alone pass and go out as typed.
  QTest::newRow("commas only") << ",,,"
                               << "" << true << QByteArray() << QByteArray("AT^MMSSEND=,,,\r\n");
  QTest::newRow("spaces only") << "  "
                               << "" << true << QByteArray() << QByteArray("AT^MMSSEND=  \r\n");
  // With no title the command ends right after the recipients with no semicolon; a title follows a
  // single semicolon.
  QTest::newRow("one number, no title")
      << "13800000000"
      << "" << true << QByteArray() << QByteArray("AT^MMSSEND=13800000000\r\n");
  QTest::newRow("two recipients and a title")
      << "13800000000,a@b.com"
      << "Hello" << true << QByteArray() << QByteArray("AT^MMSSEND=13800000000,a@b.com;Hello\r\n");
  // The title is written as its GBK bytes, not as UTF-8.
  QTest::newRow("Chinese title in GBK")
      << "13800000000" << QString::fromUtf8("你好") << true << QByteArray()
      << QByteArray("AT^MMSSEND=13800000000;") + Gbk("你好") + "\r\n";
}

void MmsSendTest::refusedOrSent() {
  QFETCH(QString, recipients);
  QFETCH(QString, title);
  QFETCH(bool, uploaded);
  QFETCH(QByteArray, message);
  QFETCH(QByteArray, command);
  MmsRig rig;
  rig.panel.recipients = recipients;
  rig.panel.title = title;
  // The uploaded flag is set directly, without streaming a picture, so only the send's own checks
  // are exercised.
  rig.dialogue.SetPictureUploaded(uploaded);

  rig.sender.SendMms();

  const bool sent = message.isEmpty();
  // Exactly one line is logged either way: the sent command, or the refusal message.
  QCOMPARE(rig.panel.appends, QList<QByteArray>{sent ? Sent(command) : message});
  QCOMPARE(rig.port.writes, sent ? QList<QByteArray>{command} : QList<QByteArray>{});
  // Every MMS needs its own upload; a refusal keeps the picture.
  QCOMPARE(rig.dialogue.PictureUploaded(), sent ? false : uploaded);
  // The action buttons are disabled only while a send is under way; a refusal leaves them enabled.
  QVERIFY(rig.panel.AllActionButtonsDisabled(sent));
  // Neither path sets a status here; statuses come only from the module's answers, as the outcome
  // rows show.
  QVERIFY(rig.panel.statuses.isEmpty());
}

// The interim SENDING line sets its own status before the outcome; a plain ERROR or a +CMS ERROR
// goes straight to the failed status without it.
void MmsSendTest::outcome_data() {
  QTest::addColumn<QByteArray>("module");
  QTest::addColumn<QList<QByteArray>>("replies");
  QTest::addColumn<QList<QByteArray>>("statuses");
  namespace ex = zel::expected;
  const QByteArray sending = "\r\nMMS SENDING...\r\n", event = "\r\n+CGEV: ME PDN ACT 1\r\n";
  // A packet-domain event between the interim line and the outcome is a
  // notice: the outcome still shows, and the buttons come back.
  QTest::newRow("sent, an event before the outcome")
      << sending + event + "\r\nMMS SEND OK\r\n"
      << QList<QByteArray>{Replied(sending), Replied(event), Replied("\r\nMMS SEND OK\r\n")}
      << QList<QByteArray>{ex::StatusMmsSending(), ex::StatusMmsSent()};
  QTest::newRow("failed") << sending + "\r\nMMS SEND FAIL\r\n"
                          << QList<QByteArray>{Replied(sending), Replied("\r\nMMS SEND FAIL\r\n")}
                          << QList<QByteArray>{ex::StatusMmsSending(), ex::StatusMmsFailed()};
  // A failure the module states ends the send as a failed one.
  QTest::newRow("ERROR") << QByteArray("\r\nERROR\r\n")
                         << QList<QByteArray>{Replied("\r\nERROR\r\n")}
                         << QList<QByteArray>{ex::StatusMmsFailed()};
  // A +CMS ERROR counts as a stated failure, just as ERROR does.
  QTest::newRow("+CMS ERROR") << QByteArray("\r\n+CMS ERROR: 500\r\n")
                              << QList<QByteArray>{Replied("\r\n+CMS ERROR: 500\r\n")}
                              << QList<QByteArray>{ex::StatusMmsFailed()};
}

void MmsSendTest::outcome() {
  QFETCH(QByteArray, module);
  QFETCH(QList<QByteArray>, replies);
  QFETCH(QList<QByteArray>, statuses);
  MmsRig rig;
  rig.panel.recipients = "13800000000";
  rig.dialogue.SetPictureUploaded(true);
  rig.sender.SendMms();
  // While the command waits for its outcome, every action button stays disabled.
  QVERIFY(rig.panel.AllActionButtonsDisabled(true));
  rig.Feed(module);
  // mid(1) skips the logged command itself, leaving only the module's lines in order.
  QCOMPARE(rig.panel.appends.mid(1), replies);
  QCOMPARE(rig.panel.statuses, statuses);
  QVERIFY(rig.panel.AllActionButtonsDisabled(false));
  // The outcome line completes the send's wait, so nothing is left pending on the channel.
  QCOMPARE(rig.dialogue.Channel().PendingCount(), 0);
}

QTEST_GUILESS_MAIN(MmsSendTest)
#include "test_mms_send.moc"
