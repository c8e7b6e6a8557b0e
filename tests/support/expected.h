#pragma once
// What the operator reads and what goes over the line, spelled out once for
// every test. Nothing here comes from the system's own texts or wire strings:
// a test that compares against these catches a changed character on either
// side. Texts are written in UTF-8 and converted to GBK by Qt's codec (not by
// the system's helper); wire strings are ASCII bytes as they travel.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QTextCodec>

namespace zel::expected {

// ---------------------------------------------------------------------------
// Conversion

// The GBK bytes of a UTF-8 literal.
inline QByteArray Gbk(const char* utf8) {
  return QTextCodec::codecForName("GBK")->fromUnicode(QString::fromUtf8(utf8));
}
inline QByteArray Gbk(const QString& text) {
  return QTextCodec::codecForName("GBK")->fromUnicode(text);
}
// What a widget shows for GBK bytes.
inline QString Shown(const QByteArray& gbk) {
  return QTextCodec::codecForName("GBK")->toUnicode(gbk);
}

#define ZEL_EXPECTED_TEXT(name, utf8)         \
  inline const QByteArray& name() {           \
    static const QByteArray text = Gbk(utf8); \
    return text;                              \
  }

// ---------------------------------------------------------------------------
// Monitor labels
ZEL_EXPECTED_TEXT(PcLabel, "\r\nPC：\r\n")
ZEL_EXPECTED_TEXT(GprsLabel, "\r\nGPRS：")
ZEL_EXPECTED_TEXT(GprsLabelBreak, "\r\nGPRS：\r\n")

// Status label
ZEL_EXPECTED_TEXT(StatusInitial, "通信状态显示：")
ZEL_EXPECTED_TEXT(StatusEchoOff, "通信状态显示：关闭回显成功！")
ZEL_EXPECTED_TEXT(StatusPictureUploaded, "通信状态显示：图片上传成功！")
ZEL_EXPECTED_TEXT(StatusFileSystemError, "通信状态显示：文件系统错误！")
ZEL_EXPECTED_TEXT(StatusMmsSending, "通信状态显示：正在发送中...")
ZEL_EXPECTED_TEXT(StatusMmsSent, "通信状态显示：彩信发送成功！")
ZEL_EXPECTED_TEXT(StatusMmsFailed, "通信状态显示：彩信发送失败！")
ZEL_EXPECTED_TEXT(StatusRate9600Set, "设置临时波特率9600成功！")
ZEL_EXPECTED_TEXT(StatusRate115200Set, "设置临时波特率115200成功！")
ZEL_EXPECTED_TEXT(StatusConnected, "设备已连接.")
ZEL_EXPECTED_TEXT(StatusDisconnected, "设备已断开.")
ZEL_EXPECTED_TEXT(StatusPictureChosen, "设备已连接")
// The module restarted in the middle of a picture: the upload was cut short.
ZEL_EXPECTED_TEXT(StatusUploadCutByRestart, "通信状态显示：模块重启，上传中断！")
// "上传" count "字节", the stream's progress in the status label.
inline QByteArray StatusUploaded(int count) {
  return Gbk("上传") + QByteArray::number(count) + Gbk("字节");
}

// Connection-test verdicts
ZEL_EXPECTED_TEXT(VerdictSimPresent, "\r\n已检测到SIM卡\r\n")
ZEL_EXPECTED_TEXT(VerdictSimAbsent, "\r\n未检测到SIM卡\r\n")
ZEL_EXPECTED_TEXT(VerdictRegistered, "\r\n注册网络正常\r\n")
ZEL_EXPECTED_TEXT(VerdictSignalNormal, "\r\n信号强度正常\r\n")
ZEL_EXPECTED_TEXT(VerdictSignalAbnormal, "\r\n信号强度异常\r\n")

// Picture and MMS messages
// "\r\n图片长度" length "\r\n", written for every picture that could be opened.
inline QByteArray PictureLengthLine(qint64 length) {
  return Gbk("\r\n图片长度") + QByteArray::number(length) + "\r\n";
}
ZEL_EXPECTED_TEXT(PictureLengthPrefix, "\r\n图片长度")
ZEL_EXPECTED_TEXT(PictureTooLarge, "\r\n图片大小超过最大发送字节100K！\r\n")
ZEL_EXPECTED_TEXT(InvalidRecipients, "\r\n请填写有效的手机号码或者是邮箱！\r\n")
ZEL_EXPECTED_TEXT(PictureNotUploaded, "\r\n请先上传图片！\r\n")
ZEL_EXPECTED_TEXT(TitleNotSendable, "\r\n彩信标题含有无法发送的字符！\r\n")
// The module answered the upload start with an error.
ZEL_EXPECTED_TEXT(UploadRefusedByModule, "\r\n模块拒绝了图片上传！\r\n")
// Then the module's words, then "\r\n": a connection-test query refused.
ZEL_EXPECTED_TEXT(QueryRefusedPrefix, "\r\n模块拒绝了查询：")
// The picture file no longer held the bytes measured when it was chosen.
ZEL_EXPECTED_TEXT(PictureChangedDuringUpload, "\r\n图片文件在上传过程中发生了变化！\r\n")

// Window, message box and picture dialog
ZEL_EXPECTED_TEXT(WindowCaption, "彩信模块测试工具 Zelmoran")
ZEL_EXPECTED_TEXT(OutOfMemory, "内存不足，程序无法继续运行，即将退出。")
ZEL_EXPECTED_TEXT(CaptionOpen, "打开")
ZEL_EXPECTED_TEXT(CaptionClose, "关闭")
ZEL_EXPECTED_TEXT(OpenFailed, "串口打开失败")
ZEL_EXPECTED_TEXT(OpenFailedTitle, "信息：")
// The dialog's one name filter, in the form the dialog reads.
ZEL_EXPECTED_TEXT(PictureFilter, "JPEG图片(*.jpg)")

// Captions of the window's controls
ZEL_EXPECTED_TEXT(CaptionClear, "清空")
ZEL_EXPECTED_TEXT(CaptionHelp, "帮助信息")
ZEL_EXPECTED_TEXT(CaptionTest, "连接测试")
ZEL_EXPECTED_TEXT(CaptionUpload, "上传图片")
ZEL_EXPECTED_TEXT(CaptionSend, "发送彩信")
ZEL_EXPECTED_TEXT(LabelPortChoice, "端口选择：")
ZEL_EXPECTED_TEXT(LabelRateChoice, "速率选择：")
ZEL_EXPECTED_TEXT(LabelTitle, "彩信标题：")
ZEL_EXPECTED_TEXT(LabelRecipients, "目标号码\r\n 或邮箱：")

// The operating guide the help button puts in the monitor: 1219 GBK bytes,
// an empty line and 34 lines, each ending in "\r\n". Line 22 ends with a
// space, line 32 has six spaces before its dashes, and the commas after
// "90K" and after the closing quotation mark are ASCII.
ZEL_EXPECTED_TEXT(
    HelpText,
    "\r\n"
    "=========================使用帮助==============================\r\n"
    "\r\n"
    "操作步骤\r\n"
    "\r\n"
    "硬件准备：\r\n"
    "\r\n"
    "将模块板或设备跟PC机COM口（或USB转COM口）正确连接，并插入SIM卡，然后将模块上电开机。\r\n"
    "\r\n"
    "软件操作：\r\n"
    "\r\n"
    "第一步：端口设置\r\n"
    "在 【端口选择】 和 【波特率选择】 框中，选择对应的COM口，与模块串口相同的波特率。\r\n"
    "\r\n"
    "第二步：连接测试\r\n"
    "点击 【连接测试】 按钮，工具自动查询模块SIM卡及网络信息，查看模块是否已经正常注册到网络。"
    "如没有，则过几秒再点击查看，直到显示“注册网络正常”\r\n"
    "\r\n"
    "第三步：上传图片点击【上传图片】按钮，从PC机中选中一个JPG格式的图片，"
    "工具将自动将该图片数据上传给模块。（小于90K,否则无法正常发出）\r\n"
    "\r\n"
    "第四步：填写【目标号码或邮箱】\r\n"
    "在【目标号码或邮箱】栏上，输入要发送的目标号码，如果是多个号码或邮箱，中间用逗号分开。\r\n"
    "\r\n"
    "第五步：填写 彩信标题 \r\n"
    "在 【彩信标题】 栏上，填写自定义彩信标题。如为空，则默认标题为“picture”,"
    "自定义标题只能是英文书写。\r\n"
    "\r\n"
    "第六步：发送彩信\r\n"
    "点击 【发送彩信】 按钮，刚上传的图片将发送到指定的手机号码和邮箱中。\r\n"
    "\r\n"
    "----------------------------------------------\r\n"
    "其他按钮说明：\r\n"
    "【115200bps】按钮 ----- 将模块的当前波特率修改为115200。如果希望上传数据更快，可以执行一下该指令。\r\n"
    "\r\n"
    "【清空】按钮      ----- 清空左侧显示框中的信息\r\n"
    "\r\n"
    "===============================================================\r\n")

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
inline constexpr QByteArrayView kRate115200 = "AT+IPR=115200\r\n";
inline constexpr QByteArrayView kRate9600 = "AT+IPR=9600\r\n";
inline constexpr QByteArrayView kUploadStart = "AT^MMSUPSTART\r\n";  // 15 bytes
inline constexpr QByteArrayView kUploadEnd = "AT^MMSUPEND\r\n";      // 13 bytes
inline constexpr QByteArrayView kUploadStartWord = "AT^MMSUPSTART";
inline constexpr QByteArrayView kUploadEndWord = "AT^MMSUPEND";
inline constexpr QByteArrayView kMmsSendWord = "AT^MMSSEND";
inline constexpr QByteArrayView kLineEnd = "\r\n";
// "AT^MMSSEND=" recipients [";" title] "\r\n"
inline QByteArray MmsSendCommand(const QByteArray& recipients, const QByteArray& title = {}) {
  return "AT^MMSSEND=" + recipients + (title.isEmpty() ? QByteArray() : ";" + title) + "\r\n";
}

// The line: what the module answers

inline constexpr QByteArrayView kBanner = "+EIND: 128  ready!";  // two spaces before "ready!"
inline constexpr QByteArrayView kEchoOffConfirmed = "ATE0\r\n\r\nOK\r\n";
inline constexpr QByteArrayView kOk = "\r\nOK\r\n";
inline constexpr QByteArrayView kPictureUploadOk = "\r\nPICTURE UPLOAD OK\r\n";
inline constexpr QByteArrayView kFileSystemError = "\r\nFile system ERROR!\r\n";
inline constexpr QByteArrayView kError = "\r\nERROR\r\n";
inline constexpr QByteArrayView kPictureDataError = "\r\nPICTURE DATA ERROR\r\n";
inline constexpr QByteArrayView kMmsSending = "\r\nMMS SENDING...\r\n";
inline constexpr QByteArrayView kMmsSendOk = "\r\nMMS SEND OK\r\n";
inline constexpr QByteArrayView kMmsSendFail = "\r\nMMS SEND FAIL\r\n";
inline constexpr QByteArrayView kSimPrefix = "+ESIMS: ";
inline constexpr QByteArrayView kSimPresent = "+ESIMS: 1";
inline constexpr QByteArrayView kOperatorPrefix = "+COPS: ";
inline constexpr QByteArrayView kSignalPrefix = "+CSQ:";
inline constexpr QByteArrayView kQuote = "\"";
inline constexpr QByteArrayView kSpace = " ";
inline constexpr QByteArrayView kComma = ",";

// Captions of the temporary-rate button
inline constexpr QByteArrayView kBaudCaption115200 = "115200bps";
inline constexpr QByteArrayView kBaudCaption9600 = "9600bps";

// ---------------------------------------------------------------------------
// Numbers on the wire and in time

inline constexpr int kChunkBytes = 256;           // one write of the picture stream
inline constexpr int kLargestPicture = 99999;     // 100000 bytes and more are refused
inline constexpr int kEndCommandPauseMs = 150;    // after the last chunk, before the end command
inline constexpr int kEchoOffAfterOpenMs = 5;     // after a successful open, before "ATE0\r\n"
inline constexpr int kEchoOffAfterBannerMs = 10;  // after the start-up banner, before "ATE0\r\n"

// ---------------------------------------------------------------------------
// The monitor's context menu and the bytes no reply row logs
namespace monitor {

// How the window marks bytes that no reply row logs.
inline const QString kUnrecognisedMark = QStringLiteral("未识别的数据：");

// The context menu, top to bottom (separators left out).
inline const QStringList kMenuEntries = {QStringLiteral("复制"), QStringLiteral("全选"),
                                         QStringLiteral("保存监测记录…"),
                                         QStringLiteral("显示时间"),
                                         QStringLiteral("显示未识别的数据")};

// Module bytes.
inline const QByteArray kUnknownReply = "\r\n+CME ERROR: 10\r\n";
inline const QByteArray kUnknownReplyShown = "\\x0D\\x0A+CME ERROR: 10\\x0D\\x0A";

}  // namespace monitor

// ---------------------------------------------------------------------------
// The conversation record (docs/record-format.md)
namespace record {

inline constexpr QByteArrayView kFirstLine = "# zelmoran record 1";
// Each entry line: a time, a space, the tag, and a space before the payload.
inline constexpr QByteArrayView kEntryPattern = R"(^\d\d:\d\d:\d\d\.\d\d\d [<>*|!]( .*)?$)";

}  // namespace record

// ---------------------------------------------------------------------------
// The open-failure box's reasons. %-markers are filled by each test with the
// facts of its own set-up (device, user, PID).
namespace open_failure {

// %1 the COM number.
inline const QString kNoPortDevice = QStringLiteral(
    "COM%1：没有对应的串口设备。COM%1 是系统列出的第 %1 个串口设备（USB 和 ACM 适配器在前），而现在没有这么多。"
    "请插入 USB 串口适配器，或设置环境变量 ZELMORAN_COM%1 为设备路径，例如 ZELMORAN_COM%1=/dev/ttyUSB0。");
// %1 the COM number, %2 the device.
inline const QString kNoSuchDeviceFromEnvironment = QStringLiteral(
    "COM%1：设备 %2 不存在。它来自环境变量 ZELMORAN_COM%1：请把 ZELMORAN_COM%1 改为存在的设备路径，"
    "或插入对应的适配器。");
// %1 the device, named by its path rather than as COMn.
inline const QString kNoSuchDeviceByPath =
    QStringLiteral("设备 %1 不存在。请检查设备路径，或插入对应的适配器。");
inline const QString kNoSuchDeviceListed = QStringLiteral(
    "COM%1：设备 %2 不存在：适配器可能已被拔出。请重新插入适配器再打开，或设置环境变量 ZELMORAN_COM%1 为设备路径。");
// On Windows, which names COMn itself: %1 the COM number, %2 its device.
inline const QString kNoSuchComPort = QStringLiteral(
    "COM%1：设备 %2 不存在：系统没有 COM%1。请插入适配器，并在设备管理器的“端口（COM 和 LPT）”下查看它的 COM 号。");
// %1 the COM number, %2 the device, %3 the group, %4 the user.
inline const QString kPermissionDenied = QStringLiteral(
    "COM%1：没有读写 %2 的权限：它属于 %3 组，用户 %4 不在其中。请在终端运行\n"
    "sudo usermod -aG %3 %4\n"
    "然后注销并重新登录：加入的组在新的登录中才生效。");
inline const QString kPermissionNotYetInForce = QStringLiteral(
    "COM%1：没有读写 %2 的权限。用户 %4 已在 %3 组中，但本次登录时还不在：请注销并重新登录，新的登录才会生效。");
// %1 the COM number, %2 the device, %3 the PID, %4 its command.
inline const QString kHeldBy = QStringLiteral(
    "COM%1：%2 已被另一个程序占用：进程 %3（%4）。请在该程序中关闭串口或结束该程序，再重新打开。");
inline const QString kHeldByUnknown = QStringLiteral(
    "COM%1：%2 已被另一个程序占用，系统没有说明是哪一个程序。请关闭正在使用该串口的程序，再重新打开。");
// %1 the text in the port box, blanks around it left out: it names no port.
inline const QString kNotAPortName = QStringLiteral(
    "“%1”不是端口名称，没有打开任何端口。请从列表中选择端口，或输入 COM 加端口号，例如 COM16。");
// %1 the COM number, %2 the device, %3 the rate.
inline const QString kSettingsRefused = QStringLiteral(
    "COM%1：设备 %2 不接受这组线路设置：%3 bps，8 个数据位，无校验，1 个停止位。请选择 9600 或 115200。");

// The port box's tooltip for an entry without a device; %1 the COM number.
inline const QString kNoDeviceTooltip = QStringLiteral(
    "COM%1 没有对应的串口设备：插入 USB 串口适配器，或设置环境变量 ZELMORAN_COM%1 为设备路径");

}  // namespace open_failure

// ---------------------------------------------------------------------------
// What an installation holds: paths below the prefix, the desktop entry's
// fields, the packages that the programs' libraries come from.
namespace installed {

inline const QString kDesktopEntry =
    QStringLiteral("share/applications/org.example.zelmoran.desktop");
inline const QString kMetainfo = QStringLiteral("share/metainfo/org.example.zelmoran.metainfo.xml");
inline const QString kIconPng =
    QStringLiteral("share/icons/hicolor/48x48/apps/org.example.zelmoran.png");
inline const QString kIconSvg =
    QStringLiteral("share/icons/hicolor/scalable/apps/org.example.zelmoran.svg");
inline const QString kIconName = QStringLiteral("org.example.zelmoran");
inline const QString kCopyright = QStringLiteral("share/doc/zelmoran/copyright");
inline const QString kDebianChangelog = QStringLiteral("share/doc/zelmoran/changelog.gz");

// Always installed.
inline const QStringList kPrograms = {QStringLiteral("bin/zelmoran"),
                                      QStringLiteral("bin/zelmoran-modsim")};
inline const QStringList kManPages = {QStringLiteral("share/man/man1/zelmoran.1.gz"),
                                      QStringLiteral("share/man/man1/zelmoran-modsim.1.gz")};
// Installed when the build made the console runner.
inline const QString kCliProgram = QStringLiteral("bin/zelmoran-cli");
inline const QString kCliManPage = QStringLiteral("share/man/man1/zelmoran-cli.1.gz");

// The desktop entry.
// The desktop entry is named as the window is captioned.
inline const QString kName = Shown(WindowCaption());
inline const QString kExec = QStringLiteral("zelmoran");
inline const QString kMainCategory = QStringLiteral("Development");

// The window's caption, as the probe preloaded into the installed program reports it.
inline const QByteArray kProbeWindowLine = "window: " + kName.toUtf8() + "\n";

// The metainfo's screenshot: the picture in the source tree, published beside the homepage.
inline const QString kScreenshotInSource = QStringLiteral("docs/screenshot.png");
inline const QString kScreenshotUrl =
    QStringLiteral("https://zelmoran.example.org/docs/screenshot.png");

// The .deb: its name starts so, and these come into Depends from dpkg-shlibdeps.
inline const QString kDebPrefix = QStringLiteral("zelmoran_0.1_");
inline const QStringList kComputedDepends = {QStringLiteral("libc6"), QStringLiteral("libqt6core6"),
                                             QStringLiteral("libqt6widgets6"),
                                             QStringLiteral("libqt6serialport6")};

}  // namespace installed

}  // namespace zel::expected
