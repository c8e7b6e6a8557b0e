#pragma once
// What the operator reads and what goes over the line, spelled out once for
// every test. Nothing here comes from the system's own texts or wire strings:
// a test that compares against these catches a changed character on either
// side. Texts are written in UTF-8 and converted to GBK by Qt's codec (not by
// the system's helper); wire strings are ASCII bytes as they travel.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTextCodec>

namespace zel::expected {

// ---------------------------------------------------------------------------
// Conversion

// The GBK bytes of a UTF-8 literal.
inline QByteArray Gbk(const char* utf8) {
  return QTextCodec::codecForName("GBK")->fromUnicode(QString::fromUtf8(utf8));
}
// What a widget shows for GBK bytes.
inline QString Shown(const QByteArray& gbk) { return QTextCodec::codecForName("GBK")->toUnicode(gbk); }

#define ZEL_EXPECTED_TEXT(name, utf8)                 \
  inline const QByteArray& name() {                   \
    static const QByteArray text = Gbk(utf8);         \
    return text;                                      \
  }

// ---------------------------------------------------------------------------
// Monitor labels
ZEL_EXPECTED_TEXT(PcLabel, "\r\nPC：\r\n")
ZEL_EXPECTED_TEXT(GprsLabel, "\r\nGPRS：")
ZEL_EXPECTED_TEXT(GprsLabelBreak, "\r\nGPRS：\r\n")

// Status label
ZEL_EXPECTED_TEXT(StatusEchoOff, "通信状态显示：关闭回显成功！")
ZEL_EXPECTED_TEXT(StatusPictureUploaded, "通信状态显示：图片上传成功！")
ZEL_EXPECTED_TEXT(StatusRate9600Set, "设置临时波特率9600成功！")
ZEL_EXPECTED_TEXT(StatusConnected, "设备已连接.")
ZEL_EXPECTED_TEXT(StatusPictureChosen, "设备已连接")
// The module restarted in the middle of a picture: the upload was cut short.
ZEL_EXPECTED_TEXT(StatusUploadCutByRestart, "通信状态显示：模块重启，上传中断！")
// "上传" count "字节", the stream's progress in the status label.
inline QByteArray StatusUploaded(int count) { return Gbk("上传") + QByteArray::number(count) + Gbk("字节"); }

// Connection-test verdicts
ZEL_EXPECTED_TEXT(VerdictSimPresent, "\r\n已检测到SIM卡\r\n")
ZEL_EXPECTED_TEXT(VerdictRegistered, "\r\n注册网络正常\r\n")
ZEL_EXPECTED_TEXT(VerdictSignalNormal, "\r\n信号强度正常\r\n")

// Picture and MMS messages
// "\r\n图片长度" length "\r\n", written for every picture that could be opened.
inline QByteArray PictureLengthLine(qint64 length) {
  return Gbk("\r\n图片长度") + QByteArray::number(length) + "\r\n";
}
ZEL_EXPECTED_TEXT(PictureTooLarge, "\r\n图片大小超过最大发送字节100K！\r\n")
ZEL_EXPECTED_TEXT(PictureNotUploaded, "\r\n请先上传图片！\r\n")

// Window and message boxes
ZEL_EXPECTED_TEXT(WindowCaption, "彩信模块测试工具 Zelmoran")
ZEL_EXPECTED_TEXT(OutOfMemory, "内存不足，程序无法继续运行，即将退出。")

#undef ZEL_EXPECTED_TEXT

// Standard error of a window that cannot be created: one line, the toolkit's
// reason in brackets after this.
inline constexpr QByteArrayView kNoDisplayLineStart =
    "zelmoran: cannot create the window, no display can be used (";

// ---------------------------------------------------------------------------
// The line: what the tool sends

inline constexpr QByteArrayView kEchoOff = "ATE0\r\n";
inline constexpr QByteArrayView kSimQuery = "AT+ESIMS?\r\n";
inline constexpr QByteArrayView kOperatorQuery = "AT+COPS?\r\n";
inline constexpr QByteArrayView kSignalQuery = "AT+CSQ\r\n";
inline constexpr QByteArrayView kRate9600 = "AT+IPR=9600\r\n";
inline constexpr QByteArrayView kUploadStart = "AT^MMSUPSTART\r\n";  // 15 bytes
inline constexpr QByteArrayView kUploadEnd = "AT^MMSUPEND\r\n";      // 13 bytes
inline constexpr QByteArrayView kUploadEndWord = "AT^MMSUPEND";

// The line: what the module answers

inline constexpr QByteArrayView kBanner = "+EIND: 128  ready!";  // two spaces before "ready!"
inline constexpr QByteArrayView kEchoOffConfirmed = "ATE0\r\n\r\nOK\r\n";
inline constexpr QByteArrayView kOk = "\r\nOK\r\n";
inline constexpr QByteArrayView kPictureUploadOk = "\r\nPICTURE UPLOAD OK\r\n";

}  // namespace zel::expected
