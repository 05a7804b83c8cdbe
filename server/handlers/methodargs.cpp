// SPDX-License-Identifier: LicenseRef-Mervak
#include "handlers/methodargs.h"

#include "remote/dataset.h"
#include "remote/remoteerror.h"

#include <cmath>

namespace Mervak::Server {

// Finds the declared position of the name among the called method's parameters. An unknown name,
// or a position past the decoded arguments, throws std::logic_error rather than RemoteError.
const Wire::ArgValue &MethodArgs::value(QStringView name) const
{
    const int index = m_request.method->paramIndex(name);
    if (index < 0 || std::size_t(index) >= m_request.args.size())
        throw std::logic_error("no such parameter: " + name.toString().toStdString());
    return m_request.args[std::size_t(index)];
}

QString MethodArgs::text(QStringView name) const
{
    // Any other alternative, null included, yields an empty string instead of an error.
    if (const auto *v = std::get_if<QString>(&value(name)))
        return *v;
    return QString();
}

int MethodArgs::integer(QStringView name) const
{
    // Any non-integer alternative gives 0. The 64-bit value is converted with int().
    if (const auto *v = std::get_if<qint64>(&value(name)))
        return int(*v);
    return 0;
}

double MethodArgs::real(QStringView name) const
{
    const Wire::ArgValue &v = value(name);
    double number = 0;
    // Both a double and an integer are accepted. Any other alternative leaves 0, which is finite
    // and so is returned.
    if (const auto *d = std::get_if<double>(&v))
        number = *d;
    else if (const auto *i = std::get_if<qint64>(&v))
        number = double(*i);
    if (!std::isfinite(number))
        throw RemoteError(QStringLiteral("\"%1\" geçerli bir sayı değil.").arg(name));
    return number;
}

bool MethodArgs::flag(QStringView name) const
{
    if (const auto *v = std::get_if<bool>(&value(name)))
        return *v;
    return false;
}

QDate MethodArgs::date(QStringView name) const
{
    // The date travels as a day count read through real(), so NaN and infinity are refused before
    // conversion. Only years 1900 to 2200 pass: a count that lands in 1899 is refused.
    const double days = real(name);
    const QDate date = fromDayCount(days).date();
    if (!date.isValid() || date.year() < 1900 || date.year() > 2200)
        throw RemoteError(QStringLiteral("\"%1\" geçerli bir tarih değil.").arg(name));
    return date;
}

const TransferRecord *MethodArgs::record(QStringView name) const
{
    // The record stays owned by the request's argument, so the pointer lives only as long as the
    // Request this object refers to.
    if (const auto *v = std::get_if<std::unique_ptr<TransferRecord>>(&value(name)))
        return v->get();
    return nullptr;
}

const TSonucBilgisi &MethodArgs::session(QStringView name) const
{
    // The cast fails both for a null argument and for a record of another type, and both cases are
    // refused.
    const auto *session = dynamic_cast<const TSonucBilgisi *>(record(name));
    if (!session)
        throw RemoteError(QStringLiteral("Oturum bilgisi gönderilmedi (\"%1\").").arg(name));
    return *session;
}

} // namespace Mervak::Server
