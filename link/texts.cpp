/*
 * Defines each of the system's own texts as a function that returns a reference to GBK bytes. Each
 * function encodes its UTF-8 literal with gbk::Encode on its first call and keeps the result, so
 * later calls cost nothing and every caller shares the same bytes.
 */
#include "link/texts.h"

#include "link/gbk.h"

namespace zel::texts {

// The function-local static is built on the first call, and C++ makes that step thread-safe. The
// returned reference stays valid until the program ends, so a caller may keep it, as ReplyRow's
// label and status pointers do.
#define ZEL_TEXT(name, utf8)                                          \
  const QByteArray& name() {                                          \
    static const QByteArray text = gbk::Encode(QStringLiteral(utf8)); \
    return text;                                                      \
  }

// The labels begin with a line break so each monitor entry starts on a new line. GprsLabelBreak
// also ends with one, so the reply after it starts a fresh line.
ZEL_TEXT(PcLabel, "\r\nPC：\r\n")
ZEL_TEXT(GprsLabel, "\r\nGPRS：")
ZEL_TEXT(GprsLabelBreak, "\r\nGPRS：\r\n")

ZEL_TEXT(StatusInitial, "通信状态显示：")
ZEL_TEXT(StatusEchoOff, "通信状态显示：关闭回显成功！")
ZEL_TEXT(StatusPictureUploaded, "通信状态显示：图片上传成功！")
ZEL_TEXT(StatusFileSystemError, "通信状态显示：文件系统错误！")
ZEL_TEXT(StatusMmsSending, "通信状态显示：正在发送中...")
ZEL_TEXT(StatusMmsSent, "通信状态显示：彩信发送成功！")
ZEL_TEXT(StatusMmsFailed, "通信状态显示：彩信发送失败！")
ZEL_TEXT(StatusRate9600Set, "设置临时波特率9600成功！")
ZEL_TEXT(StatusRate115200Set, "设置临时波特率115200成功！")
ZEL_TEXT(StatusConnected, "设备已连接.")
ZEL_TEXT(StatusDisconnected, "设备已断开.")
ZEL_TEXT(StatusPictureChosen, "设备已连接")
ZEL_TEXT(StatusUploadCutByRestart, "通信状态显示：模块重启，上传中断！")
ZEL_TEXT(UploadedPrefix, "上传")
ZEL_TEXT(UploadedSuffix, "字节")

ZEL_TEXT(VerdictSimPresent, "\r\n已检测到SIM卡\r\n")
ZEL_TEXT(VerdictSimAbsent, "\r\n未检测到SIM卡\r\n")
ZEL_TEXT(VerdictRegistered, "\r\n注册网络正常\r\n")
ZEL_TEXT(VerdictSignalNormal, "\r\n信号强度正常\r\n")
ZEL_TEXT(VerdictSignalAbnormal, "\r\n信号强度异常\r\n")

ZEL_TEXT(PictureLengthPrefix, "\r\n图片长度")
ZEL_TEXT(PictureTooLarge, "\r\n图片大小超过最大发送字节100K！\r\n")
ZEL_TEXT(InvalidRecipients, "\r\n请填写有效的手机号码或者是邮箱！\r\n")
ZEL_TEXT(PictureNotUploaded, "\r\n请先上传图片！\r\n")
// A title the module's code page cannot carry, or one holding a line break.
ZEL_TEXT(TitleNotSendable, "\r\n彩信标题含有无法发送的字符！\r\n")
ZEL_TEXT(UploadRefusedByModule, "\r\n模块拒绝了图片上传！\r\n")
ZEL_TEXT(QueryRefusedPrefix, "\r\n模块拒绝了查询：")
ZEL_TEXT(PictureChangedDuringUpload, "\r\n图片文件在上传过程中发生了变化！\r\n")

ZEL_TEXT(WindowCaption, "彩信模块测试工具 Zelmoran")
ZEL_TEXT(CaptionOpen, "打开")
ZEL_TEXT(CaptionClose, "关闭")
ZEL_TEXT(OpenFailed, "串口打开失败")
ZEL_TEXT(OpenFailedTitle, "信息：")
ZEL_TEXT(PictureFilter, "JPEG图片(*.jpg)|*.jpg")
ZEL_TEXT(OutOfMemory, "内存不足，程序无法继续运行，即将退出。")

ZEL_TEXT(CaptionClear, "清空")
ZEL_TEXT(CaptionHelp, "帮助信息")
ZEL_TEXT(CaptionTest, "连接测试")
ZEL_TEXT(CaptionUpload, "上传图片")
ZEL_TEXT(CaptionSend, "发送彩信")
ZEL_TEXT(LabelPortChoice, "端口选择：")
ZEL_TEXT(LabelRateChoice, "速率选择：")
ZEL_TEXT(LabelTitle, "彩信标题：")
ZEL_TEXT(LabelRecipients, "目标号码\r\n 或邮箱：")

#undef ZEL_TEXT

}  // namespace zel::texts
