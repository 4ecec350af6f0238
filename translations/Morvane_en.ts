<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ToolApplicationHull</name>
    <message>
        <source>The settings file %1 cannot be read. The default settings (such as the interface language) are used for this run; the file is left as it is.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
