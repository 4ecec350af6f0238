<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>AboutDialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Manual(F1)</source>
        <translation>User Manual (F1)</translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Source License</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/help.pdf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No user manual found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open User&apos;s Manual fail.</source>
        <translation>The user manual could not be opened.</translation>
    </message>
    <message>
        <source>Open Source Software Licenses file directory failed.</source>
        <translation>The folder of open source licenses could not be opened.</translation>
    </message>
</context>
<context>
    <name>AboutPopupDialog</name>
    <message>
        <source>AboutPopupDialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Harbrook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>v3.0.1.1 build</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddChannelWidget</name>
    <message>
        <source>AddChannelWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this channel have been add to plan %1</source>
        <translation>This channel is in plan %1 already.</translation>
    </message>
</context>
<context>
    <name>AddDeviceWidget</name>
    <message>
        <source>AddDeviceWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddModeWidget</name>
    <message>
        <source>AddModeWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Segment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port Segment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BremConnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Domain Mode</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddPlanChannel</name>
    <message>
        <source>Add Channel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AutoBackupControlThread</name>
    <message>
        <source>Expired video of %1 not downloaded</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackupConfigWidget</name>
    <message>
        <source>BackupConfigWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Immediate Backup</source>
        <translation>Backup Now</translation>
    </message>
    <message>
        <source>Schedule Backup</source>
        <translation>Plan Backup</translation>
    </message>
</context>
<context>
    <name>BackupDetailsWidget</name>
    <message>
        <source>BackupDetailsWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackupTaskExecute</name>
    <message>
        <source>Connect Device %1 Failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Error:</source>
        <translation>, error </translation>
    </message>
    <message>
        <source>Plan %1 finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip Download </source>
        <translation>Will retry download of </translation>
    </message>
    <message>
        <source>Reconnect </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Failed. Error:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download File Exceptional.Reconnect </source>
        <translation>Download failed. Reconnect </translation>
    </message>
    <message>
        <source>Disk cannot be writen.</source>
        <translation>Disk cannot be written.</translation>
    </message>
    <message>
        <source>connect device %1 error</source>
        <translation>Cannot connect to device %1.</translation>
    </message>
</context>
<context>
    <name>BackupTaskQuery</name>
    <message>
        <source>Get Backup Task Work List Failed.Connect Device </source>
        <translation>Listing the recordings failed. Cannot connect to device </translation>
    </message>
    <message>
        <source> Error:</source>
        <translation>, error </translation>
    </message>
    <message>
        <source>Get Backup Task Work List Failed.Search Incomplete </source>
        <translation>Listing the recordings failed. The search stopped early </translation>
    </message>
    <message>
        <source>no video to backup</source>
        <translation>No recordings to back up</translation>
    </message>
    <message>
        <source>connect device %1 error</source>
        <translation>Cannot connect to device %1.</translation>
    </message>
    <message>
        <source>Find file error! ERROR: %1</source>
        <translation>Searching the recordings failed (error %1).</translation>
    </message>
</context>
<context>
    <name>BackupTimeTable</name>
    <message>
        <source>Week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FileTime</source>
        <translation>File Time</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>File Type</translation>
    </message>
    <message>
        <source>BackupTime</source>
        <translation>Backup Time</translation>
    </message>
    <message>
        <source>BackupDate</source>
        <translation>Backup Date</translation>
    </message>
    <message>
        <source>Whole Week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thusday</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>all</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motion Detection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>days ago</source>
        <translation> day(s) ago</translation>
    </message>
</context>
<context>
    <name>BaseRightPushWidget</name>
    <message>
        <source>RightPushWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BasicParametersWidget</name>
    <message>
        <source>BasicParametersWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OS User Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OS Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max Reconnetion</source>
        <translation>Max Reconnection</translation>
    </message>
    <message>
        <source>Number of immediately backup thread</source>
        <translation>Manual Backups at a Time</translation>
    </message>
    <message>
        <source>Switch to plan backup mode when the immediately backup finishes</source>
        <translation>Switch to plan backup when the manual backups finish</translation>
    </message>
    <message>
        <source>The maximum number of attempts to connect to the device in the backup will not be connected to the device after the number of configurations.</source>
        <translation>How many times a backup tries again to connect to a device that does not answer.
After that many failed attempts the backup skips the device.</translation>
    </message>
</context>
<context>
    <name>CSVController</name>
    <message>
        <source>Please select the import file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the file failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is larger than 16 MiB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file holds a field longer than %1 bytes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the file failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is not a valid CSV file: a quoted field is not closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is not a valid CSV file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select the export file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export file failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1 is not UTF-8 text, though the file is marked as UTF-8.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1 is neither UTF-8 nor GB18030 text. Save the file as UTF-8 and import it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1 is incomplete: a device needs at least 5 fields (name, IP address, port, user name, password).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChannelItem</name>
    <message>
        <source>ChannelItem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CheckBox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this channel have been add to plan %1</source>
        <translation>This channel is in plan %1 already.</translation>
    </message>
</context>
<context>
    <name>ChannelListItem</name>
    <message>
        <source>ChannelListItem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device-channel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChannelShowMoreInfo</name>
    <message>
        <source>ChannelShowMoreInfo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Del Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select at least one channel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sure to delete selected channels?</source>
        <translation>Delete the ticked channels?</translation>
    </message>
</context>
<context>
    <name>ChannelShowMoreWidget</name>
    <message>
        <source>Channel Infomation</source>
        <translation>Channel Information</translation>
    </message>
</context>
<context>
    <name>CheckBoxItem</name>
    <message>
        <source>CheckBoxItem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monday</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ComboBoxItem</name>
    <message>
        <source>ComboBoxItem</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigMainPage</name>
    <message>
        <source>ConfigMainPage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Basic Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Notifications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto start could not be set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select at least one disk.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigWidget</name>
    <message>
        <source>System Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save successful</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CopyBackupTimeWidget</name>
    <message>
        <source>CopyBackupTimeWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select one or more plan.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CsvDeviceWidget</name>
    <message>
        <source>CsvDeviceWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file path cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file path is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file path is incorrect.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to open the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect file content.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expoet Template</source>
        <translation>Export Template</translation>
    </message>
    <message>
        <source>Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export failed:The file path is too long.</source>
        <translation>Export failed: the file path is too long.</translation>
    </message>
    <message>
        <source>The file name has been used; replace it?</source>
        <translation>The file exists already. Replace it?</translation>
    </message>
    <message>
        <source>Export failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DeviceName,Ip,Port,Admin,Password,FlowControl(KB/S)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DeviceName,192.168.1.64,8000,admin,pluvo86203,1000</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export successful.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1, column %2 (%3): %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device name may have at most %1 characters, none of them a control character.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user name may have at most %1 characters, none of them &quot; / * : &lt; &gt; ? \ or |.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password may have at most %1 characters, none of them a control character.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flow control ranges [32~99999]; leave it empty for no limit.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DataCenter</name>
    <message>
        <source>_IPCamera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>_Camera</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceAddResultDelegate</name>
    <message>
        <source>succeed</source>
        <translation>Succeeded</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>Failed</translation>
    </message>
</context>
<context>
    <name>DeviceAddResultModel</name>
    <message>
        <source>Device Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device with the same name has been added</source>
        <translation>A device with this name is in the list already.</translation>
    </message>
    <message>
        <source>Device has been added</source>
        <translation>A device with this address and port is in the list already.</translation>
    </message>
    <message>
        <source>Flow control range error</source>
        <translation>The flow control value is out of range.</translation>
    </message>
    <message>
        <source>The IP address is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device name cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operate database failed</source>
        <translation>The device could not be stored.</translation>
    </message>
    <message>
        <source>Device count has up to upper.</source>
        <translation>The device list is full.</translation>
    </message>
</context>
<context>
    <name>DeviceAddResultWidget</name>
    <message>
        <source>DeviceAddResultWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Result</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceFormSupport</name>
    <message>
        <source>Device port ranges [2000~65535].</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flow control can not be smaller than 32, or input nothing do not limit the speed.</source>
        <translation>Flow control must be at least 32 KB/s; leave it empty for no limit.</translation>
    </message>
    <message>
        <source>Only Latin-1 characters can be stored in this field.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceListModel</name>
    <message>
        <source>ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Type</source>
        <translation>Device Name</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flow control(KB/S)</source>
        <translation>Flow Control (KB/s)</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh OSD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh OSD (last refreshed %1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceListWidget</name>
    <message>
        <source>DeviceListWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>slect channel</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-32</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceLogin</name>
    <message>
        <source>wrong user name or password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>account locked by the recorder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the password must be entered again</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceManagementMainPage</name>
    <message>
        <source>DeviceManagementMainPage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete device?</source>
        <translation>Delete the ticked devices?</translation>
    </message>
</context>
<context>
    <name>DeviceManagementWidget</name>
    <message>
        <source>Device Management</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Devices are still being added. Please try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add failed.Device count has up to upper.</source>
        <translation>Add failed. The device list is full.</translation>
    </message>
    <message>
        <source>Add failed.The device %1 could not be saved.</source>
        <translation>Add failed. The device %1 could not be saved.</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Domain parase error</source>
        <translation>Domain parse error</translation>
    </message>
    <message>
        <source>Add successful.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add failed.%1</source>
        <translation>Add failed. %1</translation>
    </message>
    <message>
        <source>Add device %1 failed.%2</source>
        <translation>Add device %1 failed. %2</translation>
    </message>
    <message>
        <source>Modify failed.%1</source>
        <translation>Modify failed. %1</translation>
    </message>
    <message>
        <source>Modify failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password must be entered again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiskParametersWidget</name>
    <message>
        <source>DiskParametersWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When the backup space is low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop downloading and prompt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overwrite the oldest backup file and continue downloading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk space of user backup must be greater than 2G, otherwise there will be no problem of video storage. </source>
        <translation>A backup disk needs more than 2 GB of free space, otherwise recordings cannot be stored.</translation>
    </message>
    <message>
        <source>See the System Configuration page for more details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Net Disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify Disk need to reboot Backup,Are you sure?</source>
        <translation>Changing the backup disks restarts the backup. Continue?</translation>
    </message>
</context>
<context>
    <name>EmailParametersWidget</name>
    <message>
        <source>EmailParametersWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email Notification</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encryption Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSl</source>
        <translation>SSL</translation>
    </message>
    <message>
        <source>STARTTLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Exception</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Past download is not completed</source>
        <translation>Past Download Incomplete</translation>
    </message>
    <message>
        <source>Receiver&apos;s Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMTP Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sender&apos;s Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>test email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this is from Quayhold software.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection server failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to receive data from server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receive data timeout from server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter error. The input or output parameter is empty, or the input and output values are not required.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The requested mail operation has not been completed. For example, the mailbox is unavailable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter format error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A server that requires authentication, without authentication.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User authentication failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory limit, mail contains too much content.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mailbox name is not available. The requested operation is not performed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to connect to the server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attachment exceeds size limit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other errors.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>please choose the notification type first.</source>
        <translation>Please choose the notification type first.</translation>
    </message>
    <message>
        <source>Receiver&apos;s address cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMTP Address cannot be empty.</source>
        <translation>The SMTP server cannot be empty.</translation>
    </message>
    <message>
        <source>Sender&apos;s address cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port must be between 1 and 65535.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sent.</source>
        <translation>The test mail was sent.</translation>
    </message>
    <message>
        <source>failed. </source>
        <translation>The test mail was not sent. </translation>
    </message>
    <message>
        <source>The mail server cannot be reached (%1).</source>
        <translation>The mail server cannot be reached (error %1).</translation>
    </message>
    <message>
        <source>The connection to the mail server broke (%1).</source>
        <translation>The connection to the mail server broke (error %1).</translation>
    </message>
    <message>
        <source>The mail server did not answer in time (%1).</source>
        <translation>The mail server did not answer in time (error %1).</translation>
    </message>
    <message>
        <source>The mail settings are not valid (%1).</source>
        <translation>The mail settings are not valid (error %1).</translation>
    </message>
    <message>
        <source>The secure connection to the mail server failed (%1).</source>
        <translation>The secure connection to the mail server failed (error %1).</translation>
    </message>
    <message>
        <source>The mail server answered %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ErrorMessageWidget</name>
    <message>
        <source>SectionWindows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error Message (0)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error Message (%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ErrorModel</name>
    <message>
        <source>ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plan Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera No.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP And Port</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileExpertDialog</name>
    <message>
        <source>Backup Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Path:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Log Backup File</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GuideFinishWidget</name>
    <message>
        <source>GuideFinishWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuration complete.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GuideTitle</name>
    <message>
        <source>GuideTitle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To facilitate your use of the software, please complete the following four steps according to the wizard.</source>
        <translation>Four steps set the software up; the wizard leads you through them.</translation>
    </message>
    <message>
        <source>Exit Wizard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Model</source>
        <translation>Backup Mode</translation>
    </message>
    <message>
        <source>Backup Configuration</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GuideWidget</name>
    <message>
        <source>GuideWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save and Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select at least one disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please add at least one device.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Harbrook</name>
    <message>
        <source>Harbrook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Harbrook Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Storage Error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database %1 is missing or cannot be read (%2). Restore it from a copy, then start the program again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key file %1 cannot be read, so the stored passwords cannot be used. Restore it from a copy, then start the program again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key file %1 is missing, but the stored passwords need it. Restore it from a copy, then start the program again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key file %1 does not fit the stored passwords. Restore it from a copy, then start the program again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database %1 cannot be read completely. Restore it from a copy, then start the program again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit the Harbrook software?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the storage disks from the system configuration page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select disk first.</source>
        <translation>Please select a backup disk first.</translation>
    </message>
    <message>
        <source>Please add device first.</source>
        <translation>Please add a device first.</translation>
    </message>
    <message>
        <source>Channel number must less than 32</source>
        <translation>A plan can hold at most 32 channels.</translation>
    </message>
    <message>
        <source>Add Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IPSegmentWidget</name>
    <message>
        <source>IPSegmentWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start IP Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End IP Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device port ranges [2000~65535].</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Username:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FlowCtrl(KB/S)</source>
        <translation>Flow Control (KB/s)</translation>
    </message>
    <message>
        <source>A number larger than 32.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The first 2 decimal numbers of the two IP addresses should be the same.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The end IP address cannot be smaller than the start IP address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP segment holds %1 addresses; at most %2 devices can be added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address range is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImmediateBackupMainPage</name>
    <message>
        <source>ImmediateBackupMainPage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data, please add a plan</source>
        <translation>No plan yet. Please add one.</translation>
    </message>
    <message>
        <source>Backup Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motion Detection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 had been added other Schedule.</source>
        <translation>%1 is in another plan already.</translation>
    </message>
    <message>
        <source>starttime must before endtime in %1.</source>
        <translation>In %1 the start time must be before the end time.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;font color = red&gt;%1&lt;/font&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;font color = #333333&gt;%1&lt;/font&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>File Type</translation>
    </message>
    <message>
        <source>FileTime</source>
        <translation>File Time</translation>
    </message>
    <message>
        <source>StreamType</source>
        <translation>Stream Type</translation>
    </message>
</context>
<context>
    <name>ImmediateBackupWidget</name>
    <message>
        <source>Backup Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save the modified settings?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KeyFileConfig</name>
    <message>
        <source>Cipher key settings file %1 is missing or damaged, so the key file %2 cannot be created; the default key stays in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key file %1 is missing and its template %2 cannot be copied; the default key stays in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key file %1 cannot be created from its template %2; the default key stays in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cipher key settings file %1 is missing or damaged, so the key file %2 cannot be read; stored passwords can be neither read nor written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key file %1 cannot be read or holds no usable key; stored passwords can be neither read nor written until it is restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key file %1 is missing, but the database holds passwords stored with it; stored passwords can be neither read nor written until it is restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key file %1 does not fit the passwords stored in the database; stored passwords can be neither read nor written until the right key file is restored.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogListModel</name>
    <message>
        <source>ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogSearchMainPage</name>
    <message>
        <source>LogSearchMainPage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exception</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Segment:</source>
        <translation>Time Range:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log Search number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expert To File</source>
        <translation>Export To File</translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export successful.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The log could not be read completely.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogSearchToShowThread</name>
    <message>
        <source>Exception</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogSearchWidget</name>
    <message>
        <source>Log Retrieval</source>
        <translation>Log Search</translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModifyDeviceMainWidget</name>
    <message>
        <source>ModifyDeviceMainWidget</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModifyDeviceWidget</name>
    <message>
        <source>ModifyDeviceWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify Device</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NowDetailWidget</name>
    <message>
        <source>NowDetailWidget</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanBackupMainPage</name>
    <message>
        <source>PlanBackupMainPage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data, please add a plan</source>
        <translation>No plan yet. Please add one.</translation>
    </message>
    <message>
        <source>Stream Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> had been added other Schedule</source>
        <translation> is in another plan already</translation>
    </message>
    <message>
        <source>WholeWeek</source>
        <translation>Whole Week</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Friday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file starttime and file endtime conflict at Plan %1 on %2.</source>
        <translation>Plan %1, %2: the file start and end times conflict.</translation>
    </message>
    <message>
        <source>Schedule starttime and file endtime conflict at plan %1 on %2.</source>
        <translation>Plan %1, %2: the backup start time conflicts with the file end time.</translation>
    </message>
    <message>
        <source>Schedule starttime and Schedule endtime conflict at plan %1 on %2.</source>
        <translation>Plan %1, %2: the backup start and end times conflict.</translation>
    </message>
    <message>
        <source>At plan %1 ,schedule time must be config.</source>
        <translation>Plan %1: set a backup time.</translation>
    </message>
    <message>
        <source>At plan %1 ,the schedule end time of %2 is earlier than the Schedule start time of %3.</source>
        <translation>Plan %1: the backup end time of %2 is earlier than the backup start time of %3.</translation>
    </message>
    <message>
        <source>backup schedule success.</source>
        <translation>The plans were saved.</translation>
    </message>
    <message>
        <source>Main Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sub Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Del Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>showMore</source>
        <translation>Show More</translation>
    </message>
    <message>
        <source>The plans could not be saved. Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adaptive</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanBackupWidget</name>
    <message>
        <source>Plan Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save the modified settings?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanDetailWidget</name>
    <message>
        <source>PlanDetailWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plan Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup time</source>
        <translation>Backup Time</translation>
    </message>
    <message>
        <source>00:15:30</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parallel num</source>
        <translation>Running at Once</translation>
    </message>
    <message>
        <source>4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>backup size/Total Size</source>
        <translation>Backup Size/Total Size</translation>
    </message>
    <message>
        <source>613MB/5707MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/0MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Immediate Backup</source>
        <translation>Backup Now</translation>
    </message>
    <message>
        <source>Waiting to retry</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanEditorPage</name>
    <message>
        <source>Add Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Del Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>showMore</source>
        <translation>Show More</translation>
    </message>
    <message>
        <source>Main Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sub Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adaptive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a Plan.</source>
        <translation>Please select a plan.</translation>
    </message>
    <message>
        <source>Sure to delete?</source>
        <translation>Delete the ticked channels?</translation>
    </message>
    <message>
        <source>Please select an channel.</source>
        <translation>Please select a channel.</translation>
    </message>
    <message>
        <source>Modify Schedule need to reboot Backup,Are you sure?</source>
        <translation>Saving restarts the backup of the changed plans. Continue?</translation>
    </message>
    <message>
        <source>Save failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanItem</name>
    <message>
        <source>PlanItem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>32</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/800MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plan Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/0MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>00:00:00 - 00:00:00</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Size/Total Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video start time/Video end time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm to Delete Schedule?</source>
        <translation>Delete this plan?</translation>
    </message>
    <message>
        <source>%1: waiting to retry at %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanItemWidget</name>
    <message>
        <source>PlanItemWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanListWidget</name>
    <message>
        <source>PlanListWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No plan, Please add one</source>
        <translation>No plan yet. Please add one.</translation>
    </message>
    <message>
        <source>Add Plan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>32 schedules are already added. No more schedules can be added.</source>
        <translation>There are 32 plans already; no more can be added.</translation>
    </message>
    <message>
        <source>The backup plan cannot exceed 32.</source>
        <translation>There can be at most 32 plans.</translation>
    </message>
    <message>
        <source>Confirm to Delete Schedule?</source>
        <translation>Delete this plan?</translation>
    </message>
    <message>
        <source>You can sort by dragging plan.</source>
        <translation>Drag a plan to change the order.</translation>
    </message>
    <message>
        <source>No more plans can be added.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanWidget</name>
    <message>
        <source>PlanWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no tasks being backed up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plan Backup..</source>
        <translation>Plan Backup running</translation>
    </message>
    <message>
        <source>Backup plan number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag-and-drop sort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1.0KB/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk cannot be writen.</source>
        <translation>Disk cannot be written.</translation>
    </message>
    <message>
        <source>Write File Error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Searching...</translation>
    </message>
    <message>
        <source>Start to download scheduled Plan %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start to download manual Plan %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Manual Backup.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Scheduled Backup.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Immediate Backup..</source>
        <translation>Backup Now running</translation>
    </message>
    <message>
        <source>Scheduled plan %1 finished.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop scheduled plan %1 at the end of its backup time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop scheduled plan %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete manual plan %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The manual plan %1 could not be deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start scheduled backup.</source>
        <translation>Start Scheduled Backup.</translation>
    </message>
    <message>
        <source>Create Storage Error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Immediate Backup.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>_IPCamera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>_Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Harbrook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quayhold Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect user name or password. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No privilege. The registered user has no permission to perform the current operation of the device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDK is uninitialized. Please call the KVX_Init() interface before calling other interfaces.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel number error. The device doesn&apos;t have corresponded channel, or this channel has been disabled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of users connected to the device exceeds the maximum.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version not match between SDK and device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to connect to the device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to send data to the device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to receive the data from the device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Due to a busy device or network, response to the request timeout.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data transmitted is incorrect. The data send to equipment or received from the device error.</source>
        <translation>The data sent to or received from the device is incorrect.</translation>
    </message>
    <message>
        <source>The called order error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device command time out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial port number error. When send data to the serial port, the specified serial port does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm port number error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel is in error status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no hard disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HDD number error. The HDD number does not exist when format the HDD.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device hark disk is full.</source>
        <translation>Device hard disk is full.</translation>
    </message>
    <message>
        <source>Device HDD error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device doesn&apos;t support this function.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device is busy. Multi-decoder-dedicated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to modify in the device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password inputting format is not correct.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hard disk is formatting, operation cannot be done.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resources allocation error. Device&apos;s memory may be not enough.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device operation failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The software failed to capture voice or open audio output while doing voice talk or voice broadcasting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device is doing voice talk  with other client software.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time input is not correct.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no appointed file when playback.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to create a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to open a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last operation is not finished.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to get the current play time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to play.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file input format is not correct.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The path is error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resources allocation error. PC&apos;s memory may be not enough.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound card mode error. The audio play mode in use does not match the one in configuration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Buffer is not enough.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to establish socket.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to set socket.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of registration connections or the number of  preview connections exceeds the maximum number of SDK supports.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user does not exist. Registered User ID has written off or not available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to write on the device&apos;s flash during upgrade.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to upgrade device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The decode card is initialed.</source>
        <translation>The decode card is initialized.</translation>
    </message>
    <message>
        <source>The number of login users has reached the maximum number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to get the local PC&apos;s IP or MAC.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The channel of the device did not start coding.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP address does not match.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC address does not match.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language mismatch. Language of the firmware does not match the language of the device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of play channel has reached the maximum number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no enough space to backup file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no backup device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The bits of picture does not match.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The dimension is over 128*256.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The size of picture is over 100K.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to load to the current directory Player SDK.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to load Mirel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound card is used exclusively by other application.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to join the multicast group.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to create log file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to bind socket.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Socket is closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user ID is operating.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to listen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDK program exception.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write file failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Formating read-only HDD is forbidden.</source>
        <translation>Formatting read-only HDD is forbidden.</translation>
    </message>
    <message>
        <source>There exist a user with the same name as in the remote user configuration structures.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device model does not match when importing parameters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The language does not match when importing parameters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The software version does not match when importing parameter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP channel isn&apos;t online when previewing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This record file insert the record label to limit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user is locked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Existing name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of arrays has reached its limit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of virtual disks has reached its limit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Virtual disk slot is full.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Physical disk for rebuilding array is with error status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Physical disk for rebuilding array is specified as spare drive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Physical disk for rebuilding array is not idle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to migrate from the current array type to the new array type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The migration operation has been paused.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The migration operation has been canceled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operation failed! Please delete the virtual disk existed in the array first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target physical disk is part of the virtual disk and is functional.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specified physical disk is assigned to a virtual disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of physical disks doesn&apos;t fit the specified RAID level.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specified virtual disk is functional.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BGA is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not create virtual disk with ATAPI drive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Migration is not necessary.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Physical disks are not of the same type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No virtual disk exist on the specified array.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk space is too small to be assigned as spare drive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk is already assigned as a spare drive for an array.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk is missing from an array.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not enough permissions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error Id : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Currently the latest version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mail notice could not be sent. Error:%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RightPushWidget</name>
    <message>
        <source>RightPushWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetPlanNameWidget</name>
    <message>
        <source>SetPlanNameWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plan Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule name cannot be empty.</source>
        <translation>The plan name cannot be empty.</translation>
    </message>
    <message>
        <source>Nick name is Invalid.</source>
        <translation>The name is not valid.</translation>
    </message>
    <message>
        <source>Nick name is repeat.</source>
        <translation>A plan with this name exists already.</translation>
    </message>
    <message>
        <source>The name already exists, please rename</source>
        <translation>The name exists already. Please choose another.</translation>
    </message>
</context>
<context>
    <name>SingleDetailWidget</name>
    <message>
        <source>SingleDetailWidget</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SingleDeviceChannelWidget</name>
    <message>
        <source>SingleDeviceChannelWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SingleIPWidget</name>
    <message>
        <source>SingleIPWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Username:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device port ranges [2000~65535].</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FlowCtrl(KB/S)</source>
        <translation>Flow Control (KB/s)</translation>
    </message>
    <message>
        <source>A number larger than 32.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device name cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Domain can not be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The domain name is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Domain Mode</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimeItem</name>
    <message>
        <source>TimeItem</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimeWidget</name>
    <message>
        <source>TimeWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(+1Day)</source>
        <translation>(+1 day)</translation>
    </message>
</context>
<context>
    <name>TipMessageItem</name>
    <message>
        <source>TipMessageItem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ToolBar</name>
    <message>
        <source>ToolBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Immediate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Management</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Immediate backup</source>
        <translation>Backup Now</translation>
    </message>
    <message>
        <source>Plan backup</source>
        <translation>Plan Backup</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>System Configuration</translation>
    </message>
</context>
<context>
    <name>ToolTitle</name>
    <message>
        <source>ToolTitle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ToolWidget</name>
    <message>
        <source>ToolWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpgradeTool</name>
    <message>
        <source>Upgrade</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpgradeToolClass</name>
    <message>
        <source>UpgradeTool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New version found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>V1.0.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Prompt</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VideoRetrievalMainPage</name>
    <message>
        <source>VideoRetrievalMainPage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>select backup channel</source>
        <translation>Select Channels</translation>
    </message>
    <message>
        <source>select file type</source>
        <translation>Select File Type</translation>
    </message>
    <message>
        <source>all</source>
        <translation>All</translation>
    </message>
    <message>
        <source>fixed time</source>
        <translation>Continuous</translation>
    </message>
    <message>
        <source>motion detection</source>
        <translation>Motion Detection</translation>
    </message>
    <message>
        <source>alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Manual video</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>select time slot</source>
        <translation>Select Time Range</translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current video retrieval：</source>
        <translation>Recordings found:</translation>
    </message>
    <message>
        <source>Export File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OSD Channel Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Start Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File End Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Size (MB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>Please select camera.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot find disk &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The retrival result is empty.</source>
        <translation>The retrieval result is empty.</translation>
    </message>
    <message>
        <source>playback</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>list</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <source>export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Please select the list first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copying...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exported.</source>
        <translation>Exported.</translation>
    </message>
    <message>
        <source>export failed.</source>
        <translation>Export failed.</translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>|</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No file manager found (xdg-open). The recording is in:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No video player found (ffplay or xdg-open). The recording is in:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recording could not be played. It is in:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Player.exe is missing from the program folder. The recording is in:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VideoRetrievalWidget</name>
    <message>
        <source>Video Retrieval</source>
        <translation>Record Search</translation>
    </message>
    <message>
        <source>Record Search</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
