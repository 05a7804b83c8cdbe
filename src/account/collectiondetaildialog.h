// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>

#include <memory>

class QPushButton;

namespace Mervak {

class DataGrid;
class DataSet;
class ShellWindow;

/*!
    "Evrak Ayrıntı": the entries of one collection or payment; the entries go to Excel, and
    for a payment taken by card "PDF Al" fetches the receipt and opens it in the PDF viewer.
*/
class CollectionDetailDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CollectionDetailDialog(ShellWindow &shell, QWidget *parent = nullptr);
    ~CollectionDetailDialog() override;

    /*!
        Loads the entries and the card-payment number of the document in the background;
        collectionLoaded follows, with false when a call failed (its error goes to the
        default error display). A connection that cannot be opened is reported by the check
        and counts as loaded, with no entries and no receipt.
    */
    void loadCollection(int idno);
    // Sizes the window; "PDF Al" is offered only for a card payment.
    void showCollection();

    int idno() const { return m_idno; }
    // The card-payment number behind the document; 0 or less when there is none.
    int receiptNumber() const { return m_receiptNumber; }
    void setReceiptNumber(int lineNo);
    DataSet *entries() const { return m_entries.get(); }

    // Where receipts are kept: the documents folder unless told otherwise.
    QString receiptFolder() const { return m_receiptFolder; }
    void setReceiptFolder(const QString &folder) { m_receiptFolder = folder; }

    void saveToExcel();
    /*!
        "PDF Al": fetches the receipt in the background and, once it arrived whole and was
        saved, opens it with the desktop's PDF viewer (or says where it was saved when the
        desktop has none). A receipt that did not arrive whole is neither saved nor opened.
        receiptFinished tells the file, or an empty text.
    */
    void fetchReceipt();

Q_SIGNALS:
    void collectionLoaded(bool loaded);
    void receiptFinished(const QString &file);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void layoutColumns();

    ShellWindow &m_shell;
    std::unique_ptr<DataSet> m_entries; // TAH
    int m_idno = 0;
    int m_receiptNumber = 0;
    QString m_receiptFolder;
    DataGrid *m_grid = nullptr;
    QPushButton *m_pdfButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_excelButton = nullptr;
};

} // namespace Mervak
