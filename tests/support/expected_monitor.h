#pragma once
// The monitor's texts and its context menu, spelled out for the tests: UTF-8
// literals converted to GBK here, module bytes as written on the wire.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextCodec>

namespace zel::test::monitor {

inline QByteArray Gbk(const QString& text) { return QTextCodec::codecForName("GBK")->fromUnicode(text); }

inline const QByteArray kGprsLabel = Gbk(QStringLiteral("\r\nGPRS："));
inline const QByteArray kPcLabel = Gbk(QStringLiteral("\r\nPC：\r\n"));
// How the window marks bytes that no reply row logs.
inline const QString kUnrecognisedMark = QStringLiteral("未识别的数据：");

// The context menu, top to bottom (separators left out).
inline const QStringList kMenuEntries = {QStringLiteral("复制"), QStringLiteral("全选"),
                                         QStringLiteral("保存监测记录…"), QStringLiteral("显示时间"),
                                         QStringLiteral("显示未识别的数据")};

// Module bytes.
inline const QByteArray kBanner = "+EIND: 128  ready!";
inline const QByteArray kEchoOffCommand = "ATE0\r\n";
inline const QByteArray kUnknownReply = "\r\n+CME ERROR: 10\r\n";
inline const QByteArray kUnknownReplyShown = "\\x0D\\x0A+CME ERROR: 10\\x0D\\x0A";

}  // namespace zel::test::monitor
