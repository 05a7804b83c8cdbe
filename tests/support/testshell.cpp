// SPDX-License-Identifier: LicenseRef-Mervak
#include "support/testshell.h"

#include "widgets/enterpressesbutton.h"

#include "appcore/backgroundtask.h"
#include "appcore/busyindicator.h"
#include "appcore/pagecontrol.h"
#include "catalogue/basketlink.h"
#include "common/textrules.h"
#include "common/uithread.h"
#include "remote/dataset.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

namespace Mervak {

TestShell::TestShell()
{
    installEnterPressesButton(); // as the main window does
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto bar = new QHBoxLayout;
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    // As the main window's search edit: upper case as Turkish writes it.
    QObject::connect(m_searchEdit, &QLineEdit::textEdited, m_searchEdit,
                     [this](const QString &text) {
                         const QString upper = turkishUpper(text);
                         if (upper != text)
                             m_searchEdit->setText(upper);
                     });
    bar->addWidget(m_searchEdit);
    // One hidden indicator per BusyGif value, stored at that value's index so that
    // busyIndicator(gif) can look it up directly.
    for (int i = 0; i < BusyGifCount; ++i) {
        m_gifs[std::size_t(i)] = new BusyIndicator(this);
        m_gifs[std::size_t(i)]->hide();
        bar->addWidget(m_gifs[std::size_t(i)]);
    }
    bar->addStretch(1);
    layout->addLayout(bar);

    m_pages = new PageControl(this);
    // The captions follow the TabPage order, because page(), placePage() and setTabCaption() use
    // the enum value as the index.
    const char *captions[TabPageCount] = {"Stok Listesi", "Sepet",        "Önceki Siparişler",
                                          "Cari Ekstre",  "Yeni Stoklar", "Kampanyalı Stoklar",
                                          "Duyurular",    "Bakiyeler",    "Sanal Pos"};
    for (int i = 0; i < TabPageCount; ++i) {
        auto page = new QWidget(m_pages);
        // Each page gets a margin-free vertical layout; placePage() relies on layout() being this
        // one.
        auto pl = new QVBoxLayout(page);
        pl->setContentsMargins(0, 0, 0, 0);
        m_page[std::size_t(i)] = page;
        m_pages->addPage(page, QString::fromUtf8(captions[i]));
    }
    m_pages->setCurrentIndex(0);
    layout->addWidget(m_pages, 1);
}

TestShell::~TestShell() = default;

void TestShell::setTabCaption(TabPage page, const QString &caption)
{
    // Marshalled to the UI thread and waited for, so a test may call it from another thread;
    // tabCaption() reads directly.
    runOnUiThreadAndWait([this, page, caption] { m_pages->setCaption(int(page), caption); });
}

QString TestShell::tabCaption(TabPage page) const
{
    return m_pages->caption(int(page));
}

void TestShell::placePage(TabPage page, QWidget *content)
{
    m_page[std::size_t(page)]->layout()->addWidget(content);
}

bool loadBasketAndWait(BasketLink &basket)
{
    QObject waiter;
    std::optional<bool> loaded;
    basket.loadBasket(&waiter, [&](bool ok) { loaded = ok; });
    // Events are processed for up to 30000 ms; on a timeout the result is false whatever the load
    // reports later.
    if (!QTest::qWaitFor([&] { return loaded.has_value(); }, 30000))
        return false;
    // The ok value the callback passed when it ran.
    return *loaded;
}

bool basketSettled(BasketLink &basket)
{
    QObject waiter;
    bool settled = false;
    // Only the call matters; the data set it passes is ignored.
    basket.whenBasketSettled(&waiter, [&](DataSet *) { settled = true; });
    return QTest::qWaitFor([&] { return settled; }, 30000);
}

} // namespace Mervak
