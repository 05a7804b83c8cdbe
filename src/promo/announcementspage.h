// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "promo/promoaction.h"

#include <QList>
#include <QWidget>

namespace Mervak {

class DataGrid;
class ShellWindow;
class TabLoad;
class TAcilisEkran;

/*!
    The "Duyurular" tab: the distributor's announcements as full-width pictures one below the
    other. Every showing of the tab reloads them in the background (only the fetch runs on
    the worker; the rows are made on the user-interface thread). A double-click, or Enter,
    on an announcement carries out its action.
*/
class AnnouncementsPage : public QWidget
{
    Q_OBJECT

public:
    AnnouncementsPage(ShellWindow &shell, PromoActions actions, QWidget *parent = nullptr);
    ~AnnouncementsPage() override;

    // The tab was shown.
    void reload();
    TabLoad *load() const { return m_load; }
    DataGrid *grid() const { return m_grid; }

    // Replaces the rows by these announcements, in their order (user-interface thread).
    void showAnnouncements(const QList<TAcilisEkran> &announcements);
    // The action of the focused announcement (double-click); false when there was none.
    bool runFocusedAction();

    // The unbound fields of the list.
    static constexpr char PictureField[] = "RESIM";
    static constexpr char TitleField[] = "BASLIK";
    static constexpr char ActionField[] = "ARAMA";
    static constexpr int RowHeight = 405;

private:
    ShellWindow &m_shell;
    PromoActions m_actions;
    DataGrid *m_grid = nullptr;
    TabLoad *m_load = nullptr;
};

} // namespace Mervak
