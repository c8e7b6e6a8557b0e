/*
 * Turns a failed serial open into an operator message in Chinese. GatherOpenFailureFacts asks the
 * system only what the given failure needs. That is whether the COM<n> environment variable chose
 * the device, the user and device group on a permission failure, and the holding process on a busy
 * device. DescribeOpenFailure then picks and fills the message for the failure from those facts,
 * prefixing COMn unless the caller named a path. Unix-only lookups are compiled out elsewhere,
 * leaving those facts at their defaults.
 */
#include "serial/open_failure.h"

#include <QByteArray>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace zel {

namespace {

#ifdef Q_OS_UNIX
QString UserName() {
  // The effective user's account name, else the USER variable, which is empty when unset.
  if (const passwd* pw = getpwuid(geteuid())) return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
}

// The group of the device, and whether the user is listed in it although this
// process (started from the current login) does not carry it yet.
void ReadGroup(const QString& device, const QString& user, OpenFailureFacts& facts) {
  struct stat info {};
  if (stat(device.toLocal8Bit().constData(), &info) != 0) return;
  const group* gr = getgrgid(info.st_gid);
  if (!gr) return;
  facts.deviceGroup = QString::fromLocal8Bit(gr->gr_name);
  // The user counts as in the group if listed among its members or if it is the account's primary
  // group, which need not appear among the members.
  bool listed = false;
  for (char** member = gr->gr_mem; member && *member; ++member) {
    if (QString::fromLocal8Bit(*member) == user) listed = true;
  }
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_gid == info.st_gid) listed = true;
  // What this process carries: its effective group or any supplementary group.
  bool carried = getegid() == info.st_gid;
  // With size 0, getgroups returns the count only; a failure gives -1 and so an empty list.
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? count : 0);
  if (count > 0 && getgroups(count, groups.data()) == count) {
    for (gid_t g : groups) carried = carried || g == info.st_gid;
  }
  // Listed but not carried means the group was added after this login began, so only a new login
  // helps.
  facts.joinedSinceLogin = listed && !carried;
}
#endif

}  // namespace

OpenFailureFacts GatherOpenFailureFacts(int portNumber, bool namedByPath, const QString& device,
                                        OpenFailure failure) {
  OpenFailureFacts facts;
  facts.namedByPath = namedByPath;
#ifdef Q_OS_WIN
  // Windows names COMn itself, never the environment.
  Q_UNUSED(portNumber);
#else
  // Checked only when the device came from a COM number; a device named by path never counts as
  // chosen by the variable.
  facts.namedByEnvironment =
      !namedByPath &&
      qEnvironmentVariableIsSet(("ZELMORAN_COM" + QByteArray::number(portNumber)).constData());
#endif
#ifdef Q_OS_UNIX
  // The costlier lookups run only for the failure whose message uses them.
  if (failure == OpenFailure::PermissionDenied) {
    facts.user = UserName();
    ReadGroup(device, facts.user, facts);
  }
  if (failure == OpenFailure::HeldByOther) facts.holder = FindPortHolder(device);
#else
  Q_UNUSED(device);
  Q_UNUSED(failure);
#endif
  return facts;
}

QString DescribeOpenFailure(int portNumber, const QString& device, const OpenResult& result,
                            int baudRate, const OpenFailureFacts& facts) {
  const QString com = QStringLiteral("COM%1").arg(portNumber);
  const QString variable = QStringLiteral("ZELMORAN_COM%1").arg(portNumber);
  QString reason;
  switch (result.failure) {
    // No failure gives an empty reason, without the COMn prefix.
    case OpenFailure::None:
      return {};
    case OpenFailure::NoPortDevice:
      reason = QStringLiteral(
                   "没有对应的串口设备。%1 是系统列出的第 %2 个串口设备（USB 和 ACM 适配器在前），"
                   "而现在没有这么多。请插入 USB 串口适配器，或设置环境变量 %3 为设备路径，"
                   "例如 %3=/dev/ttyUSB0。")
                   .arg(com)
                   .arg(portNumber)
                   .arg(variable);
      break;
    case OpenFailure::NoSuchDevice:
      if (facts.namedByPath) {
        reason = QStringLiteral("设备 %1 不存在。请检查设备路径，或插入对应的适配器。").arg(device);
        break;
      }
#ifdef Q_OS_WIN
      // On Windows this message always names the missing COM port and points to Device Manager;
      // the environment variable plays no part there.
      reason = QStringLiteral(
                   "设备 %1 不存在：系统没有 %2。请插入适配器，并在设备管理器的“端口（COM 和 LPT）”"
                   "下查看它的 COM 号。")
                   .arg(device, com);
      break;
#endif
      reason = facts.namedByEnvironment
                   ? QStringLiteral(
                         "设备 %1 不存在。它来自环境变量 %2：请把 %2 改为存在的设备路径，"
                         "或插入对应的适配器。")
                         .arg(device, variable)
                   : QStringLiteral(
                         "设备 %1 不存在：适配器可能已被拔出。请重新插入适配器再打开，"
                         "或设置环境变量 %2 为设备路径。")
                         .arg(device, variable);
      break;
    case OpenFailure::PermissionDenied: {
      // The fallbacks keep the suggested usermod command usable: the group defaults to dialout and
      // the user to the shell's $USER.
      const QString group =
          facts.deviceGroup.isEmpty() ? QStringLiteral("dialout") : facts.deviceGroup;
      const QString user = facts.user.isEmpty() ? QStringLiteral("$USER") : facts.user;
      reason = facts.joinedSinceLogin
                   ? QStringLiteral(
                         "没有读写 %1 的权限。用户 %2 已在 %3 组中，但本次登录时还不在："
                         "请注销并重新登录，新的登录才会生效。")
                         .arg(device, user, group)
                   : QStringLiteral(
                         "没有读写 %1 的权限：它属于 %3 组，用户 %2 不在其中。请在终端运行\n"
                         "sudo usermod -aG %3 %2\n"
                         "然后注销并重新登录：加入的组在新的登录中才生效。")
                         .arg(device, user, group);
      break;
    }
    case OpenFailure::HeldByOther:
      // With a holder, the message names its PID and command, or says the command is unknown when
      // the command is empty.
      reason =
          facts.holder
              ? QStringLiteral(
                    "%1 已被另一个程序占用：进程 %2（%3）。请在该程序中关闭串口或结束该程序，"
                    "再重新打开。")
                    .arg(device)
                    .arg(facts.holder->pid)
                    .arg(facts.holder->command.isEmpty() ? QStringLiteral("命令未知")
                                                         : facts.holder->command)
              : QStringLiteral(
                    "%1 已被另一个程序占用，系统没有说明是哪一个程序。请关闭正在使用该串口的程序，"
                    "再重新打开。")
                    .arg(device);
      break;
    case OpenFailure::SettingsRefused:
      // The message repeats the fixed 8-N-1 settings with the requested rate and offers the two
      // rates to choose from.
      reason = QStringLiteral(
                   "设备 %1 不接受这组线路设置：%2 bps，8 个数据位，无校验，1 个停止位。"
                   "请选择 9600 或 115200。")
                   .arg(device)
                   .arg(baudRate);
      break;
    case OpenFailure::Other:
      reason = QStringLiteral("无法打开 %1（系统的说明：%2）。").arg(device, result.detail);
      break;
  }
  // A device named by its path is named in the reason itself; COMn would
  // only mislead.
  return facts.namedByPath ? reason : com + QStringLiteral("：") + reason;
}

QString DescribeUnnamedPort(const QString& typed) {
  // The text is trimmed so surrounding spaces do not show inside the quotes.
  return QStringLiteral(
             "“%1”不是端口名称，没有打开任何端口。请从列表中选择端口，或输入 COM 加端口号，"
             "例如 COM16。")
      .arg(typed.trimmed());
}

}  // namespace zel
