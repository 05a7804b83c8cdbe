// SPDX-License-Identifier: LicenseRef-Mervak
#include "promo/announcementspage.h"

#include "appcore/backgroundtask.h"
#include "appcore/busyindicator.h"
#include "appcore/shellwindow.h"
#include "appcore/tabload.h"
#include "common/remotecall.h"
#include "promo/picturetext.h"
#include "promo/promotexts.h"
#include "remote/serverconnection.h"
#include "remote/stockrecords.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QVBoxLayout>

namespace Mervak {

// Builds a grid with three unbound fields and a single visible picture column, then wires a
// TabLoad: its worker fetch stores the announcement list in the context result, and its finish
// callback turns that result into rows.
AnnouncementsPage::AnnouncementsPage(ShellWindow &shell, PromoActions actions, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("announcementsPage"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const QString title = QString::fromUtf8(PromoTexts::AnnouncementsTitle);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("announcementsGrid"));
    m_grid->setAccessibleName(title);
    m_grid->view()->setAccessibleName(title);
    m_grid->setUnboundFields({{.name = QString::fromLatin1(PictureField),
                               .type = FieldType::Blob,
                               .size = 0,
                               .displayFormat = {}},
                              {.name = QString::fromLatin1(TitleField),
                               .type = FieldType::String,
                               .size = 100,
                               .displayFormat = {}},
                              {.name = QString::fromLatin1(ActionField),
                               .type = FieldType::String,
                               .size = 100,
                               .displayFormat = {}}});
    // One picture column over the whole width; title and action ride along unseen and
    // cannot be brought out.
    m_grid->setColumns({
        {.field = QString::fromLatin1(PictureField),
         .weight = 1,
         .offered = false,
         .kind = ColumnKind::Picture,
         .width = 605,
         .alignment = Qt::AlignCenter},
        {.field = QString::fromLatin1(TitleField), .shown = false, .offered = false},
        {.field = QString::fromLatin1(ActionField), .shown = false, .offered = false},
    });
    // These settings make the grid a plain list of pictures: no header, footer, indicator, grid
    // lines, sorting, filter buttons or incremental search, and per-pixel scrolling because each
    // row is RowHeight (405) pixels high.
    m_grid->setAutoWidth(true);
    m_grid->setHeaderVisible(false);
    m_grid->setIndicatorWidth(0);
    m_grid->setRowHeight(RowHeight);
    m_grid->setScrollPerPixel(true);
    m_grid->setSortingEnabled(false);
    m_grid->setFilterButtons(false);
    m_grid->setIncrementalSearch(false);
    m_grid->setGridLines(false);
    m_grid->setFooterVisible(false);
    layout->addWidget(m_grid);

    // rowActivated drives runFocusedAction, and the call is wrapped in runGuarded.
    connect(m_grid, &DataGrid::rowActivated, this,
            [this] { runGuarded([this] { runFocusedAction(); }); });

    m_load = new TabLoad(this);
    m_load->setBusyIndicator(m_shell.busyIndicator(BusyGif::Announcements));
    m_load->setGrid(m_grid);
    m_load->setReportFailure(true);
    // Only the fetch runs on the worker; a connection that cannot be opened is the page's
    // failure, an error of the call itself reaches the default error display.
    m_load->setLoad(&m_shell.connection(), nullptr, [](const TabLoad::Context &context) {
        // RemoteCall::run answers whether the connection could be opened. The lambda returns its
        // negation, so true tells TabLoad the page failed to connect.
        const bool connected = RemoteCall::run(
            context.connection, nullptr, 0,
            [&](ServerMethodsClient &client, SessionCopy &) {
                std::unique_ptr<TAcilisEkranlariki> screens = client.AcilisEkranlarVer2();
                // A null answer still stores an empty list. The finish step then clears the grid
                // instead of keeping the old rows.
                context.result = screens ? screens->Ekranlar() : QList<TAcilisEkran>();
            },
            RemoteCall::Use::Itself);
        return !connected;
    });
    // any_cast to a pointer yields null when lastResult holds no QList<TAcilisEkran>, for example
    // when nothing was stored; the rows shown before then stay.
    m_load->setFinish([this](bool) {
        // Only a fetch that got its list changes the page.
        if (const auto *list = std::any_cast<QList<TAcilisEkran>>(&m_load->lastResult()))
            showAnnouncements(*list);
    });
}

AnnouncementsPage::~AnnouncementsPage() = default;

// Each showing of the tab calls this, and each trigger starts the background fetch set up in the
// constructor.
void AnnouncementsPage::reload()
{
    m_load->trigger();
}

void AnnouncementsPage::showAnnouncements(const QList<TAcilisEkran> &announcements)
{
    m_grid->beginUpdate();
    // Rows are cleared first, so a new list replaces the old one; one row is appended per
    // announcement, in list order.
    m_grid->clearRows();
    for (const TAcilisEkran &screen : announcements) {
        QVariantMap values;
        // A picture that is not hexadecimal or not a picture leaves its cell empty; the
        // announcement and its action are still there.
        if (!screen.Resim().isEmpty()) {
            // An empty Resim text skips the conversion entirely and leaves the picture cell unset.
            const QByteArray picture = pictureBytesFromText(screen.Resim());
            if (!picture.isEmpty())
                values.insert(QString::fromLatin1(PictureField), picture);
        }
        // Action and title are stored for every row, even when empty, so runFocusedAction always
        // finds the action field.
        values.insert(QString::fromLatin1(ActionField), screen.Arama());
        values.insert(QString::fromLatin1(TitleField), screen.Baslik());
        m_grid->appendRow(values);
    }
    m_grid->endUpdate();
}

// With no focused row, for example in an empty grid, nothing runs and the answer is false.
// Otherwise the row's action text goes to m_actions.run, whose answer is returned.
bool AnnouncementsPage::runFocusedAction()
{
    const GridRow row = m_grid->focusedRow();
    if (!row.isValid())
        return false;
    return m_actions.run(row.text(QString::fromLatin1(ActionField)));
}

} // namespace Mervak
