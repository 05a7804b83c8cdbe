// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace Mervak {

class DataGrid;
class DataSet;
class ShellWindow;

/*!
    "Evrak Ayrıntısı": the lines of one invoice with its facts (date, kind, representative,
    number, days to pay) and its totals; the lines go to Excel.
*/
class InvoiceDetailDialog : public QDialog
{
    Q_OBJECT

public:
    explicit InvoiceDetailDialog(ShellWindow &shell, QWidget *parent = nullptr);
    ~InvoiceDetailDialog() override;

    /*!
        Loads the invoice's lines and its totals in the background; invoiceLoaded follows, with
        false when a call failed (its error goes to the default error display). A connection
        that cannot be opened is reported by the check and counts as loaded: the dialog shows
        what it has.
    */
    void loadInvoice(int idno);
    // Fills the facts and totals from what was loaded and sizes the window.
    void showInvoice();

    int idno() const { return m_idno; }
    DataSet *lines() const { return m_lines.get(); }
    DataSet *totals() const { return m_totals.get(); }

    void layoutColumns();
    void saveToExcel();

Q_SIGNALS:
    void invoiceLoaded(bool loaded);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillLabels();

    ShellWindow &m_shell;
    std::unique_ptr<DataSet> m_lines;  // fatura
    std::unique_ptr<DataSet> m_totals; // alt
    int m_idno = 0;
    DataGrid *m_grid = nullptr;
    QLabel *m_dateLabel = nullptr;
    QLabel *m_kindLabel = nullptr;
    QLabel *m_representativeLabel = nullptr;
    QLabel *m_documentNoLabel = nullptr;
    QLabel *m_dueDaysLabel = nullptr;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_discountLabel = nullptr;
    QLabel *m_subtotalLabel = nullptr;
    QLabel *m_taxLabel = nullptr;
    QLabel *m_grandTotalLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_excelButton = nullptr;
};

} // namespace Mervak
