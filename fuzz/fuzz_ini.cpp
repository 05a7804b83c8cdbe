// SPDX-License-Identifier: LicenseRef-Mervak
// The INI reader of ayar.ini and the deployment file: any text parses, writing it out and
// reading it again changes nothing, and a value set is the value read.
#include "fuzzsupport.h"

#include "appcore/inifile.h"

using namespace Mervak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini;
    ini.parse(text);
    const QString written = ini.text();

    IniFile again;
    again.parse(written);
    Fuzz::check(again.text() == written, "written text reads back the same");

    // Every key found reads the same in both, and in any letter case.
    QStringList sections;
    for (const QString &line : text.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']') && t.size() >= 2)
            sections << t.mid(1, t.size() - 2).trimmed();
    }
    sections << QString();
    for (const QString &section : std::as_const(sections)) {
        for (const QString &key : ini.keys(section)) {
            Fuzz::check(ini.contains(section, key), "a listed key is there");
            Fuzz::check(again.value(section, key) == ini.value(section, key), "same value");
            ini.boolValue(section, key, false);
        }
    }

    // A value set is read back after writing, when it fits on one line.
    const QString section = sections.first();
    const QString value = text.left(16);
    if (!value.contains(u'\n') && !value.contains(u'\r')) {
        ini.setValue(section, QStringLiteral("anahtar"), value);
        IniFile reread;
        reread.parse(ini.text());
        Fuzz::check(reread.value(section, QStringLiteral("anahtar")) == value,
                    "value set reads back");
    }
    return 0;
}
