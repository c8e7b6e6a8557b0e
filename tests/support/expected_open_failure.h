#pragma once
// The open-failure box's reasons, spelled out for the tests. %-markers are
// filled by each test with the facts of its own set-up (device, user, PID).

#include <QString>

namespace zel::test::open_failure {

// %1 the COM number.
inline const QString kNoPortDevice = QStringLiteral(
    "COM%1：没有对应的串口设备。COM%1 是系统列出的第 %1 个串口设备（USB 和 ACM 适配器在前），而现在没有这么多。"
    "请插入 USB 串口适配器，或设置环境变量 ZELMORAN_COM%1 为设备路径，例如 ZELMORAN_COM%1=/dev/ttyUSB0。");
// %1 the COM number, %2 the device.
inline const QString kNoSuchDeviceFromEnvironment = QStringLiteral(
    "COM%1：设备 %2 不存在。它来自环境变量 ZELMORAN_COM%1：请把 ZELMORAN_COM%1 改为存在的设备路径，"
    "或插入对应的适配器。");
inline const QString kNoSuchDeviceListed = QStringLiteral(
    "COM%1：设备 %2 不存在：适配器可能已被拔出。请重新插入适配器再打开，或设置环境变量 ZELMORAN_COM%1 为设备路径。");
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
// %1 the COM number, %2 the device, %3 the rate.
inline const QString kSettingsRefused = QStringLiteral(
    "COM%1：设备 %2 不接受这组线路设置：%3 bps，8 个数据位，无校验，1 个停止位。请选择 9600 或 115200。");

// The port box's tooltip for an entry without a device; %1 the COM number.
inline const QString kNoDeviceTooltip =
    QStringLiteral("COM%1 没有对应的串口设备：插入 USB 串口适配器，或设置环境变量 ZELMORAN_COM%1 为设备路径");

}  // namespace zel::test::open_failure
