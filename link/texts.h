#pragma once
// The system's own GBK texts: labels, statuses, verdicts and messages.
// Written in UTF-8 here and converted to GBK once, on first use.

#include <QByteArray>

namespace zel::texts {

// Monitor labels
const QByteArray& PcLabel();         // "\r\nPC：\r\n"
const QByteArray& GprsLabel();       // "\r\nGPRS："
const QByteArray& GprsLabelBreak();  // "\r\nGPRS：\r\n"

// Status label
const QByteArray& StatusInitial();  // "通信状态显示："
const QByteArray& StatusEchoOff();  // "通信状态显示：关闭回显成功！"
const QByteArray& StatusPictureUploaded();
const QByteArray& StatusFileSystemError();
const QByteArray& StatusMmsSending();
const QByteArray& StatusMmsSent();
const QByteArray& StatusMmsFailed();
const QByteArray& StatusRate9600Set();    // "设置临时波特率9600成功！"
const QByteArray& StatusRate115200Set();  // "设置临时波特率115200成功！"
const QByteArray& StatusConnected();      // "设备已连接."
const QByteArray& StatusDisconnected();   // "设备已断开."
const QByteArray& StatusPictureChosen();  // "设备已连接"
// "通信状态显示：模块重启，上传中断！": the banner came in the middle of a picture.
const QByteArray& StatusUploadCutByRestart();
const QByteArray& UploadedPrefix();  // "上传"
const QByteArray& UploadedSuffix();  // "字节"

// Connection-test verdicts
const QByteArray& VerdictSimPresent();
const QByteArray& VerdictSimAbsent();
const QByteArray& VerdictRegistered();
const QByteArray& VerdictSignalNormal();
const QByteArray& VerdictSignalAbnormal();

// Picture and MMS messages
const QByteArray& PictureLengthPrefix();  // "\r\n图片长度"
const QByteArray& PictureTooLarge();      // "\r\n图片大小超过最大发送字节100K！\r\n"
const QByteArray& InvalidRecipients();  // "\r\n请填写有效的手机号码或者是邮箱！\r\n"
const QByteArray& PictureNotUploaded();  // "\r\n请先上传图片！\r\n"
const QByteArray& TitleNotSendable();    // "\r\n彩信标题含有无法发送的字符！\r\n"
// "\r\n模块拒绝了图片上传！\r\n": the module answered the upload start with an error.
const QByteArray& UploadRefusedByModule();
// "\r\n模块拒绝了查询：": the module answered a connection-test query with an
// error; its words follow, then "\r\n".
const QByteArray& QueryRefusedPrefix();
// "\r\n图片文件在上传过程中发生了变化！\r\n": the file no longer held the bytes measured.
const QByteArray& PictureChangedDuringUpload();

// Window
const QByteArray& WindowCaption();    // "彩信模块测试工具 Zelmoran"
const QByteArray& CaptionOpen();      // "打开"
const QByteArray& CaptionClose();     // "关闭"
const QByteArray& OpenFailed();       // "串口打开失败"
const QByteArray& OpenFailedTitle();  // "信息："
const QByteArray& PictureFilter();    // "JPEG图片(*.jpg)|*.jpg"
const QByteArray& OutOfMemory();      // "内存不足，程序无法继续运行，即将退出。"

// Captions of the window's controls
const QByteArray& CaptionClear();     // "清空"
const QByteArray& CaptionHelp();      // "帮助信息"
const QByteArray& CaptionTest();      // "连接测试"
const QByteArray& CaptionUpload();    // "上传图片"
const QByteArray& CaptionSend();      // "发送彩信"
const QByteArray& LabelPortChoice();  // "端口选择："
const QByteArray& LabelRateChoice();  // "速率选择："
const QByteArray& LabelTitle();       // "彩信标题："
const QByteArray& LabelRecipients();  // "目标号码\r\n 或邮箱："

}  // namespace zel::texts
