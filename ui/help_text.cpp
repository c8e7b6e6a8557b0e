#include "ui/help_text.h"

#include "link/gbk.h"

#include <QString>

namespace zel::ui {

namespace {

// Kept line for line as the operator reads it. Line 22 ends with a space and
// line 32 has six spaces before its dashes; the commas after "90K" and after
// the closing quotation mark are ASCII.
constexpr char kGuideUtf8[] =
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
    "点击 【连接测试】 按钮，工具自动查询模块SIM卡及网络信息，查看模块是否已经正常注册到网络。如没有，则过几秒再点击查看，直到显示“注册网络正常”\r\n"
    "\r\n"
    "第三步：上传图片点击【上传图片】按钮，从PC机中选中一个JPG格式的图片，工具将自动将该图片数据上传给模块。（小于90K,否则无法正常发出）\r\n"
    "\r\n"
    "第四步：填写【目标号码或邮箱】\r\n"
    "在【目标号码或邮箱】栏上，输入要发送的目标号码，如果是多个号码或邮箱，中间用逗号分开。\r\n"
    "\r\n"
    "第五步：填写 彩信标题 \r\n"
    "在 【彩信标题】 栏上，填写自定义彩信标题。如为空，则默认标题为“picture”,自定义标题只能是英文书写。\r\n"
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
    "===============================================================\r\n";

}  // namespace

const QByteArray& HelpText() {
  static const QByteArray text = gbk::Encode(QString::fromUtf8(kGuideUtf8));
  return text;
}

}  // namespace zel::ui
