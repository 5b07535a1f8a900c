<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en-US">
<context>
    <name>sync</name>
    <message>
        <source>home_import_exception_group</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>setting_language_auto</source>
        <translation>Follow the system</translation>
    </message>
    <message>
        <source>install_uninstall_text</source>
        <translation>Uninstall the previous version first</translation>
    </message>
</context>
</TS>
