#pragma once
// What zelmoran-cli must print and put on the wire, spelled out: the
// window's words in UTF-8 as the console prints them, and the command
// bytes the module must receive. Never taken from the tool's own tables.

#include <QByteArray>
#include <QString>

namespace zel::test::cli {

// The window's words, one per line of output.
inline QString Connected() { return QStringLiteral("设备已连接."); }
inline QString EchoOff() { return QStringLiteral("通信状态显示：关闭回显成功！"); }
inline QString SimPresent() { return QStringLiteral("已检测到SIM卡"); }
inline QString SimAbsent() { return QStringLiteral("未检测到SIM卡"); }
inline QString Registered() { return QStringLiteral("注册网络正常"); }
inline QString SignalNormal() { return QStringLiteral("信号强度正常"); }
inline QString SignalAbnormal() { return QStringLiteral("信号强度异常"); }
inline QString PictureLength() { return QStringLiteral("图片长度"); }
inline QString PictureUploaded() { return QStringLiteral("通信状态显示：图片上传成功！"); }
inline QString FileSystemError() { return QStringLiteral("通信状态显示：文件系统错误！"); }
inline QString MmsSending() { return QStringLiteral("通信状态显示：正在发送中..."); }
inline QString MmsSent() { return QStringLiteral("通信状态显示：彩信发送成功！"); }
inline QString MmsFailed() { return QStringLiteral("通信状态显示：彩信发送失败！"); }
inline QString Rate9600Set() { return QStringLiteral("设置临时波特率9600成功！"); }
inline QString Rate115200Set() { return QStringLiteral("设置临时波特率115200成功！"); }
inline QString Disconnected() { return QStringLiteral("设备已断开."); }
inline QString OpenFailed() { return QStringLiteral("串口打开失败"); }
inline QString PictureTooLarge() { return QStringLiteral("图片大小超过最大发送字节100K！"); }
inline QString InvalidRecipients() { return QStringLiteral("请填写有效的手机号码或者是邮箱！"); }

// The runner's own words.
inline QString NotRegistered() { return QStringLiteral("not registered on a network"); }

// Bytes on the wire, host to module.
inline QByteArray EchoOffCommand() { return QByteArrayLiteral("ATE0\r\n"); }
inline QByteArray ConnectionTestQueries() {
  return QByteArrayLiteral("AT+ESIMS?\r\nAT+COPS?\r\nAT+CSQ\r\n");
}
inline QByteArray UploadStartCommand() { return QByteArrayLiteral("AT^MMSUPSTART\r\n"); }
inline QByteArray UploadEndCommand() { return QByteArrayLiteral("AT^MMSUPEND\r\n"); }
inline QByteArray MmsSendPrefix() { return QByteArrayLiteral("AT^MMSSEND="); }
inline QByteArray Rate115200Command() { return QByteArrayLiteral("AT+IPR=115200\r\n"); }
inline QByteArray Rate9600Command() { return QByteArrayLiteral("AT+IPR=9600\r\n"); }

// Bytes on the wire, module to host, as an AT reply's lines.
inline QString SignalAnswerLine() { return QStringLiteral("+CSQ: 23,99"); }

// A port's closing line: "ok: " or "failed (code): " before the reason.
inline QString Ok(const QString& reason) { return QStringLiteral("ok: ") + reason; }
inline QString Failed(int code, const QString& reason) {
  return QStringLiteral("failed (%1): %2").arg(code).arg(reason);
}

}  // namespace zel::test::cli
