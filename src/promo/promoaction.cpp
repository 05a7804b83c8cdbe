// SPDX-License-Identifier: LicenseRef-Mervak
#include "promo/promoaction.h"

#include "appcore/pagecontrol.h"
#include "appcore/shellwindow.h"
#include "promo/promotexts.h"

namespace Mervak {

// Whitespace-only text counts as blank, yet the tag and search comparisons below use the untrimmed
// text.
PromoAction PromoAction::of(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    if (text == QString::fromUtf8(PromoTexts::CampaignTag))
        return {Kind::Campaign, {}};
    if (text == QString::fromUtf8(PromoTexts::NewProductsTag))
        return {Kind::NewProducts, {}};
    return {Kind::Search, text};
}

PromoActions::PromoActions(ShellWindow &shell, Search search)
    : m_shell(shell)
    , m_search(std::move(search))
{}

bool PromoActions::run(const QString &actionText) const
{
    const PromoAction action = PromoAction::of(actionText);
    PageControl *pages = m_shell.pageControl();
    // Captures the page control by pointer; a hidden tab yields false and leaves the current page
    // as it was.
    auto open = [pages](TabPage page) {
        // A user who has no campaigns has the campaign tab hidden: it is not opened behind
        // his back either.
        if (!pages->isTabVisible(int(page)))
            return false;
        pages->setCurrentIndex(int(page));
        return true;
    };
    switch (action.kind) {
    case PromoAction::Kind::None:
        return false;
    case PromoAction::Kind::Campaign:
        return open(TabPage::CampaignItems);
    case PromoAction::Kind::NewProducts:
        return open(TabPage::NewItems);
    // Counts as done even when no search callback was handed in, so run answers true for any
    // non-blank text that is not a tag.
    case PromoAction::Kind::Search:
        if (m_search)
            m_search(action.searchText);
        return true;
    }
    // Reached only for a kind outside the enumerators; it keeps every path returning a value.
    return false;
}

} // namespace Mervak
