// SPDX-License-Identifier: LicenseRef-Mervak
// The statement page's exports: the workbook and the PDF of the statement as shown.
#include "account/accounttexts.h"
#include "account/statementpage.h"
#include "appcore/shellwindow.h"
#include "common/textrules.h"
#include "remote/displayformat.h"
#include "remote/sessionrecords.h"
#include "widgets/datagrid.h"
#include "widgets/excelexport.h"
#include "widgets/pdfexport.h"

namespace Mervak {

bool StatementPage::saveExcel(const QString &file)
{
    // An empty file asks the user for a name. A cancelled dialog gives an empty name, and false is
    // returned without writing anything.
    const QString target = file.isEmpty()
                               ? askExcelFileName(this, uiText(AccountTexts::ExcelButton))
                               : file;
    return !target.isEmpty() && saveGridToExcelFile(*m_grid, target);
}

bool StatementPage::savePdf(const QString &file)
{
    using namespace AccountTexts;
    // Asks with the PDF filter and "pdf" as the default suffix, and handles an empty answer the
    // same way as the workbook does.
    const QString target = file.isEmpty()
                               ? askSaveFileName(this, uiText(StatementPdfButton),
                                                 uiText(PdfFileFilter), QStringLiteral("pdf"))
                               : file;
    return !target.isEmpty() && saveGridToPdfFile(*m_grid, target, pdfHeading());
}

PdfHeading StatementPage::pdfHeading() const
{
    using namespace AccountTexts;
    // The document goes out of the house: amounts in Turkish notation on any machine.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const QString money = QString::fromLatin1(MoneyFormat);
    // The customer's code and name are trimmed of padding before they go into the heading line.
    const TSonucBilgisi &session = m_shell.session();
    const QString dateFormat = QString::fromLatin1(DateFormat);
    PdfHeading heading;
    heading.title = uiText(StatementPdfTitle);
    // The period and balances come from the last finished load, not from the date edits, so the
    // heading matches the grid even after the edits have been changed.
    heading.lines << uiText(PdfCustomerLine)
                         .arg(session.carikod().trimmed(), session.CariAdi().trimmed())
                         .arg(session.CARINO())
                  << uiText(PdfPeriodLine)
                         .arg(m_shownStart.toString(dateFormat), m_shownEnd.toString(dateFormat))
                  << uiText(PdfBalancesLine)
                         .arg(formatFloat(money, m_balances.opening, turkish),
                              formatFloat(money, m_balances.closing, turkish));
    heading.landscape = true;
    return heading;
}

} // namespace Mervak
