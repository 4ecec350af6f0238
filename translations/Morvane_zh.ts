<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ToolApplicationHull</name>
    <message>
        <source>The settings file %1 cannot be read. The default settings (such as the interface language) are used for this run; the file is left as it is.</source>
        <translation>无法读取设置文件 %1。本次运行使用默认设置（例如界面语言）；该文件保持原样。</translation>
    </message>
</context>
</TS>
