// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "orders/quickorderlist.h"
#include "orders/quickordermatch.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace Mervak {

class BasketLink;
class DataSet;
class DataGrid;
class ShellWindow;
class WorkProgress;

/*!
    "Hızlı Sipariş": a list of part numbers with quantities (pasted, typed or read from an
    .xlsx or .csv file) matched line by line against the stock search, and the matched lines
    put into the basket through the item entry's calls. Searching and sending run in the
    background; the window answers meanwhile and shows the progress. Lines that were not
    put into the basket stay in the window.
*/
class QuickOrderDialog : public QDialog
{
    Q_OBJECT

public:
    QuickOrderDialog(ShellWindow &shell, BasketLink &basket, QWidget *parent = nullptr);
    ~QuickOrderDialog() override;

    // One line of the list with what it matched.
    struct Line
    {
        QuickOrderEntry entry;
        QuickOrderMatch match;
        int chosen = -1; // the candidate the dealer picked; -1: none
        QString outcome; // what adding it to the basket did, when it was not taken
    };

    // The candidate the line stands for: the one found, or the one the dealer chose.
    static const QuickOrderCandidate *pickOf(const Line &line);
    // The quantity that goes into the basket: whole pieces, rounded up to whole boxes;
    // empty when the quantity could not be read.
    static std::optional<int> basketQuantityOf(const Line &line);

    const QList<Line> &lines() const { return m_lines; }
    // The list's text: "Eşleştir" reads it; pasting into the grid adds to it.
    void setListText(const QString &text);
    QString listText() const;
    // Reads a list file into the text and matches it; false (with the reason shown) when
    // the file could not be read.
    bool openFile(const QString &path);
    // Reads the text into lines and matches them in the background.
    void matchList();
    void cancelMatching();
    bool isMatching() const;
    // The dealer picks candidate \a candidate for line \a line.
    void chooseCandidate(int line, int candidate);
    // The candidate popup for the focused line ("Aday Seç", Enter, double-click).
    void chooseForFocusedLine();
    // "Sepete Ekle": every matched line into the basket, off the user-interface thread.
    void addToBasket();
    bool isAdding() const { return m_adding; }

    struct AddSummary
    {
        int added = 0;
        int increased = 0;
        int leftOut = 0;
        bool connectionLost = false;
    };
    const AddSummary &lastAddSummary() const { return m_lastAdd; }

Q_SIGNALS:
    void matchingFinished();
    // The lines are about to be sent: \a progress tells each line sent, from the sending
    // worker (how many are done).
    void addingStarted(Mervak::WorkProgress *progress);
    // The lines were sent and the basket reloaded.
    void addingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // The regions of the dialog, top to bottom.
    void buildListEntry(QVBoxLayout *layout);
    void buildGrid(QVBoxLayout *layout);
    void buildProgressRow(QVBoxLayout *layout);
    void buildBottomRow(QVBoxLayout *layout);
    void arrangeButtons();
    void connectSignals();

    void chooseFile();
    void pasteIntoGrid();
    void rebuildGrid();
    void showLine(int index);
    void setBusy(bool busy);
    void updateSummary();
    QString resultText(const Line &line) const;
    void sendToBasket(DataSet *basketRows);
    void addingDone(const std::vector<QuickOrderSendResult> &results, bool lost);

    ShellWindow &m_shell;
    BasketLink &m_basket;
    QList<Line> m_lines;
    QuickOrderMatcher *m_matcher = nullptr;
    bool m_adding = false;
    AddSummary m_lastAdd;

    QPlainTextEdit *m_pasteEdit = nullptr;
    QPushButton *m_openFileButton = nullptr;
    QPushButton *m_matchButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_chooseButton = nullptr;
    DataGrid *m_grid = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_summaryLabel = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QMenu *m_candidateMenu = nullptr;
    std::shared_ptr<std::atomic<bool>> m_addCancelled;
};

} // namespace Mervak
