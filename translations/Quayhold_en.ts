<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Quayhold Tool</source>
        <translation>Quayhold Tool</translation>
    </message>
</context>
<context>
    <name>Harbrook</name>
    <message>
        <source>Harbrook Tool</source>
        <translation>Harbrook Tool</translation>
    </message>
    <message>
        <source>Exit the Harbrook software?</source>
        <translation>Exit the Harbrook software?</translation>
    </message>
    <message>
        <source>Create Storage Error!</source>
        <translation>Create Storage Error!</translation>
    </message>
</context>
<context>
    <name>UpgradeTool</name>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
</context>
<context>
    <name>UpgradeToolClass</name>
    <message>
        <source>No Prompt</source>
        <translation>No Prompt</translation>
    </message>
</context>
<context>
    <name>EmailParametersWidget</name>
    <message>
        <source>test email</source>
        <translation>test email</translation>
    </message>
    <message>
        <source>this is from Quayhold software.</source>
        <translation>this is from Quayhold software.</translation>
    </message>
</context>
</TS>
