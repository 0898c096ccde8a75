/*
 * Holds the help texts that ferolin-calc prints: a main help listing the commands and the shared
 * rules, and one text per command naming its output columns, options and defaults. The texts
 * describe behaviour coded elsewhere, so a changed default, column or option must be changed here
 * too.
 */
#include "cli/help_texts.h"

namespace ferolin::cli {

// RunFerolinCalc looks for the line starting with 计算方法 and inserts extra commands before it, so
// renaming that heading sends them to the end of the text. The doubled backslashes print \t and
// \x1B as written, and the exit statuses at the end are the 0, 1 and 2 that RunFerolinCalc
// returns.
const char* const kMainHelp =
    "用法: ferolin-calc 命令 [选项] [参数...]\n"
    "\n"
    "在表格文件上做与窗口相同的计算，结果以CSV（UTF-8，逗号分隔，第一行为列名）写到标准输出。\n"
    "所有表格选项默认使用程序的示例表，不给文件也能运行。表格文件为本程序的格式（GBK或UTF-8）。\n"
    "\n"
    "命令:\n"
    "  point      里程处的中桩坐标和切线方位角\n"
    "  station    单点计算：左右边桩坐标、切线角和高程（与主界面相同）\n"
    "  stations   批量计算：全线按间距输出十列（与“输出到 Excel”相同），可写入.csv或.xlsx\n"
    "  elevation  里程处的设计高程（与全线路高程计算窗口相同）\n"
    "  inverse    由坐标反算里程、边距、中桩坐标和高程\n"
    "  tunnel     一键计算隧道超欠挖\n"
    "  jd         由交点表（交点法）计算直曲表，或生成线元表\n"
    "  check      检查线元表各接头的点位差、方位角差、桩号和半径\n"
    "  stationing 按断链表在桩号和连续里程之间换算\n"
    "\n"
    "  from-landxml  由LandXML文件导入平曲线（和竖曲线）参数表\n"
    "  to-landxml    把平曲线（和竖曲线）参数表写成LandXML 1.2\n"
    "  plan          把线路平面图写成DXF图形（北向上，图形x = Y，y = X）\n"
    "  tunnel-scan   隧道断面扫描报告：点文件按断面计算超欠挖、面积，写成工作簿\n"
    "\n"
    "计算方法（point、station、stations、inverse、tunnel的--method选项）:\n"
    "  fast   默认：精确的线元解析计算（级数求点，反算直接解垂足），快数千倍；\n"
    "  spec   与窗口完全相同的方法（数值积分，反算按步长扫描）。\n"
    "  两者之差不超过窗口方法本身的误差（坐标约1微米，反算里程不到1毫米），远小于输出的毫米位；\n"
    "  只有数值恰在三位小数的舍入边界上时，输出的末位才可能差1。\n"
    "\n"
    "断链（--breaks 断链表文件，point、station、stations、elevation、inverse、tunnel、jd、plan、tunnel-scan、\n"
    "profile-plot）: 表格中的里程是连续里程；给出断链表时输入的里程都按桩号读（K12+345.678、AK1+200，\n"
    "长链重复段内写#1或#2指明前后两处，见ferolin-calc stationing --help），输出保留原有的连续里程列，\n"
    "并在行末加桩号列（CSV列名station，stations命令为“桩号”）。不给--breaks时输出与从前完全相同。\n"
    "\n"
    "每个命令的说明: ferolin-calc 命令 --help\n"
    "点名（输入行中数字前的名称）原样写出，但控制字符按错误信息中的写法转义（如\\t、\\x1B），\n"
    "以=、+、-或@开头而又不是数字的点名前加一个单引号，使电子表格程序把它显示为文字而不当作公式。\n"
    "退出状态: 0 全部算完；1 有输入错误（正确的行照常输出，错误写到标准错误，每条一行）；2 用法错误。\n";

// Documents the point command's columns, where station appears only with --breaks; the other texts
// refer back to its rules for reading from standard input.
const char* const kPointHelp =
    "用法: ferolin-calc point [--alignment 文件] [里程...]\n"
    "\n"
    "输出列: chainage,x,y,azimuth,azimuth_dms[,station]\n"
    "  x、y、azimuth（度）不取舍；azimuth_dms为度分秒形式（如62度19分16.7秒）。\n"
    "\n"
    "  --alignment 文件   平曲线参数文件（*.txt或*.csv），默认为示例线路\n"
    "  --method fast|spec 计算方法，默认fast（见ferolin-calc --help）\n"
    "  --breaks 文件      断链表：输入的里程按桩号读，输出末尾加station列（见ferolin-calc stationing --help）\n"
    "不给里程时从标准输入读取，每行一个里程，前面可加点名（此时输出首列为name）；\n"
    "空行和以#开头的行跳过，第一行若全不是数字则当作列名跳过。\n";

// Left and right default to 0, which puts the stake on the centre line, and skew defaults to 90
// degrees.
const char* const kStationHelp =
    "用法: ferolin-calc station [--alignment 文件] [--profile 文件] [--left 米] [--right 米] [--skew 度] [里程...]\n"
    "\n"
    "输出列: chainage,left_x,left_y,right_x,right_y,azimuth_dms,elevation[,station]\n"
    "  与主界面单点计算相同：坐标和高程保留三位小数，切线角为度分秒形式。\n"
    "\n"
    "  --alignment 文件   平曲线参数文件，默认为示例线路\n"
    "  --profile 文件     竖曲线参数文件（*.ini或*.csv），默认为示例竖曲线\n"
    "  --left 米          左边桩距，默认0（0即中桩）\n"
    "  --right 米         右边桩距，默认0\n"
    "  --skew 度          边桩线与线路的夹角（度），默认90\n"
    "  --method fast|spec 计算方法，默认fast（见ferolin-calc --help）\n"
    "  --breaks 文件      断链表：输入的里程按桩号读，输出末尾加station列（见ferolin-calc stationing --help）\n"
    "不给里程时从标准输入读取，规则同point命令。\n";

// Describes both the .csv and .xlsx outputs, together with the tenth column's formula and the
// eleventh station column that --breaks adds.
const char* const kStationsHelp =
    "用法: ferolin-calc stations [--alignment 文件] [--profile 文件] [--left 米] [--right 米] [--skew 度]\n"
    "                            [--interval 米] [-o 输出.csv|输出.xlsx]\n"
    "\n"
    "从第一个线元的起点起每隔一个间距一个桩，直到不超过最后一个线元终点的最后一个桩，\n"
    "输出与主界面“输出到 Excel”相同的十列、相同的列名和取舍；第2行第10列为简化里程公式。\n"
    "\n"
    "  --alignment、--profile、--left、--right、--skew   同station命令（列名中的边桩距按输入的原样）\n"
    "  --interval 米      批量计算间距，默认10\n"
    "  --method fast|spec 计算方法，默认fast（见ferolin-calc --help）\n"
    "  --breaks 文件      断链表：另加第11列“桩号”，为该行里程处的桩号；断链处另加一行，\n"
    "                     桩号列写出断链前后两个桩号（如K12+345.678=K12+300.000）\n"
    "  -o 文件            写入文件而不是标准输出：.csv为UTF-8（带BOM，Excel可直接打开），\n"
    "                     .xlsx为工作簿（公式带计算结果，打开即显示K0+0）；不能是输入的表格文件\n";

// Elevation takes no alignment, only the profile and the break table.
const char* const kElevationHelp =
    "用法: ferolin-calc elevation [--profile 文件] [里程...]\n"
    "\n"
    "输出列: chainage,elevation[,station]（不取舍，与全线路高程计算窗口的单点计算相同）\n"
    "  --profile 文件     竖曲线参数文件，默认为示例竖曲线\n"
    "  --breaks 文件      断链表：输入的里程按桩号读，输出末尾加station列（见ferolin-calc stationing --help）\n"
    "不给里程时从标准输入读取，规则同point命令。\n";

// Inverse reads two numbers per point, or three with a name, and adds a note column only for feet
// lying within 2 mm outside an element end.
const char* const kInverseHelp =
    "用法: ferolin-calc inverse [--alignment 文件] [--profile 文件] [X Y]\n"
    "\n"
    "由坐标反算里程，结果与“由坐标反算里程”窗口相同（三位小数）。\n"
    "输出列: x,y,chainage,side,offset,centre_x,centre_y,elevation[,station]\n"
    "  side为左或右（沿里程增加方向看），offset为边距，centre_x、centre_y为对应中桩坐标，\n"
    "  elevation为对应中桩高程；没有垂足的点在结果各列显示“点不在线路范围内”。\n"
    "  垂足在线元端点外2毫米以内（线元衔接处的空隙）的点取该端点，边距沿法线量取，\n"
    "  这样的行在最后多一列note（列名行不变）：“垂足在线元端点外2毫米以内……”。\n"
    "\n"
    "  --alignment 文件   平曲线参数文件，默认为示例线路\n"
    "  --profile 文件     竖曲线参数文件，默认为示例竖曲线\n"
    "  --method fast|spec 计算方法，默认fast（见ferolin-calc --help）\n"
    "  --breaks 文件      断链表：输出末尾加station列，为chainage处的桩号（见ferolin-calc stationing --help）\n"
    "不给X Y时从标准输入读取点，每行两个数（逗号、空格或制表符分隔），前面可加点名\n"
    "（每行三项时第一项为点名，此时输出首列为name）；空行和以#开头的行跳过，\n"
    "第一行若全不是数字则当作列名跳过；每个点输出一行，顺序与输入相同。\n";

// Tunnel reads three coordinates per point, or four with a name, and adds --section for the tunnel
// cross-section file.
const char* const kTunnelHelp =
    "用法: ferolin-calc tunnel [--alignment 文件] [--profile 文件] [--section 文件] [XA YA ZA]\n"
    "\n"
    "一键计算隧道超欠挖，结果与“一键计算隧道超欠挖”窗口的三个结果相同。\n"
    "输出列: xa,ya,za,result,position,chainage[,station]\n"
    "  result为超欠挖（如“欠挖=0.546”），position为实测点相对线路中线的位置和距离，\n"
    "  chainage为实测点对应的中桩里程。\n"
    "\n"
    "  --alignment 文件   线路平曲线参数文件，默认为示例线路\n"
    "  --profile 文件     竖曲线参数文件，默认为示例竖曲线\n"
    "  --section 文件     隧道断面平曲线参数文件（*.log或*.csv），默认为示例断面\n"
    "  --method fast|spec 计算方法，默认fast（见ferolin-calc --help）\n"
    "  --breaks 文件      断链表：输出末尾加station列，为chainage处的桩号（见ferolin-calc stationing --help）\n"
    "不给XA YA ZA时从标准输入读取点，每行三个数，前面可加点名（每行四项时第一项为点名）；\n"
    "其余规则同inverse命令。\n";

}  // namespace ferolin::cli
