<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh-CN">
<context>
    <name>sync</name>
    <message>
        <source>home_import_exception_group</source>
        <translation>群组</translation>
    </message>
    <message>
        <source>setting_language_auto</source>
        <translation>跟随系统</translation>
    </message>
</context>
</TS>
