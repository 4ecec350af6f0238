<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Quayhold Tool</source>
        <translation>Quayhold 工具</translation>
    </message>
</context>
<context>
    <name>Harbrook</name>
    <message>
        <source>Harbrook Tool</source>
        <translation>Harbrook 工具</translation>
    </message>
    <message>
        <source>Exit the Harbrook software?</source>
        <translation>确定退出 Harbrook 软件吗？</translation>
    </message>
    <message>
        <source>Create Storage Error!</source>
        <translation>创建存储失败！</translation>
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
        <source>No Prompt</source>
        <translation>不再提示</translation>
    </message>
</context>
<context>
    <name>EmailParametersWidget</name>
    <message>
        <source>test email</source>
        <translation>测试邮件</translation>
    </message>
    <message>
        <source>this is from Quayhold software.</source>
        <translation>这是来自 Quayhold 软件的邮件。</translation>
    </message>
</context>
</TS>
