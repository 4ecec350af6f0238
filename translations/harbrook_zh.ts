<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>AboutDialog</source>
        <translation>AboutDialog</translation>
    </message>
    <message>
        <source>User Manual(F1)</source>
        <translation>用户手册（F1）</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Open Source License</source>
        <translation>开源许可证</translation>
    </message>
    <message>
        <source>Check Update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>/help.pdf</source>
        <translation>/help.pdf</translation>
    </message>
    <message>
        <source>No user manual found.</source>
        <translation>找不到用户手册。</translation>
    </message>
    <message>
        <source>Open User&apos;s Manual fail.</source>
        <translation>打开用户手册失败。</translation>
    </message>
    <message>
        <source>Open Source Software Licenses file directory failed.</source>
        <translation>打开开源软件许可证文件目录失败。</translation>
    </message>
</context>
<context>
    <name>AboutPopupDialog</name>
    <message>
        <source>AboutPopupDialog</source>
        <translation>AboutPopupDialog</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>文本标签</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Harbrook</source>
        <translation>Harbrook</translation>
    </message>
    <message>
        <source>v3.0.1.1 build</source>
        <translation>v3.0.1.1 build</translation>
    </message>
</context>
<context>
    <name>AddChannelWidget</name>
    <message>
        <source>AddChannelWidget</source>
        <translation>AddChannelWidget</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>正在加载……</translation>
    </message>
    <message>
        <source>All Device</source>
        <translation>全部设备</translation>
    </message>
    <message>
        <source>this channel have been add to plan %1</source>
        <translation>该通道已添加到计划 %1</translation>
    </message>
</context>
<context>
    <name>AddDeviceWidget</name>
    <message>
        <source>AddDeviceWidget</source>
        <translation>AddDeviceWidget</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>添加设备</translation>
    </message>
</context>
<context>
    <name>AddModeWidget</name>
    <message>
        <source>AddModeWidget</source>
        <translation>AddModeWidget</translation>
    </message>
    <message>
        <source>Add mode</source>
        <translation>添加方式</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>IP Segment</source>
        <translation>IP 段</translation>
    </message>
    <message>
        <source>Port Segment</source>
        <translation>端口段</translation>
    </message>
    <message>
        <source>Batch Import</source>
        <translation>批量导入</translation>
    </message>
    <message>
        <source>BremConnect</source>
        <translation>BremConnect</translation>
    </message>
    <message>
        <source>Domain Mode</source>
        <translation>域名方式</translation>
    </message>
</context>
<context>
    <name>AddPlanChannel</name>
    <message>
        <source>Add Channel</source>
        <translation>添加通道</translation>
    </message>
</context>
<context>
    <name>AutoBackupControlThread</name>
    <message>
        <source>Expired video of %1 not downloaded</source>
        <translation>%1 的过期录像未下载</translation>
    </message>
</context>
<context>
    <name>BackupConfigWidget</name>
    <message>
        <source>BackupConfigWidget</source>
        <translation>BackupConfigWidget</translation>
    </message>
    <message>
        <source>Immediate Backup</source>
        <translation>立即备份</translation>
    </message>
    <message>
        <source>Schedule Backup</source>
        <translation>计划备份</translation>
    </message>
</context>
<context>
    <name>BackupDetailsWidget</name>
    <message>
        <source>BackupDetailsWidget</source>
        <translation>BackupDetailsWidget</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>文本标签</translation>
    </message>
</context>
<context>
    <name>BackupTaskExecute</name>
    <message>
        <source>Connect Device %1 Failed.</source>
        <translation>连接设备 %1 失败。</translation>
    </message>
    <message>
        <source> Error:</source>
        <translation> 错误：</translation>
    </message>
    <message>
        <source>Plan %1 finished</source>
        <translation>计划 %1 已完成</translation>
    </message>
    <message>
        <source>Skip Download </source>
        <translation>稍后重试下载 </translation>
    </message>
    <message>
        <source>Reconnect </source>
        <translation>重新连接 </translation>
    </message>
    <message>
        <source> Failed. Error:</source>
        <translation> 失败。错误：</translation>
    </message>
    <message>
        <source>Download File Exceptional.Reconnect </source>
        <translation>下载文件异常。重新连接 </translation>
    </message>
    <message>
        <source>Disk cannot be writen.</source>
        <translation>磁盘无法写入。</translation>
    </message>
    <message>
        <source>connect device %1 error</source>
        <translation>连接设备 %1 出错</translation>
    </message>
</context>
<context>
    <name>BackupTaskQuery</name>
    <message>
        <source>Get Backup Task Work List Failed.Connect Device </source>
        <translation>获取备份任务列表失败。连接设备 </translation>
    </message>
    <message>
        <source> Error:</source>
        <translation> 错误：</translation>
    </message>
    <message>
        <source>Get Backup Task Work List Failed.Search Incomplete </source>
        <translation>获取备份任务列表失败。搜索未完成 </translation>
    </message>
    <message>
        <source>no video to backup</source>
        <translation>没有需要备份的录像</translation>
    </message>
    <message>
        <source>connect device %1 error</source>
        <translation>连接设备 %1 出错</translation>
    </message>
    <message>
        <source>Find file error! ERROR: %1</source>
        <translation>查找文件出错！错误：%1</translation>
    </message>
</context>
<context>
    <name>BackupTimeTable</name>
    <message>
        <source>Week</source>
        <translation>星期</translation>
    </message>
    <message>
        <source>FileTime</source>
        <translation>文件时间</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>文件类型</translation>
    </message>
    <message>
        <source>BackupTime</source>
        <translation>备份时间</translation>
    </message>
    <message>
        <source>BackupDate</source>
        <translation>备份日期</translation>
    </message>
    <message>
        <source>Whole Week</source>
        <translation>整周</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>星期一</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>星期二</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>星期三</translation>
    </message>
    <message>
        <source>Thusday</source>
        <translation>星期四</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>星期五</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>星期六</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>星期日</translation>
    </message>
    <message>
        <source>all</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>定时</translation>
    </message>
    <message>
        <source>Motion Detection</source>
        <translation>移动侦测</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>Manual Record</source>
        <translation>手动录像</translation>
    </message>
    <message>
        <source>days ago</source>
        <translation>天前</translation>
    </message>
</context>
<context>
    <name>BaseRightPushWidget</name>
    <message>
        <source>RightPushWidget</source>
        <translation>RightPushWidget</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>文本标签</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>BasicParametersWidget</name>
    <message>
        <source>BasicParametersWidget</source>
        <translation>BasicParametersWidget</translation>
    </message>
    <message>
        <source>Auto Start</source>
        <translation>开机自启动</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>OS User Name</source>
        <translation>系统用户名</translation>
    </message>
    <message>
        <source>OS Password</source>
        <translation>系统密码</translation>
    </message>
    <message>
        <source>Max Reconnetion</source>
        <translation>最大重连次数</translation>
    </message>
    <message>
        <source>Number of immediately backup thread</source>
        <translation>立即备份线程数</translation>
    </message>
    <message>
        <source>Switch to plan backup mode when the immediately backup finishes</source>
        <translation>立即备份完成后切换到计划备份模式</translation>
    </message>
    <message>
        <source>The maximum number of attempts to connect to the device in the backup will not be connected to the device after the number of configurations.</source>
        <translation>备份时连接设备的最大尝试次数；超过设置的次数后不再连接该设备。</translation>
    </message>
</context>
<context>
    <name>CSVController</name>
    <message>
        <source>Please select the import file.</source>
        <translation>请选择导入文件。</translation>
    </message>
    <message>
        <source>Open the file failed.</source>
        <translation>打开文件失败。</translation>
    </message>
    <message>
        <source>The file is larger than 16 MiB.</source>
        <translation>文件大于 16 MiB。</translation>
    </message>
    <message>
        <source>The file holds a field longer than %1 bytes.</source>
        <translation>文件中有字段超过 %1 字节。</translation>
    </message>
    <message>
        <source>Read the file failed.</source>
        <translation>读取文件失败。</translation>
    </message>
    <message>
        <source>The file is not a valid CSV file: a quoted field is not closed.</source>
        <translation>该文件不是有效的 CSV 文件：有引号字段未闭合。</translation>
    </message>
    <message>
        <source>The file is not a valid CSV file.</source>
        <translation>该文件不是有效的 CSV 文件。</translation>
    </message>
    <message>
        <source>Please select the export file.</source>
        <translation>请选择导出文件。</translation>
    </message>
    <message>
        <source>Export file failed.</source>
        <translation>导出文件失败。</translation>
    </message>
    <message>
        <source>Row %1 is not UTF-8 text, though the file is marked as UTF-8.</source>
        <translation>第 %1 行不是 UTF-8 文本，但文件标明为 UTF-8 编码。</translation>
    </message>
    <message>
        <source>Row %1 is neither UTF-8 nor GB18030 text. Save the file as UTF-8 and import it again.</source>
        <translation>第 %1 行既不是 UTF-8 文本，也不是 GB18030 文本。请将文件另存为 UTF-8 编码后重新导入。</translation>
    </message>
    <message>
        <source>Row %1 is incomplete: a device needs at least 5 fields (name, IP address, port, user name, password).</source>
        <translation>第 %1 行不完整：每个设备至少需要 5 个字段（设备名称、IP 地址、端口、用户名、密码）。</translation>
    </message>
</context>
<context>
    <name>ChannelItem</name>
    <message>
        <source>ChannelItem</source>
        <translation>ChannelItem</translation>
    </message>
    <message>
        <source>CheckBox</source>
        <translation>复选框</translation>
    </message>
    <message>
        <source>this channel have been add to plan %1</source>
        <translation>该通道已添加到计划 %1</translation>
    </message>
</context>
<context>
    <name>ChannelListItem</name>
    <message>
        <source>ChannelListItem</source>
        <translation>ChannelListItem</translation>
    </message>
    <message>
        <source>device-channel</source>
        <translation>设备-通道</translation>
    </message>
</context>
<context>
    <name>ChannelShowMoreInfo</name>
    <message>
        <source>ChannelShowMoreInfo</source>
        <translation>ChannelShowMoreInfo</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>正在加载……</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Del Channel</source>
        <translation>删除通道</translation>
    </message>
    <message>
        <source>Please select at least one channel.</source>
        <translation>请至少选择一个通道。</translation>
    </message>
    <message>
        <source>Sure to delete selected channels?</source>
        <translation>确定删除所选通道吗？</translation>
    </message>
</context>
<context>
    <name>ChannelShowMoreWidget</name>
    <message>
        <source>Channel Infomation</source>
        <translation>通道信息</translation>
    </message>
</context>
<context>
    <name>CheckBoxItem</name>
    <message>
        <source>CheckBoxItem</source>
        <translation>CheckBoxItem</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>星期一</translation>
    </message>
</context>
<context>
    <name>ComboBoxItem</name>
    <message>
        <source>ComboBoxItem</source>
        <translation>ComboBoxItem</translation>
    </message>
</context>
<context>
    <name>ConfigMainPage</name>
    <message>
        <source>ConfigMainPage</source>
        <translation>ConfigMainPage</translation>
    </message>
    <message>
        <source>Basic Parameters</source>
        <translation>基本参数</translation>
    </message>
    <message>
        <source>Backup Disk</source>
        <translation>备份磁盘</translation>
    </message>
    <message>
        <source>Backup Channel</source>
        <translation>备份通道</translation>
    </message>
    <message>
        <source>Backup Notifications</source>
        <translation>备份通知</translation>
    </message>
    <message>
        <source>Other Parameters</source>
        <translation>其他参数</translation>
    </message>
    <message>
        <source>Save failed.</source>
        <translation>保存失败。</translation>
    </message>
    <message>
        <source>Auto start could not be set.</source>
        <translation>无法设置开机自启动。</translation>
    </message>
    <message>
        <source>Select at least one disk.</source>
        <translation>请至少选择一个磁盘。</translation>
    </message>
</context>
<context>
    <name>ConfigWidget</name>
    <message>
        <source>System Configuration</source>
        <translation>系统配置</translation>
    </message>
    <message>
        <source>Save successful</source>
        <translation>保存成功</translation>
    </message>
</context>
<context>
    <name>CopyBackupTimeWidget</name>
    <message>
        <source>CopyBackupTimeWidget</source>
        <translation>CopyBackupTimeWidget</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Please select one or more plan.</source>
        <translation>请选择一个或多个计划。</translation>
    </message>
</context>
<context>
    <name>CsvDeviceWidget</name>
    <message>
        <source>CsvDeviceWidget</source>
        <translation>CsvDeviceWidget</translation>
    </message>
    <message>
        <source>Export Template</source>
        <translation>导出模板</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>导入文件</translation>
    </message>
    <message>
        <source>The file path cannot be empty.</source>
        <translation>文件路径不能为空。</translation>
    </message>
    <message>
        <source>The file path is too long.</source>
        <translation>文件路径太长。</translation>
    </message>
    <message>
        <source>The file path is incorrect.</source>
        <translation>文件路径不正确。</translation>
    </message>
    <message>
        <source>Failed to open the file.</source>
        <translation>打开文件失败。</translation>
    </message>
    <message>
        <source>Incorrect file content.</source>
        <translation>文件内容不正确。</translation>
    </message>
    <message>
        <source>Expoet Template</source>
        <translation>导出模板</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>Export failed:The file path is too long.</source>
        <translation>导出失败：文件路径太长。</translation>
    </message>
    <message>
        <source>The file name has been used; replace it?</source>
        <translation>文件名已被使用，是否替换？</translation>
    </message>
    <message>
        <source>Export failed.</source>
        <translation>导出失败。</translation>
    </message>
    <message>
        <source>DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)</source>
        <translation>DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)</translation>
    </message>
    <message>
        <source>DeviceName,192.168.1.64,8000,admin,pluvo86203,1000</source>
        <translation>DeviceName,192.168.1.64,8000,admin,pluvo86203,1000</translation>
    </message>
    <message>
        <source>Export successful.</source>
        <translation>导出成功。</translation>
    </message>
    <message>
        <source>Row %1, column %2 (%3): %4</source>
        <translation>第 %1 行第 %2 列（%3）：%4</translation>
    </message>
    <message>
        <source>The device name may have at most %1 characters, none of them a control character.</source>
        <translation>设备名称最多 %1 个字符，且不能包含控制字符。</translation>
    </message>
    <message>
        <source>The user name may have at most %1 characters, none of them &quot; / * : &lt; &gt; ? \ or |.</source>
        <translation>用户名最多 %1 个字符，且不能包含 &quot; / * : &lt; &gt; ? \ 或 |。</translation>
    </message>
    <message>
        <source>The password may have at most %1 characters, none of them a control character.</source>
        <translation>密码最多 %1 个字符，且不能包含控制字符。</translation>
    </message>
    <message>
        <source>Flow control ranges [32~99999]; leave it empty for no limit.</source>
        <translation>流量控制范围为 [32~99999]；不填则不限速。</translation>
    </message>
</context>
<context>
    <name>DataCenter</name>
    <message>
        <source>_IPCamera</source>
        <translation>_IP通道</translation>
    </message>
    <message>
        <source>_Camera</source>
        <translation>_通道</translation>
    </message>
</context>
<context>
    <name>DeviceAddResultDelegate</name>
    <message>
        <source>succeed</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失败</translation>
    </message>
</context>
<context>
    <name>DeviceAddResultModel</name>
    <message>
        <source>Device Name</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP 地址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Device with the same name has been added</source>
        <translation>已添加同名设备</translation>
    </message>
    <message>
        <source>Device has been added</source>
        <translation>设备已添加</translation>
    </message>
    <message>
        <source>Flow control range error</source>
        <translation>流量控制范围错误</translation>
    </message>
    <message>
        <source>The IP address is invalid.</source>
        <translation>IP 地址无效。</translation>
    </message>
    <message>
        <source>The device name cannot be empty.</source>
        <translation>设备名称不能为空。</translation>
    </message>
    <message>
        <source>Operate database failed</source>
        <translation>数据库操作失败</translation>
    </message>
    <message>
        <source>Device count has up to upper.</source>
        <translation>设备数量已达上限。</translation>
    </message>
</context>
<context>
    <name>DeviceAddResultWidget</name>
    <message>
        <source>DeviceAddResultWidget</source>
        <translation>DeviceAddResultWidget</translation>
    </message>
    <message>
        <source>Add Result</source>
        <translation>添加结果</translation>
    </message>
</context>
<context>
    <name>DeviceFormSupport</name>
    <message>
        <source>Device port ranges [2000~65535].</source>
        <translation>设备端口范围为 [2000~65535]。</translation>
    </message>
    <message>
        <source>User name cannot be empty.</source>
        <translation>用户名不能为空。</translation>
    </message>
    <message>
        <source>Password cannot be empty.</source>
        <translation>密码不能为空。</translation>
    </message>
    <message>
        <source>Flow control can not be smaller than 32, or input nothing do not limit the speed.</source>
        <translation>流量控制不能小于 32；不填则不限速。</translation>
    </message>
    <message>
        <source>Only Latin-1 characters can be stored in this field.</source>
        <translation>此字段只能保存 Latin-1 字符（英文字母、数字、西文符号等）。</translation>
    </message>
</context>
<context>
    <name>DeviceListModel</name>
    <message>
        <source>ID</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Device Type</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP 地址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Flow control(KB/S)</source>
        <translation>流量控制（KB/S）</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Refresh OSD</source>
        <translation>刷新 OSD</translation>
    </message>
    <message>
        <source>Refresh OSD (last refreshed %1)</source>
        <translation>刷新 OSD（上次刷新 %1）</translation>
    </message>
</context>
<context>
    <name>DeviceListWidget</name>
    <message>
        <source>DeviceListWidget</source>
        <translation>DeviceListWidget</translation>
    </message>
    <message>
        <source>slect channel</source>
        <translation>选择通道</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>-32</source>
        <translation>-32</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
</context>
<context>
    <name>DeviceLogin</name>
    <message>
        <source>wrong user name or password</source>
        <translation>用户名或密码错误</translation>
    </message>
    <message>
        <source>account locked by the recorder</source>
        <translation>账户已被录像机锁定</translation>
    </message>
    <message>
        <source>the password must be entered again</source>
        <translation>需要重新输入密码</translation>
    </message>
</context>
<context>
    <name>DeviceManagementMainPage</name>
    <message>
        <source>DeviceManagementMainPage</source>
        <translation>DeviceManagementMainPage</translation>
    </message>
    <message>
        <source>Device number</source>
        <translation>设备数量</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Do you want to delete device?</source>
        <translation>确定删除设备吗？</translation>
    </message>
</context>
<context>
    <name>DeviceManagementWidget</name>
    <message>
        <source>Device Management</source>
        <translation>设备管理</translation>
    </message>
    <message>
        <source>Devices are still being added. Please try again later.</source>
        <translation>设备仍在添加中，请稍后再试。</translation>
    </message>
    <message>
        <source>Add failed.Device count has up to upper.</source>
        <translation>添加失败。设备数量已达上限。</translation>
    </message>
    <message>
        <source>Add failed.The device %1 could not be saved.</source>
        <translation>添加失败。无法保存设备 %1。</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>正在加载……</translation>
    </message>
    <message>
        <source>Domain parase error</source>
        <translation>域名解析错误</translation>
    </message>
    <message>
        <source>Add successful.</source>
        <translation>添加成功。</translation>
    </message>
    <message>
        <source>Add failed.%1</source>
        <translation>添加失败。%1</translation>
    </message>
    <message>
        <source>Add device %1 failed.%2</source>
        <translation>添加设备 %1 失败。%2</translation>
    </message>
    <message>
        <source>Modify failed.%1</source>
        <translation>修改失败。%1</translation>
    </message>
    <message>
        <source>Modify failed.</source>
        <translation>修改失败。</translation>
    </message>
    <message>
        <source>Delete failed.</source>
        <translation>删除失败。</translation>
    </message>
    <message>
        <source>The password must be entered again.</source>
        <translation>需要重新输入密码。</translation>
    </message>
</context>
<context>
    <name>DiskParametersWidget</name>
    <message>
        <source>DiskParametersWidget</source>
        <translation>DiskParametersWidget</translation>
    </message>
    <message>
        <source>When the backup space is low</source>
        <translation>备份空间不足时</translation>
    </message>
    <message>
        <source>Stop downloading and prompt</source>
        <translation>停止下载并提示</translation>
    </message>
    <message>
        <source>Overwrite the oldest backup file and continue downloading</source>
        <translation>覆盖最早的备份文件并继续下载</translation>
    </message>
    <message>
        <source>Select Disk</source>
        <translation>选择磁盘</translation>
    </message>
    <message>
        <source>The disk space of user backup must be greater than 2G, otherwise there will be no problem of video storage. </source>
        <translation>用于备份的磁盘空间必须大于 2G，否则可能无法存储录像。</translation>
    </message>
    <message>
        <source>See the System Configuration page for more details</source>
        <translation>详情请查看系统配置页面</translation>
    </message>
    <message>
        <source>Disk Name</source>
        <translation>磁盘名称</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>总大小</translation>
    </message>
    <message>
        <source>Free Space</source>
        <translation>可用空间</translation>
    </message>
    <message>
        <source>Local Disk</source>
        <translation>本地磁盘</translation>
    </message>
    <message>
        <source>Net Disk</source>
        <translation>网络磁盘</translation>
    </message>
    <message>
        <source>Modify Disk need to reboot Backup,Are you sure?</source>
        <translation>修改磁盘需要重新启动备份，确定吗？</translation>
    </message>
</context>
<context>
    <name>EmailParametersWidget</name>
    <message>
        <source>EmailParametersWidget</source>
        <translation>EmailParametersWidget</translation>
    </message>
    <message>
        <source>Email Notification</source>
        <translation>邮件通知</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Encryption Type</source>
        <translation>加密方式</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>SSl</source>
        <translation>SSL</translation>
    </message>
    <message>
        <source>STARTTLS</source>
        <translation>STARTTLS</translation>
    </message>
    <message>
        <source>Message Type</source>
        <translation>消息类型</translation>
    </message>
    <message>
        <source>Download Complete</source>
        <translation>下载完成</translation>
    </message>
    <message>
        <source>Download Exception</source>
        <translation>下载异常</translation>
    </message>
    <message>
        <source>Past download is not completed</source>
        <translation>历史下载未完成</translation>
    </message>
    <message>
        <source>Receiver&apos;s Address</source>
        <translation>收件人地址</translation>
    </message>
    <message>
        <source>SMTP Server</source>
        <translation>SMTP 服务器</translation>
    </message>
    <message>
        <source>Sender&apos;s Address</source>
        <translation>发件人地址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>test email</source>
        <translation>测试邮件</translation>
    </message>
    <message>
        <source>this is from Quayhold software.</source>
        <translation>这是来自 Quayhold 软件的邮件。</translation>
    </message>
    <message>
        <source>Sent.</source>
        <translation>已发送。</translation>
    </message>
    <message>
        <source>Connection server failed.</source>
        <translation>连接服务器失败。</translation>
    </message>
    <message>
        <source>Failed to receive data from server.</source>
        <translation>从服务器接收数据失败。</translation>
    </message>
    <message>
        <source>Receive data timeout from server.</source>
        <translation>从服务器接收数据超时。</translation>
    </message>
    <message>
        <source>Parameter error. The input or output parameter is empty, or the input and output values are not required.</source>
        <translation>参数错误。输入或输出参数为空，或输入、输出的值不符合要求。</translation>
    </message>
    <message>
        <source>The requested mail operation has not been completed. For example, the mailbox is unavailable.</source>
        <translation>请求的邮件操作未完成，例如邮箱不可用。</translation>
    </message>
    <message>
        <source>Parameter format error.</source>
        <translation>参数格式错误。</translation>
    </message>
    <message>
        <source>A server that requires authentication, without authentication.</source>
        <translation>服务器要求身份验证，但未进行身份验证。</translation>
    </message>
    <message>
        <source>User authentication failed.</source>
        <translation>用户认证失败。</translation>
    </message>
    <message>
        <source>Memory limit, mail contains too much content.</source>
        <translation>内存不足，邮件内容过多。</translation>
    </message>
    <message>
        <source>The mailbox name is not available. The requested operation is not performed.</source>
        <translation>邮箱名称不可用，未执行请求的操作。</translation>
    </message>
    <message>
        <source>Failed to connect to the server.</source>
        <translation>连接服务器失败。</translation>
    </message>
    <message>
        <source>Attachment exceeds size limit.</source>
        <translation>附件超过大小限制。</translation>
    </message>
    <message>
        <source>Other errors.</source>
        <translation>其他错误。</translation>
    </message>
    <message>
        <source>Please enter...</source>
        <translation>请输入……</translation>
    </message>
    <message>
        <source>please choose the notification type first.</source>
        <translation>请先选择通知类型。</translation>
    </message>
    <message>
        <source>Receiver&apos;s address cannot be empty.</source>
        <translation>收件人地址不能为空。</translation>
    </message>
    <message>
        <source>SMTP Address cannot be empty.</source>
        <translation>SMTP 地址不能为空。</translation>
    </message>
    <message>
        <source>Sender&apos;s address cannot be empty.</source>
        <translation>发件人地址不能为空。</translation>
    </message>
    <message>
        <source>Port must be between 1 and 65535.</source>
        <translation>端口必须在 1 到 65535 之间。</translation>
    </message>
    <message>
        <source>User name cannot be empty.</source>
        <translation>用户名不能为空。</translation>
    </message>
    <message>
        <source>Password cannot be empty.</source>
        <translation>密码不能为空。</translation>
    </message>
    <message>
        <source>sent.</source>
        <translation>已发送。</translation>
    </message>
    <message>
        <source>failed. </source>
        <translation>失败。</translation>
    </message>
    <message>
        <source>The mail server cannot be reached (%1).</source>
        <translation>无法连接邮件服务器（%1）。</translation>
    </message>
    <message>
        <source>The connection to the mail server broke (%1).</source>
        <translation>与邮件服务器的连接中断（%1）。</translation>
    </message>
    <message>
        <source>The mail server did not answer in time (%1).</source>
        <translation>邮件服务器未及时响应（%1）。</translation>
    </message>
    <message>
        <source>The mail settings are not valid (%1).</source>
        <translation>邮件设置无效（%1）。</translation>
    </message>
    <message>
        <source>The secure connection to the mail server failed (%1).</source>
        <translation>与邮件服务器建立安全连接失败（%1）。</translation>
    </message>
    <message>
        <source>The mail server answered %1.</source>
        <translation>邮件服务器返回 %1。</translation>
    </message>
</context>
<context>
    <name>ErrorMessageWidget</name>
    <message>
        <source>SectionWindows</source>
        <translation>SectionWindows</translation>
    </message>
    <message>
        <source>Error Message</source>
        <translation>错误信息</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>文本标签</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>筛选</translation>
    </message>
    <message>
        <source>Error Message (0)</source>
        <translation>错误信息（0）</translation>
    </message>
    <message>
        <source>Error Message (%1)</source>
        <translation>错误信息（%1）</translation>
    </message>
</context>
<context>
    <name>ErrorModel</name>
    <message>
        <source>ID</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>星期</translation>
    </message>
    <message>
        <source>Plan Name</source>
        <translation>计划名称</translation>
    </message>
    <message>
        <source>Device IP</source>
        <translation>设备 IP</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>详情</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP 地址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Camera No.</source>
        <translation>通道号</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>IP And Port</source>
        <translation>IP 和端口</translation>
    </message>
</context>
<context>
    <name>FileExpertDialog</name>
    <message>
        <source>Backup Log</source>
        <translation>备份日志</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>备份</translation>
    </message>
    <message>
        <source>File Path:</source>
        <translation>文件路径：</translation>
    </message>
    <message>
        <source>Select Log Backup File</source>
        <translation>选择日志备份文件</translation>
    </message>
</context>
<context>
    <name>GuideFinishWidget</name>
    <message>
        <source>GuideFinishWidget</source>
        <translation>GuideFinishWidget</translation>
    </message>
    <message>
        <source>Configuration complete.</source>
        <translation>配置完成。</translation>
    </message>
</context>
<context>
    <name>GuideTitle</name>
    <message>
        <source>GuideTitle</source>
        <translation>GuideTitle</translation>
    </message>
    <message>
        <source>To facilitate your use of the software, please complete the following four steps according to the wizard.</source>
        <translation>为了方便您使用本软件，请按照向导完成以下四个步骤。</translation>
    </message>
    <message>
        <source>Exit Wizard</source>
        <translation>退出向导</translation>
    </message>
    <message>
        <source>System Configuration</source>
        <translation>系统配置</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>添加设备</translation>
    </message>
    <message>
        <source>Backup Model</source>
        <translation>备份模式</translation>
    </message>
    <message>
        <source>Backup Configuration</source>
        <translation>备份配置</translation>
    </message>
</context>
<context>
    <name>GuideWidget</name>
    <message>
        <source>GuideWidget</source>
        <translation>GuideWidget</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一步</translation>
    </message>
    <message>
        <source>Save and Next</source>
        <translation>保存并下一步</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Select at least one disk.</source>
        <translation>请至少选择一个磁盘。</translation>
    </message>
    <message>
        <source>Save failed.</source>
        <translation>保存失败。</translation>
    </message>
    <message>
        <source>Please add at least one device.</source>
        <translation>请至少添加一台设备。</translation>
    </message>
</context>
<context>
    <name>Harbrook</name>
    <message>
        <source>Harbrook</source>
        <translation>Harbrook</translation>
    </message>
    <message>
        <source>Harbrook Tool</source>
        <translation>Harbrook 工具</translation>
    </message>
    <message>
        <source>Create Storage Error!</source>
        <translation>创建存储失败！</translation>
    </message>
    <message>
        <source>The database %1 is missing or cannot be read (%2). Restore it from a copy, then start the program again.</source>
        <translation>数据库 %1 丢失或无法读取（%2）。请从备份中恢复该文件，然后重新启动程序。</translation>
    </message>
    <message>
        <source>The key file %1 cannot be read, so the stored passwords cannot be used. Restore it from a copy, then start the program again.</source>
        <translation>无法读取密钥文件 %1，已保存的密码无法使用。请从备份中恢复该文件，然后重新启动程序。</translation>
    </message>
    <message>
        <source>The key file %1 is missing, but the stored passwords need it. Restore it from a copy, then start the program again.</source>
        <translation>密钥文件 %1 丢失，而已保存的密码需要它。请从备份中恢复该文件，然后重新启动程序。</translation>
    </message>
    <message>
        <source>The key file %1 does not fit the stored passwords. Restore it from a copy, then start the program again.</source>
        <translation>密钥文件 %1 与已保存的密码不匹配。请从备份中恢复该文件，然后重新启动程序。</translation>
    </message>
    <message>
        <source>The database %1 cannot be read completely. Restore it from a copy, then start the program again.</source>
        <translation>数据库 %1 无法完整读取。请从备份中恢复该文件，然后重新启动程序。</translation>
    </message>
    <message>
        <source>Exit the Harbrook software?</source>
        <translation>确定退出 Harbrook 软件吗？</translation>
    </message>
    <message>
        <source>Select the storage disks from the system configuration page.</source>
        <translation>请在系统配置页面选择存储磁盘。</translation>
    </message>
    <message>
        <source>Please select disk first.</source>
        <translation>请先选择磁盘。</translation>
    </message>
    <message>
        <source>Please add device first.</source>
        <translation>请先添加设备。</translation>
    </message>
    <message>
        <source>Channel number must less than 32</source>
        <translation>通道数必须少于 32</translation>
    </message>
    <message>
        <source>Add Channel</source>
        <translation>添加通道</translation>
    </message>
    <message>
        <source>Channel Information</source>
        <translation>通道信息</translation>
    </message>
</context>
<context>
    <name>IPSegmentWidget</name>
    <message>
        <source>IPSegmentWidget</source>
        <translation>IPSegmentWidget</translation>
    </message>
    <message>
        <source>Start IP Address:</source>
        <translation>起始 IP 地址：</translation>
    </message>
    <message>
        <source>Please enter...</source>
        <translation>请输入……</translation>
    </message>
    <message>
        <source>End IP Address:</source>
        <translation>结束 IP 地址：</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口：</translation>
    </message>
    <message>
        <source>Device port ranges [2000~65535].</source>
        <translation>设备端口范围为 [2000~65535]。</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>用户名：</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>FlowCtrl(KB/S)</source>
        <translation>流量控制（KB/S）</translation>
    </message>
    <message>
        <source>A number larger than 32.</source>
        <translation>请输入大于 32 的数字。</translation>
    </message>
    <message>
        <source>The IP address cannot be empty.</source>
        <translation>IP 地址不能为空。</translation>
    </message>
    <message>
        <source>The IP address is invalid.</source>
        <translation>IP 地址无效。</translation>
    </message>
    <message>
        <source>The first 2 decimal numbers of the two IP addresses should be the same.</source>
        <translation>两个 IP 地址的前两段应相同。</translation>
    </message>
    <message>
        <source>The end IP address cannot be smaller than the start IP address.</source>
        <translation>结束 IP 地址不能小于起始 IP 地址。</translation>
    </message>
    <message>
        <source>The IP segment holds %1 addresses; at most %2 devices can be added.</source>
        <translation>该 IP 段包含 %1 个地址，最多还能添加 %2 台设备。</translation>
    </message>
    <message>
        <source>The IP address range is invalid.</source>
        <translation>IP 地址范围无效。</translation>
    </message>
</context>
<context>
    <name>ImmediateBackupMainPage</name>
    <message>
        <source>ImmediateBackupMainPage</source>
        <translation>ImmediateBackupMainPage</translation>
    </message>
    <message>
        <source>No data, please add a plan</source>
        <translation>暂无数据，请添加计划</translation>
    </message>
    <message>
        <source>Backup Camera</source>
        <translation>备份通道</translation>
    </message>
    <message>
        <source>File Time</source>
        <translation>文件时间</translation>
    </message>
    <message>
        <source>Stream Type</source>
        <translation>码流类型</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>文件类型</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>连续</translation>
    </message>
    <message>
        <source>Motion Detection</source>
        <translation>移动侦测</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>%1 had been added other Schedule.</source>
        <translation>%1 已添加到其他计划。</translation>
    </message>
    <message>
        <source>starttime must before endtime in %1.</source>
        <translation>%1的开始时间必须早于结束时间。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>&lt;font color = red&gt;%1&lt;/font&gt;</source>
        <translation>&lt;font color = red&gt;%1&lt;/font&gt;</translation>
    </message>
    <message>
        <source>&lt;font color = #333333&gt;%1&lt;/font&gt;</source>
        <translation>&lt;font color = #333333&gt;%1&lt;/font&gt;</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>文件类型</translation>
    </message>
    <message>
        <source>FileTime</source>
        <translation>文件时间</translation>
    </message>
    <message>
        <source>StreamType</source>
        <translation>码流类型</translation>
    </message>
</context>
<context>
    <name>ImmediateBackupWidget</name>
    <message>
        <source>Backup Now</source>
        <translation>立即备份</translation>
    </message>
    <message>
        <source>Do you want to save the modified settings?</source>
        <translation>是否保存修改的设置？</translation>
    </message>
</context>
<context>
    <name>KeyFileConfig</name>
    <message>
        <source>Cipher key settings file %1 is missing or damaged, so the key file %2 cannot be created; the default key stays in use.</source>
        <translation>密钥设置文件 %1 丢失或已损坏，无法创建密钥文件 %2，继续使用默认密钥。</translation>
    </message>
    <message>
        <source>Key file %1 is missing and its template %2 cannot be copied; the default key stays in use.</source>
        <translation>密钥文件 %1 丢失，且无法复制其模板 %2，继续使用默认密钥。</translation>
    </message>
    <message>
        <source>Key file %1 cannot be created from its template %2; the default key stays in use.</source>
        <translation>无法由模板 %2 创建密钥文件 %1，继续使用默认密钥。</translation>
    </message>
    <message>
        <source>Cipher key settings file %1 is missing or damaged, so the key file %2 cannot be read; stored passwords can be neither read nor written.</source>
        <translation>密钥设置文件 %1 丢失或已损坏，无法读取密钥文件 %2，已保存的密码既不能读取也不能写入。</translation>
    </message>
    <message>
        <source>Key file %1 cannot be read or holds no usable key; stored passwords can be neither read nor written until it is restored.</source>
        <translation>密钥文件 %1 无法读取或不含可用的密钥；在恢复该文件之前，已保存的密码既不能读取也不能写入。</translation>
    </message>
    <message>
        <source>Key file %1 is missing, but the database holds passwords stored with it; stored passwords can be neither read nor written until it is restored.</source>
        <translation>密钥文件 %1 丢失，但数据库中保存着用它加密的密码；在恢复该文件之前，已保存的密码既不能读取也不能写入。</translation>
    </message>
    <message>
        <source>Key file %1 does not fit the passwords stored in the database; stored passwords can be neither read nor written until the right key file is restored.</source>
        <translation>密钥文件 %1 与数据库中保存的密码不匹配；在恢复正确的密钥文件之前，已保存的密码既不能读取也不能写入。</translation>
    </message>
</context>
<context>
    <name>LogListModel</name>
    <message>
        <source>ID</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Log Time</source>
        <translation>日志时间</translation>
    </message>
    <message>
        <source>Log Type</source>
        <translation>日志类型</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Export File</source>
        <translation>导出文件</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>LogSearchMainPage</name>
    <message>
        <source>LogSearchMainPage</source>
        <translation>LogSearchMainPage</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>文件类型</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Exception</source>
        <translation>异常</translation>
    </message>
    <message>
        <source>Time Segment:</source>
        <translation>时间段：</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Log Search number</source>
        <translation>日志检索条数</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Export File</source>
        <translation>导出文件</translation>
    </message>
    <message>
        <source>Expert To File</source>
        <translation>导出到文件</translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation>正在搜索……</translation>
    </message>
    <message>
        <source>Export successful.</source>
        <translation>导出成功。</translation>
    </message>
    <message>
        <source>The log could not be read completely.</source>
        <translation>日志未能完整读取。</translation>
    </message>
    <message>
        <source>Export failed.</source>
        <translation>导出失败。</translation>
    </message>
</context>
<context>
    <name>LogSearchToShowThread</name>
    <message>
        <source>Exception</source>
        <translation>异常</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>操作</translation>
    </message>
</context>
<context>
    <name>LogSearchWidget</name>
    <message>
        <source>Log Retrieval</source>
        <translation>日志检索</translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation>正在搜索……</translation>
    </message>
</context>
<context>
    <name>ModifyDeviceMainWidget</name>
    <message>
        <source>ModifyDeviceMainWidget</source>
        <translation>ModifyDeviceMainWidget</translation>
    </message>
</context>
<context>
    <name>ModifyDeviceWidget</name>
    <message>
        <source>ModifyDeviceWidget</source>
        <translation>ModifyDeviceWidget</translation>
    </message>
    <message>
        <source>Modify Device</source>
        <translation>修改设备</translation>
    </message>
</context>
<context>
    <name>NowDetailWidget</name>
    <message>
        <source>NowDetailWidget</source>
        <translation>NowDetailWidget</translation>
    </message>
</context>
<context>
    <name>PlanBackupMainPage</name>
    <message>
        <source>PlanBackupMainPage</source>
        <translation>PlanBackupMainPage</translation>
    </message>
    <message>
        <source>No data, please add a plan</source>
        <translation>暂无数据，请添加计划</translation>
    </message>
    <message>
        <source>Stream Type</source>
        <translation>码流类型</translation>
    </message>
    <message>
        <source>Backup Camera</source>
        <translation>备份通道</translation>
    </message>
    <message>
        <source>Backup Time</source>
        <translation>备份时间</translation>
    </message>
    <message>
        <source>Copy Time</source>
        <translation>复制时间</translation>
    </message>
    <message>
        <source> had been added other Schedule</source>
        <translation> 已添加到其他计划</translation>
    </message>
    <message>
        <source>WholeWeek</source>
        <translation>整周</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>星期一</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>星期二</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>星期三</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>星期四</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>星期五</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>星期六</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>星期日</translation>
    </message>
    <message>
        <source>file starttime and file endtime conflict at Plan %1 on %2.</source>
        <translation>计划 %1 在%2的文件开始时间与文件结束时间冲突。</translation>
    </message>
    <message>
        <source>Schedule starttime and file endtime conflict at plan %1 on %2.</source>
        <translation>计划 %1 在%2的计划开始时间与文件结束时间冲突。</translation>
    </message>
    <message>
        <source>Schedule starttime and Schedule endtime conflict at plan %1 on %2.</source>
        <translation>计划 %1 在%2的计划开始时间与计划结束时间冲突。</translation>
    </message>
    <message>
        <source>At plan %1 ,schedule time must be config.</source>
        <translation>计划 %1 必须设置计划时间。</translation>
    </message>
    <message>
        <source>At plan %1 ,the schedule end time of %2 is earlier than the Schedule start time of %3.</source>
        <translation>计划 %1 中，%2 的计划结束时间早于 %3 的计划开始时间。</translation>
    </message>
    <message>
        <source>backup schedule success.</source>
        <translation>备份计划保存成功。</translation>
    </message>
    <message>
        <source>Main Stream</source>
        <translation>主码流</translation>
    </message>
    <message>
        <source>Sub Stream</source>
        <translation>子码流</translation>
    </message>
    <message>
        <source>Add Channel</source>
        <translation>添加通道</translation>
    </message>
    <message>
        <source>Del Channel</source>
        <translation>删除通道</translation>
    </message>
    <message>
        <source>showMore</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>The plans could not be saved. Nothing was changed.</source>
        <translation>无法保存计划，未做任何更改。</translation>
    </message>
    <message>
        <source>Adaptive</source>
        <translation>自适应</translation>
    </message>
</context>
<context>
    <name>PlanBackupWidget</name>
    <message>
        <source>Plan Backup</source>
        <translation>计划备份</translation>
    </message>
    <message>
        <source>Do you want to save the modified settings?</source>
        <translation>是否保存修改的设置？</translation>
    </message>
</context>
<context>
    <name>PlanDetailWidget</name>
    <message>
        <source>PlanDetailWidget</source>
        <translation>PlanDetailWidget</translation>
    </message>
    <message>
        <source>Plan Backup</source>
        <translation>计划备份</translation>
    </message>
    <message>
        <source>Backup time</source>
        <translation>备份时间</translation>
    </message>
    <message>
        <source>00:15:30</source>
        <translation>00:15:30</translation>
    </message>
    <message>
        <source>Parallel num</source>
        <translation>并发数</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>进度</translation>
    </message>
    <message>
        <source>backup size/Total Size</source>
        <translation>已备份大小/总大小</translation>
    </message>
    <message>
        <source>613MB/5707MB</source>
        <translation>613MB/5707MB</translation>
    </message>
    <message>
        <source>0MB</source>
        <translation>0MB</translation>
    </message>
    <message>
        <source>/0MB</source>
        <translation>/0MB</translation>
    </message>
    <message>
        <source>Immediate Backup</source>
        <translation>立即备份</translation>
    </message>
    <message>
        <source>Waiting to retry</source>
        <translation>等待重试</translation>
    </message>
</context>
<context>
    <name>PlanEditorPage</name>
    <message>
        <source>Add Channel</source>
        <translation>添加通道</translation>
    </message>
    <message>
        <source>Del Channel</source>
        <translation>删除通道</translation>
    </message>
    <message>
        <source>showMore</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Main Stream</source>
        <translation>主码流</translation>
    </message>
    <message>
        <source>Sub Stream</source>
        <translation>子码流</translation>
    </message>
    <message>
        <source>Adaptive</source>
        <translation>自适应</translation>
    </message>
    <message>
        <source>No channel</source>
        <translation>无通道</translation>
    </message>
    <message>
        <source>Please select a Plan.</source>
        <translation>请选择一个计划。</translation>
    </message>
    <message>
        <source>Sure to delete?</source>
        <translation>确定删除吗？</translation>
    </message>
    <message>
        <source>Please select an channel.</source>
        <translation>请选择一个通道。</translation>
    </message>
    <message>
        <source>Modify Schedule need to reboot Backup,Are you sure?</source>
        <translation>修改计划需要重新启动备份，确定吗？</translation>
    </message>
    <message>
        <source>Save failed.</source>
        <translation>保存失败。</translation>
    </message>
</context>
<context>
    <name>PlanItem</name>
    <message>
        <source>PlanItem</source>
        <translation>PlanItem</translation>
    </message>
    <message>
        <source>32</source>
        <translation>32</translation>
    </message>
    <message>
        <source>TextLabel：</source>
        <translation>文本标签：</translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0%</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>文本标签</translation>
    </message>
    <message>
        <source>0MB</source>
        <translation>0MB</translation>
    </message>
    <message>
        <source>/800MB</source>
        <translation>/800MB</translation>
    </message>
    <message>
        <source>Plan Name</source>
        <translation>计划名称</translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation>通道名称</translation>
    </message>
    <message>
        <source>/0MB</source>
        <translation>/0MB</translation>
    </message>
    <message>
        <source>00:00:00 - 00:00:00</source>
        <translation>00:00:00 - 00:00:00</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Backup Size/Total Size</source>
        <translation>已备份大小/总大小</translation>
    </message>
    <message>
        <source>Video start time/Video end time</source>
        <translation>录像开始时间/录像结束时间</translation>
    </message>
    <message>
        <source>Backup Duration</source>
        <translation>备份时长</translation>
    </message>
    <message>
        <source>Backup Time</source>
        <translation>备份时间</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Confirm to Delete Schedule?</source>
        <translation>确定删除该计划吗？</translation>
    </message>
    <message>
        <source>%1: waiting to retry at %2</source>
        <translation>%1：等待于 %2 重试</translation>
    </message>
</context>
<context>
    <name>PlanItemWidget</name>
    <message>
        <source>PlanItemWidget</source>
        <translation>PlanItemWidget</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>文本标签</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>PlanListWidget</name>
    <message>
        <source>PlanListWidget</source>
        <translation>PlanListWidget</translation>
    </message>
    <message>
        <source>No plan, Please add one</source>
        <translation>暂无计划，请添加</translation>
    </message>
    <message>
        <source>Add Plan</source>
        <translation>添加计划</translation>
    </message>
    <message>
        <source>32 schedules are already added. No more schedules can be added.</source>
        <translation>已添加 32 个计划，不能再添加。</translation>
    </message>
    <message>
        <source>The backup plan cannot exceed 32.</source>
        <translation>备份计划不能超过 32 个。</translation>
    </message>
    <message>
        <source>Confirm to Delete Schedule?</source>
        <translation>确定删除该计划吗？</translation>
    </message>
    <message>
        <source>You can sort by dragging plan.</source>
        <translation>可拖动计划进行排序。</translation>
    </message>
    <message>
        <source>No more plans can be added.</source>
        <translation>无法再添加计划。</translation>
    </message>
</context>
<context>
    <name>PlanWidget</name>
    <message>
        <source>PlanWidget</source>
        <translation>PlanWidget</translation>
    </message>
    <message>
        <source>There are no tasks being backed up.</source>
        <translation>当前没有正在备份的任务。</translation>
    </message>
    <message>
        <source>Plan Backup..</source>
        <translation>计划备份中</translation>
    </message>
    <message>
        <source>Backup plan number</source>
        <translation>备份计划数量</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>详情</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Drag-and-drop sort</source>
        <translation>拖动排序</translation>
    </message>
    <message>
        <source>1.0KB/s</source>
        <translation>1.0KB/s</translation>
    </message>
    <message>
        <source>Disk cannot be writen.</source>
        <translation>磁盘无法写入。</translation>
    </message>
    <message>
        <source>Write File Error.</source>
        <translation>写文件出错。</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>正在搜索……</translation>
    </message>
    <message>
        <source>Start to download scheduled Plan %1.</source>
        <translation>开始下载定时计划 %1。</translation>
    </message>
    <message>
        <source>Start to download manual Plan %1.</source>
        <translation>开始下载手动计划 %1。</translation>
    </message>
    <message>
        <source>Start Manual Backup.</source>
        <translation>开始手动备份。</translation>
    </message>
    <message>
        <source>Start Scheduled Backup.</source>
        <translation>开始定时备份。</translation>
    </message>
    <message>
        <source>Immediate Backup..</source>
        <translation>立即备份中</translation>
    </message>
    <message>
        <source>Scheduled plan %1 finished.</source>
        <translation>定时计划 %1 已完成。</translation>
    </message>
    <message>
        <source>Stop scheduled plan %1 at the end of its backup time.</source>
        <translation>定时计划 %1 的备份时间结束，停止备份。</translation>
    </message>
    <message>
        <source>Stop scheduled plan %1.</source>
        <translation>停止定时计划 %1。</translation>
    </message>
    <message>
        <source>Delete manual plan %1.</source>
        <translation>删除手动计划 %1。</translation>
    </message>
    <message>
        <source>The manual plan %1 could not be deleted.</source>
        <translation>手动计划 %1 无法删除。</translation>
    </message>
    <message>
        <source>Start scheduled backup.</source>
        <translation>开始定时备份。</translation>
    </message>
    <message>
        <source>Create Storage Error!</source>
        <translation>创建存储失败！</translation>
    </message>
    <message>
        <source>Stop Immediate Backup.</source>
        <translation>停止立即备份。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>_IPCamera</source>
        <translation>_IP通道</translation>
    </message>
    <message>
        <source>_Camera</source>
        <translation>_通道</translation>
    </message>
    <message>
        <source>Harbrook</source>
        <translation>Harbrook</translation>
    </message>
    <message>
        <source>Quayhold Tool</source>
        <translation>Quayhold 工具</translation>
    </message>
    <message>
        <source>Incorrect user name or password. Please try again.</source>
        <translation>用户名或密码错误，请重试。</translation>
    </message>
    <message>
        <source>No privilege. The registered user has no permission to perform the current operation of the device.</source>
        <translation>无权限。登录用户没有执行设备当前操作的权限。</translation>
    </message>
    <message>
        <source>SDK is uninitialized. Please call the KVX_Init() interface before calling other interfaces.</source>
        <translation>SDK 未初始化。请先调用 KVX_Init() 接口，再调用其他接口。</translation>
    </message>
    <message>
        <source>Channel number error. The device doesn&apos;t have corresponded channel, or this channel has been disabled.</source>
        <translation>通道号错误。设备没有对应的通道，或该通道已被禁用。</translation>
    </message>
    <message>
        <source>The number of users connected to the device exceeds the maximum.</source>
        <translation>连接设备的用户数超过上限。</translation>
    </message>
    <message>
        <source>Version not match between SDK and device.</source>
        <translation>SDK 与设备版本不匹配。</translation>
    </message>
    <message>
        <source>Failed to connect to the device.</source>
        <translation>连接设备失败。</translation>
    </message>
    <message>
        <source>Failed to send data to the device.</source>
        <translation>向设备发送数据失败。</translation>
    </message>
    <message>
        <source>Failed to receive the data from the device.</source>
        <translation>从设备接收数据失败。</translation>
    </message>
    <message>
        <source>Due to a busy device or network, response to the request timeout.</source>
        <translation>设备或网络繁忙，请求响应超时。</translation>
    </message>
    <message>
        <source>The data transmitted is incorrect. The data send to equipment or received from the device error.</source>
        <translation>传输的数据有误。发送给设备或从设备接收的数据出错。</translation>
    </message>
    <message>
        <source>The called order error.</source>
        <translation>调用顺序错误。</translation>
    </message>
    <message>
        <source>Device command time out.</source>
        <translation>设备命令超时。</translation>
    </message>
    <message>
        <source>Serial port number error. When send data to the serial port, the specified serial port does not exist.</source>
        <translation>串口号错误。向串口发送数据时，指定的串口不存在。</translation>
    </message>
    <message>
        <source>Alarm port number error.</source>
        <translation>报警端口号错误。</translation>
    </message>
    <message>
        <source>Parameter error.</source>
        <translation>参数错误。</translation>
    </message>
    <message>
        <source>Channel is in error status.</source>
        <translation>通道处于错误状态。</translation>
    </message>
    <message>
        <source>There is no hard disk.</source>
        <translation>没有硬盘。</translation>
    </message>
    <message>
        <source>HDD number error. The HDD number does not exist when format the HDD.</source>
        <translation>硬盘号错误。格式化硬盘时，指定的硬盘号不存在。</translation>
    </message>
    <message>
        <source>Device hark disk is full.</source>
        <translation>设备硬盘已满。</translation>
    </message>
    <message>
        <source>Device HDD error.</source>
        <translation>设备硬盘出错。</translation>
    </message>
    <message>
        <source>Device doesn&apos;t support this function.</source>
        <translation>设备不支持该功能。</translation>
    </message>
    <message>
        <source>Device is busy. Multi-decoder-dedicated.</source>
        <translation>设备忙，多路解码器专用。</translation>
    </message>
    <message>
        <source>Failed to modify in the device.</source>
        <translation>在设备上修改失败。</translation>
    </message>
    <message>
        <source>The password inputting format is not correct.</source>
        <translation>密码输入格式不正确。</translation>
    </message>
    <message>
        <source>Hard disk is formatting, operation cannot be done.</source>
        <translation>硬盘正在格式化，无法执行该操作。</translation>
    </message>
    <message>
        <source>Resources allocation error. Device&apos;s memory may be not enough.</source>
        <translation>资源分配错误。设备内存可能不足。</translation>
    </message>
    <message>
        <source>Device operation failed.</source>
        <translation>设备操作失败。</translation>
    </message>
    <message>
        <source>The software failed to capture voice or open audio output while doing voice talk or voice broadcasting.</source>
        <translation>语音对讲或广播时，软件采集声音或打开音频输出失败。</translation>
    </message>
    <message>
        <source>Device is doing voice talk  with other client software.</source>
        <translation>设备正在与其他客户端软件进行语音对讲。</translation>
    </message>
    <message>
        <source>Time input is not correct.</source>
        <translation>输入的时间不正确。</translation>
    </message>
    <message>
        <source>There is no appointed file when playback.</source>
        <translation>回放时找不到指定的文件。</translation>
    </message>
    <message>
        <source>Failed to create a file.</source>
        <translation>创建文件失败。</translation>
    </message>
    <message>
        <source>Failed to open a file.</source>
        <translation>打开文件失败。</translation>
    </message>
    <message>
        <source>The last operation is not finished.</source>
        <translation>上一个操作尚未完成。</translation>
    </message>
    <message>
        <source>Failed to get the current play time.</source>
        <translation>获取当前播放时间失败。</translation>
    </message>
    <message>
        <source>Failed to play.</source>
        <translation>播放失败。</translation>
    </message>
    <message>
        <source>The file input format is not correct.</source>
        <translation>输入的文件格式不正确。</translation>
    </message>
    <message>
        <source>The path is error.</source>
        <translation>路径错误。</translation>
    </message>
    <message>
        <source>Resources allocation error. PC&apos;s memory may be not enough.</source>
        <translation>资源分配错误。电脑内存可能不足。</translation>
    </message>
    <message>
        <source>Sound card mode error. The audio play mode in use does not match the one in configuration.</source>
        <translation>声卡模式错误。当前使用的音频播放模式与配置的不一致。</translation>
    </message>
    <message>
        <source>Buffer is not enough.</source>
        <translation>缓冲区不足。</translation>
    </message>
    <message>
        <source>Failed to establish socket.</source>
        <translation>创建套接字失败。</translation>
    </message>
    <message>
        <source>Failed to set socket.</source>
        <translation>设置套接字失败。</translation>
    </message>
    <message>
        <source>The number of registration connections or the number of  preview connections exceeds the maximum number of SDK supports.</source>
        <translation>注册连接数或预览连接数超过 SDK 支持的最大数量。</translation>
    </message>
    <message>
        <source>The user does not exist. Registered User ID has written off or not available.</source>
        <translation>用户不存在。登录的用户 ID 已注销或不可用。</translation>
    </message>
    <message>
        <source>Failed to write on the device&apos;s flash during upgrade.</source>
        <translation>升级时写入设备闪存失败。</translation>
    </message>
    <message>
        <source>Failed to upgrade device.</source>
        <translation>设备升级失败。</translation>
    </message>
    <message>
        <source>The decode card is initialed.</source>
        <translation>解码卡已初始化。</translation>
    </message>
    <message>
        <source>The number of login users has reached the maximum number.</source>
        <translation>登录用户数已达上限。</translation>
    </message>
    <message>
        <source>Failed to get the local PC&apos;s IP or MAC.</source>
        <translation>获取本机 IP 或 MAC 地址失败。</translation>
    </message>
    <message>
        <source>The channel of the device did not start coding.</source>
        <translation>设备的该通道未开始编码。</translation>
    </message>
    <message>
        <source>IP address does not match.</source>
        <translation>IP 地址不匹配。</translation>
    </message>
    <message>
        <source>MAC address does not match.</source>
        <translation>MAC 地址不匹配。</translation>
    </message>
    <message>
        <source>Language mismatch. Language of the firmware does not match the language of the device.</source>
        <translation>语言不匹配。固件语言与设备语言不一致。</translation>
    </message>
    <message>
        <source>The number of play channel has reached the maximum number.</source>
        <translation>播放通道数已达上限。</translation>
    </message>
    <message>
        <source>There is no enough space to backup file.</source>
        <translation>没有足够的空间备份文件。</translation>
    </message>
    <message>
        <source>There is no backup device.</source>
        <translation>没有备份设备。</translation>
    </message>
    <message>
        <source>The bits of picture does not match.</source>
        <translation>图片位数不匹配。</translation>
    </message>
    <message>
        <source>The dimension is over 128*256.</source>
        <translation>尺寸超过 128*256。</translation>
    </message>
    <message>
        <source>The size of picture is over 100K.</source>
        <translation>图片大小超过 100K。</translation>
    </message>
    <message>
        <source>Failed to load to the current directory Player SDK.</source>
        <translation>从当前目录加载播放器 SDK 失败。</translation>
    </message>
    <message>
        <source>Failed to load Mirel.</source>
        <translation>加载 Mirel 失败。</translation>
    </message>
    <message>
        <source>Sound card is used exclusively by other application.</source>
        <translation>声卡被其他程序独占。</translation>
    </message>
    <message>
        <source>Failed to join the multicast group.</source>
        <translation>加入组播组失败。</translation>
    </message>
    <message>
        <source>Failed to create log file.</source>
        <translation>创建日志文件失败。</translation>
    </message>
    <message>
        <source>Failed to bind socket.</source>
        <translation>绑定套接字失败。</translation>
    </message>
    <message>
        <source>Socket is closed.</source>
        <translation>套接字已关闭。</translation>
    </message>
    <message>
        <source>The user ID is operating.</source>
        <translation>该用户 ID 正在操作。</translation>
    </message>
    <message>
        <source>Failed to listen.</source>
        <translation>监听失败。</translation>
    </message>
    <message>
        <source>SDK program exception.</source>
        <translation>SDK 程序异常。</translation>
    </message>
    <message>
        <source>Write file failed.</source>
        <translation>写文件失败。</translation>
    </message>
    <message>
        <source>Formating read-only HDD is forbidden.</source>
        <translation>禁止格式化只读硬盘。</translation>
    </message>
    <message>
        <source>There exist a user with the same name as in the remote user configuration structures.</source>
        <translation>远程用户配置中已存在同名用户。</translation>
    </message>
    <message>
        <source>Device model does not match when importing parameters.</source>
        <translation>导入参数时设备型号不匹配。</translation>
    </message>
    <message>
        <source>The language does not match when importing parameters.</source>
        <translation>导入参数时语言不匹配。</translation>
    </message>
    <message>
        <source>The software version does not match when importing parameter.</source>
        <translation>导入参数时软件版本不匹配。</translation>
    </message>
    <message>
        <source>IP channel isn&apos;t online when previewing.</source>
        <translation>预览时 IP 通道不在线。</translation>
    </message>
    <message>
        <source>This record file insert the record label to limit.</source>
        <translation>该录像文件的录像标签数已达上限。</translation>
    </message>
    <message>
        <source>The user is locked.</source>
        <translation>用户已被锁定。</translation>
    </message>
    <message>
        <source>Existing name.</source>
        <translation>名称已存在。</translation>
    </message>
    <message>
        <source>Number of arrays has reached its limit.</source>
        <translation>阵列数量已达上限。</translation>
    </message>
    <message>
        <source>Number of virtual disks has reached its limit.</source>
        <translation>虚拟磁盘数量已达上限。</translation>
    </message>
    <message>
        <source>Virtual disk slot is full.</source>
        <translation>虚拟磁盘槽位已满。</translation>
    </message>
    <message>
        <source>Physical disk for rebuilding array is with error status.</source>
        <translation>用于重建阵列的物理磁盘处于错误状态。</translation>
    </message>
    <message>
        <source>Physical disk for rebuilding array is specified as spare drive.</source>
        <translation>用于重建阵列的物理磁盘已被指定为热备盘。</translation>
    </message>
    <message>
        <source>Physical disk for rebuilding array is not idle.</source>
        <translation>用于重建阵列的物理磁盘不空闲。</translation>
    </message>
    <message>
        <source>Unable to migrate from the current array type to the new array type.</source>
        <translation>无法从当前阵列类型迁移到新的阵列类型。</translation>
    </message>
    <message>
        <source>The migration operation has been paused.</source>
        <translation>迁移操作已暂停。</translation>
    </message>
    <message>
        <source>The migration operation has been canceled.</source>
        <translation>迁移操作已取消。</translation>
    </message>
    <message>
        <source>Operation failed! Please delete the virtual disk existed in the array first.</source>
        <translation>操作失败！请先删除阵列中已有的虚拟磁盘。</translation>
    </message>
    <message>
        <source>Target physical disk is part of the virtual disk and is functional.</source>
        <translation>目标物理磁盘属于虚拟磁盘且正在使用。</translation>
    </message>
    <message>
        <source>Specified physical disk is assigned to a virtual disk.</source>
        <translation>指定的物理磁盘已分配给虚拟磁盘。</translation>
    </message>
    <message>
        <source>Number of physical disks doesn&apos;t fit the specified RAID level.</source>
        <translation>物理磁盘数量不符合指定的 RAID 级别。</translation>
    </message>
    <message>
        <source>Specified virtual disk is functional.</source>
        <translation>指定的虚拟磁盘正在使用。</translation>
    </message>
    <message>
        <source>BGA is running.</source>
        <translation>BGA 正在运行。</translation>
    </message>
    <message>
        <source>Can not create virtual disk with ATAPI drive.</source>
        <translation>不能用 ATAPI 驱动器创建虚拟磁盘。</translation>
    </message>
    <message>
        <source>Migration is not necessary.</source>
        <translation>无需迁移。</translation>
    </message>
    <message>
        <source>Physical disks are not of the same type.</source>
        <translation>物理磁盘类型不一致。</translation>
    </message>
    <message>
        <source>No virtual disk exist on the specified array.</source>
        <translation>指定阵列上没有虚拟磁盘。</translation>
    </message>
    <message>
        <source>Disk space is too small to be assigned as spare drive.</source>
        <translation>磁盘空间太小，不能指定为热备盘。</translation>
    </message>
    <message>
        <source>Disk is already assigned as a spare drive for an array.</source>
        <translation>磁盘已被指定为阵列的热备盘。</translation>
    </message>
    <message>
        <source>Disk is missing from an array.</source>
        <translation>阵列中缺少磁盘。</translation>
    </message>
    <message>
        <source>Not enough permissions.</source>
        <translation>权限不足。</translation>
    </message>
    <message>
        <source>Error Id : %1</source>
        <translation>错误码：%1</translation>
    </message>
    <message>
        <source>Currently the latest version.</source>
        <translation>当前已是最新版本。</translation>
    </message>
    <message>
        <source>Open Software</source>
        <translation>打开软件</translation>
    </message>
    <message>
        <source>Mail notice could not be sent. Error:%1</source>
        <translation>邮件通知发送失败。错误：%1</translation>
    </message>
</context>
<context>
    <name>RightPushWidget</name>
    <message>
        <source>RightPushWidget</source>
        <translation>RightPushWidget</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>文本标签</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>SetPlanNameWidget</name>
    <message>
        <source>SetPlanNameWidget</source>
        <translation>SetPlanNameWidget</translation>
    </message>
    <message>
        <source>Plan Name</source>
        <translation>计划名称</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Schedule name cannot be empty.</source>
        <translation>计划名称不能为空。</translation>
    </message>
    <message>
        <source>Nick name is Invalid.</source>
        <translation>名称无效。</translation>
    </message>
    <message>
        <source>Nick name is repeat.</source>
        <translation>名称重复。</translation>
    </message>
    <message>
        <source>The name already exists, please rename</source>
        <translation>名称已存在，请重新命名</translation>
    </message>
</context>
<context>
    <name>SingleDetailWidget</name>
    <message>
        <source>SingleDetailWidget</source>
        <translation>SingleDetailWidget</translation>
    </message>
</context>
<context>
    <name>SingleDeviceChannelWidget</name>
    <message>
        <source>SingleDeviceChannelWidget</source>
        <translation>SingleDeviceChannelWidget</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
</context>
<context>
    <name>SingleIPWidget</name>
    <message>
        <source>SingleIPWidget</source>
        <translation>SingleIPWidget</translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation>IP 地址：</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口：</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>用户名：</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>Please enter...</source>
        <translation>请输入……</translation>
    </message>
    <message>
        <source>Device port ranges [2000~65535].</source>
        <translation>设备端口范围为 [2000~65535]。</translation>
    </message>
    <message>
        <source>FlowCtrl(KB/S)</source>
        <translation>流量控制（KB/S）</translation>
    </message>
    <message>
        <source>A number larger than 32.</source>
        <translation>请输入大于 32 的数字。</translation>
    </message>
    <message>
        <source>The IP address cannot be empty.</source>
        <translation>IP 地址不能为空。</translation>
    </message>
    <message>
        <source>User name cannot be empty.</source>
        <translation>用户名不能为空。</translation>
    </message>
    <message>
        <source>Password cannot be empty.</source>
        <translation>密码不能为空。</translation>
    </message>
    <message>
        <source>The device name cannot be empty.</source>
        <translation>设备名称不能为空。</translation>
    </message>
    <message>
        <source>Domain can not be empty.</source>
        <translation>域名不能为空。</translation>
    </message>
    <message>
        <source>The IP address is invalid.</source>
        <translation>IP 地址无效。</translation>
    </message>
    <message>
        <source>The domain name is invalid.</source>
        <translation>域名无效。</translation>
    </message>
    <message>
        <source>IP Mode</source>
        <translation>IP 方式</translation>
    </message>
    <message>
        <source>Domain Mode</source>
        <translation>域名方式</translation>
    </message>
</context>
<context>
    <name>TimeItem</name>
    <message>
        <source>TimeItem</source>
        <translation>TimeItem</translation>
    </message>
</context>
<context>
    <name>TimeWidget</name>
    <message>
        <source>TimeWidget</source>
        <translation>TimeWidget</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>(+1Day)</source>
        <translation>（次日）</translation>
    </message>
</context>
<context>
    <name>TipMessageItem</name>
    <message>
        <source>TipMessageItem</source>
        <translation>TipMessageItem</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
</context>
<context>
    <name>ToolBar</name>
    <message>
        <source>ToolBar</source>
        <translation>ToolBar</translation>
    </message>
    <message>
        <source>Immediate</source>
        <translation>立即</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Record Search</source>
        <translation>录像检索</translation>
    </message>
    <message>
        <source>Log Search</source>
        <translation>日志检索</translation>
    </message>
    <message>
        <source>Device Management</source>
        <translation>设备管理</translation>
    </message>
    <message>
        <source>Immediate backup</source>
        <translation>立即备份</translation>
    </message>
    <message>
        <source>Plan backup</source>
        <translation>计划备份</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>系统配置</translation>
    </message>
</context>
<context>
    <name>ToolTitle</name>
    <message>
        <source>ToolTitle</source>
        <translation>ToolTitle</translation>
    </message>
    <message>
        <source>Home Page</source>
        <translation>首页</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
</context>
<context>
    <name>ToolWidget</name>
    <message>
        <source>ToolWidget</source>
        <translation>ToolWidget</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>UpgradeTool</name>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
</context>
<context>
    <name>UpgradeToolClass</name>
    <message>
        <source>UpgradeTool</source>
        <translation>UpgradeTool</translation>
    </message>
    <message>
        <source>New version found</source>
        <translation>发现新版本</translation>
    </message>
    <message>
        <source>V1.0.0</source>
        <translation>V1.0.0</translation>
    </message>
    <message>
        <source>No Prompt</source>
        <translation>不再提示</translation>
    </message>
</context>
<context>
    <name>VideoRetrievalMainPage</name>
    <message>
        <source>VideoRetrievalMainPage</source>
        <translation>VideoRetrievalMainPage</translation>
    </message>
    <message>
        <source>select backup channel</source>
        <translation>选择备份通道</translation>
    </message>
    <message>
        <source>select file type</source>
        <translation>选择文件类型</translation>
    </message>
    <message>
        <source>all</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>fixed time</source>
        <translation>定时</translation>
    </message>
    <message>
        <source>motion detection</source>
        <translation>移动侦测</translation>
    </message>
    <message>
        <source>alarm</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>Manual video</source>
        <translation>手动录像</translation>
    </message>
    <message>
        <source>select time slot</source>
        <translation>选择时间段</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Current video retrieval：</source>
        <translation>当前录像检索：</translation>
    </message>
    <message>
        <source>Export File</source>
        <translation>导出文件</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation>通道名称</translation>
    </message>
    <message>
        <source>OSD Channel Name</source>
        <translation>OSD 通道名称</translation>
    </message>
    <message>
        <source>File Start Time</source>
        <translation>文件开始时间</translation>
    </message>
    <message>
        <source>File End Time</source>
        <translation>文件结束时间</translation>
    </message>
    <message>
        <source>File Size (MB)</source>
        <translation>文件大小（MB）</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Please select camera.</source>
        <translation>请选择通道。</translation>
    </message>
    <message>
        <source>Cannot find disk &apos;%1&apos;.</source>
        <translation>找不到磁盘“%1”。</translation>
    </message>
    <message>
        <source>The retrival result is empty.</source>
        <translation>检索结果为空。</translation>
    </message>
    <message>
        <source>playback</source>
        <translation>回放</translation>
    </message>
    <message>
        <source>list</source>
        <translation>列表</translation>
    </message>
    <message>
        <source>export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Please select the list first.</source>
        <translation>请先选择列表。</translation>
    </message>
    <message>
        <source>Export Path</source>
        <translation>导出路径</translation>
    </message>
    <message>
        <source>Copying...</source>
        <translation>正在复制……</translation>
    </message>
    <message>
        <source>exported.</source>
        <translation>已导出。</translation>
    </message>
    <message>
        <source>export failed.</source>
        <translation>导出失败。</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>|</source>
        <translation>|</translation>
    </message>
    <message>
        <source>No file manager found (xdg-open). The recording is in:</source>
        <translation>未找到文件管理器（xdg-open）。录像所在文件夹：</translation>
    </message>
    <message>
        <source>No video player found (ffplay or xdg-open). The recording is in:</source>
        <translation>未找到视频播放器（ffplay 或 xdg-open）。录像所在文件夹：</translation>
    </message>
    <message>
        <source>The recording could not be played. It is in:</source>
        <translation>无法播放该录像。录像所在文件夹：</translation>
    </message>
    <message>
        <source>Player.exe is missing from the program folder. The recording is in:</source>
        <translation>程序文件夹中缺少 Player.exe。录像所在文件夹：</translation>
    </message>
</context>
<context>
    <name>VideoRetrievalWidget</name>
    <message>
        <source>Video Retrieval</source>
        <translation>录像检索</translation>
    </message>
    <message>
        <source>Record Search</source>
        <translation>录像检索</translation>
    </message>
</context>
</TS>
