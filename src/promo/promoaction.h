// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

#include <functional>

namespace Mervak {

class ShellWindow;

/*!
    What the action text of an announcement or advert asks for. The text is compared exactly
    and case-sensitively: "#KAMPANYA#" opens the campaign list, "#YENİ#" (dotted capital İ)
    the new-product list, any other text that is not blank is searched for as it stands
    (a trailing blank included), and a blank text does nothing.
*/
struct PromoAction
{
    enum class Kind { None, Campaign, NewProducts, Search };
    Kind kind = Kind::None;
    QString searchText; // Kind::Search only, untrimmed

    static PromoAction of(const QString &text);
    friend bool operator==(const PromoAction &, const PromoAction &) = default;
};

/*!
    Carries actions out in the main window: the campaign or new-product tab becomes the
    current page (its own load runs because it is shown), a search goes through the search
    button's path (only while the search edit is enabled). The stock search lives in a
    sibling feature, so the shell hands it in.
*/
class PromoActions
{
public:
    using Search = std::function<void(const QString &text)>;

    PromoActions(ShellWindow &shell, Search search);

    // False when the action text asks for nothing (or for a tab the user does not have).
    bool run(const QString &actionText) const;

private:
    ShellWindow &m_shell;
    Search m_search;
};

} // namespace Mervak
