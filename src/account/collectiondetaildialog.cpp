// SPDX-License-Identifier: LicenseRef-Mervak
#include "account/collectiondetaildialog.h"

#include "account/accountcolumns.h"
#include "account/accounttexts.h"
#include "account/receiptfile.h"
#include "appcore/backgroundload.h"
#include "appcore/shellwindow.h"
#include "appcore/usersettings.h"
#include "appcore/webbrowser.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "common/systempaths.h"
#include "common/textrules.h"
#include "remote/dataset.h"
#include "widgets/datagrid.h"
#include "widgets/excelexport.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Mervak {

CollectionDetailDialog::CollectionDetailDialog(ShellWindow &shell, QWidget *parent)
    : QDialog(parent)
    , m_shell(shell)
    , m_entries(std::make_unique<DataSet>())
    , m_receiptFolder(documentsFolder().isEmpty() ? QDir::homePath() : documentsFolder())
{
    using namespace AccountTexts;
    setObjectName(QStringLiteral("collectionDetailDialog"));
    setWindowTitle(uiText(CollectionCaption));
    setAccessibleName(uiText(CollectionCaption));
    setDialogFrame(this);
    fitToScreen(this, textSize(this, 152, 35));

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("collectionGrid"));
    m_grid->setAccessibleName(uiText(CollectionCaption));
    m_grid->setColumns(collectionColumns());
    rememberGridLayout(m_grid, QStringLiteral("collectionDetail/collectionGrid"));
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    m_grid->setFilterButtons(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setFooterVisible(true);
    // The footer shows the sum of the "Tutar" column over the rows the grid holds.
    m_grid->setFooterSummaries({{.column = CollectionField::Amount, .kind = SummaryKind::Sum}});
    // The grid keeps pointing at m_entries for the dialog's life. Loads swap content into it with
    // takeContent instead of replacing the object.
    m_grid->setDataSet(m_entries.get());
    layout->addWidget(m_grid, 1);

    auto buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_pdfButton = new QPushButton(uiText(PdfButton), this);
    m_pdfButton->setObjectName(QStringLiteral("pdfButton"));
    // Hidden until setReceiptNumber sees a positive number.
    m_pdfButton->hide();
    m_closeButton = new QPushButton(uiText(CloseButton), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_excelButton = new QPushButton(uiText(ExcelButton), this);
    m_excelButton->setObjectName(QStringLiteral("excelButton"));
    // Added before the stretch, so "PDF Al" sits on the left while Excel and Close are pushed to
    // the right.
    buttons->addWidget(m_pdfButton);
    buttons->addStretch(1);
    for (QPushButton *b : {m_pdfButton, m_excelButton, m_closeButton}) {
        b->setAccessibleName(b->text());
        b->setMinimumSize(150, 40);
        b->setAutoDefault(false);
    }
    buttons->addWidget(m_excelButton);
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons);

    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_excelButton, &QPushButton::clicked, this, [this] { saveToExcel(); });
    connect(m_pdfButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { fetchReceipt(); }); });
    connect(m_grid, &DataGrid::resized, this, [this] { layoutColumns(); });
}

CollectionDetailDialog::~CollectionDetailDialog() = default;

void CollectionDetailDialog::loadCollection(int idno)
{
    // Set before the background work starts, so idno() reports the requested document even if the
    // load later fails.
    m_idno = idno;
    struct Loaded
    {
        std::unique_ptr<DataSet> entries = std::make_unique<DataSet>();
        int receiptNumber = 0;
        bool loaded = false;
    };
    loadInBackground(
        m_shell, this,
        [idno](const BackgroundCall &call) {
            Loaded result;
            // Both on the same client: the entries, then the card payment behind them.
            result.loaded = RemoteCall::run(call.connection, nullptr, 1,
                                            [&](ServerMethodsClient &client, SessionCopy &) {
                                                client.Tahsilat(idno, result.entries.get());
                                                result.receiptNumber = client.SanalposSiranoVer(
                                                    idno);
                                                // Money formatting is applied to the fetched set in
                                                // the background, before the content is handed to
                                                // the grid.
                                                applyMoneyFormat(*result.entries);
                                            });
            return result;
        },
        [this](std::optional<Loaded> result) {
            // An empty optional means the background call itself failed; only that case reports
            // false.
            if (!result) {
                Q_EMIT collectionLoaded(false);
                return;
            }
            // After a failed run, m_entries keeps its previous rows. The receipt number still
            // drops to 0, which hides "PDF Al".
            if (result->loaded)
                m_entries->takeContent(*result->entries);
            setReceiptNumber(result->loaded ? result->receiptNumber : 0);
            Q_EMIT collectionLoaded(true);
        });
}

void CollectionDetailDialog::setReceiptNumber(int lineNo)
{
    m_receiptNumber = lineNo;
    // Any value of 0 or below hides the button, so fetchReceipt has nothing to offer for such a
    // document.
    m_pdfButton->setVisible(lineNo > 0);
}

void CollectionDetailDialog::showCollection()
{
    // Centres the dialog on the owner's top-level window, using the dialog's current size. Without
    // a parent, the position is left as it is.
    if (QWidget *owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        move(area.center() - rect().center());
    }
}

void CollectionDetailDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Columns are laid out only after the dialog is shown, when the grid has its real width.
    layoutColumns();
    m_grid->setFocus();
}

void CollectionDetailDialog::layoutColumns()
{
    m_grid->beginUpdate();
    m_grid->layoutByWeights();
    m_grid->endUpdate();
}

void CollectionDetailDialog::saveToExcel()
{
    saveGridToExcel(this, *m_grid, uiText(AccountTexts::ExcelButton));
}

void CollectionDetailDialog::fetchReceipt()
{
    // Returns early when there is no receipt, or while a download is running, which the disabled
    // button marks.
    if (m_receiptNumber <= 0 || !m_pdfButton->isEnabled())
        return;
    // One download at a time: a second click would write the same file.
    m_pdfButton->setEnabled(false);
    // The number and file name are copied before the work starts, so a later setReceiptNumber
    // cannot change this download.
    const int lineNo = m_receiptNumber;
    const QString file = receiptFileName(m_receiptFolder, lineNo);
    loadInBackground(
        m_shell, this,
        [lineNo, file](const BackgroundCall &call) {
            // Opened directly, without the check's retries; a receipt that cannot be
            // fetched is simply not opened.
            bool saved = false;
            try {
                // runDirect is used instead of run. An exception from the call counts as not
                // saved.
                RemoteCall::runDirect(call.connection, nullptr,
                                      [&](ServerMethodsClient &client, SessionCopy &) {
                                          // The call fills boy, and saveReceipt gets it together
                                          // with the stream and the target path.
                                          qint64 boy = 0;
                                          QIODevice *stream = client.SAnalPosPdfVer(lineNo, boy);
                                          saved = saveReceipt(stream, boy, file);
                                      });
            } catch (const std::exception &) {
                saved = false;
            }
            return saved;
        },
        [this, file](std::optional<bool> saved) {
            // The button is enabled again whatever the outcome, including when the background call
            // returned nothing.
            m_pdfButton->setEnabled(true);
            // Saved but nothing on the desktop opens PDF files: say where it is.
            if (saved.value_or(false))
                openSavedDocument(file, uiText(AccountTexts::ReceiptNoViewer));
            // Emits the path only when the receipt was saved; a failure or a missing result gives
            // an empty text.
            Q_EMIT receiptFinished(saved.value_or(false) ? file : QString());
        });
}

} // namespace Mervak
