// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QString>
#include <QTest>

#include <source_location>

namespace Mervak::Test {

/*!
    The child of \a parent (at any depth) of type \a T named \a name, as the tests find the
    program's controls. When there is none the test fails there, naming what was looked for
    and where; the caller gets nullptr.
*/
template<typename T>
T *findNamed(const QObject &parent, const QString &name,
             std::source_location where = std::source_location::current())
{
    T *child = parent.findChild<T *>(name);
    if (!child) {
        const QString message = QStringLiteral("no %1 named \"%2\" in %3 \"%4\"")
                                    .arg(QLatin1String(T::staticMetaObject.className()), name,
                                         QLatin1String(parent.metaObject()->className()),
                                         parent.objectName());
        QTest::qFail(qPrintable(message), where.file_name(), int(where.line()));
    }
    return child;
}

template<typename T>
T *findNamed(const QObject *parent, const QString &name,
             std::source_location where = std::source_location::current())
{
    return findNamed<T>(*parent, name, where);
}

/*!
    The button of \a parent (at any depth) whose caption is \a caption; as findNamed() the
    test fails when there is none.
*/
template<typename T = QAbstractButton>
T *button(const QObject &parent, const QString &caption,
          std::source_location where = std::source_location::current())
{
    const QList<T *> buttons = parent.findChildren<T *>();
    for (T *b : buttons) {
        if (b->text() == caption)
            return b;
    }
    const QString message = QStringLiteral("no button \"%1\" in %2 \"%3\"")
                                .arg(caption, QLatin1String(parent.metaObject()->className()),
                                     parent.objectName());
    QTest::qFail(qPrintable(message), where.file_name(), int(where.line()));
    return nullptr;
}

} // namespace Mervak::Test
