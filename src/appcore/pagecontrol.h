// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QPixmap>
#include <QWidget>

#include <vector>

class QStackedWidget;

namespace Mervak {

class PageControl;

/*!
    The tab buttons of a PageControl: fixed-size tabs, in one row where they can be made to
    fit (narrower tabs whose titles wrap, then tabs without their pictures), else in as many
    rows as the width needs. A tab's tooltip names its key (Ctrl+1 ... Ctrl+9).
    It takes the focus (Left/Right, Home/End choose a tab) and shows itself to accessibility
    as a page-tab list whose children are the tabs, by their captions.
*/
class PageTabBar : public QWidget
{
    Q_OBJECT

public:
    explicit PageTabBar(PageControl *control);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QRect tabRect(int index) const; // empty for a hidden tab
    int tabAt(const QPoint &pos) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // How the tabs are set for a width: the standard width their titles wrap in, and
    // whether they show their pictures.
    struct Fit
    {
        int standardWidth = 0;
        bool pictures = true;
    };
    Fit fit(int width) const;
    int tabWidth(int index, const Fit &fit) const;
    int rowWidth(const Fit &fit) const;
    std::vector<QRect> flow(int width) const;
    PageControl *m_control;
    int m_hot = -1;
    // The last fit, by the width and the captions shown it was found for.
    mutable QString m_fitKey;
    mutable Fit m_fit;
};

/*!
    The main window's tab control: pages in a stack under multi-line tabs drawn by
    TabPainter. Captions may carry a count (count "=" title). A page whose tab
    is hidden keeps its place and index but cannot be chosen by a click.

    pageShown is sent for the page that becomes current and pageHidden for the one left, as
    the pages' show and hide handlers expect.
*/
class PageControl : public QWidget
{
    Q_OBJECT

public:
    explicit PageControl(QWidget *parent = nullptr);

    int addPage(QWidget *page, const QString &caption, const QPixmap &picture = QPixmap());
    int count() const { return int(m_pages.size()); }
    QWidget *page(int index) const;
    int indexOf(const QWidget *page) const;

    QString caption(int index) const;
    void setCaption(int index, const QString &caption);
    // Shown while the pointer rests on the tab: what its count leaves out.
    QString tabToolTip(int index) const;
    void setTabToolTip(int index, const QString &toolTip);
    QPixmap picture(int index) const;
    void setTabVisible(int index, bool visible);
    bool isTabVisible(int index) const;

    int currentIndex() const { return m_current; }
    QWidget *currentPage() const { return page(m_current); }
    void setCurrentIndex(int index);
    // The next (or previous) visible tab, round the row; Ctrl+Tab and Ctrl+Shift+Tab.
    void stepCurrent(int step);
    // The \a n-th visible tab, counted from 0; Ctrl+1 ... Ctrl+9.
    void setCurrentVisible(int n);
    // "count=title" as spoken: "title (count)".
    static QString spokenCaption(const QString &caption);
    void setCurrentPage(QWidget *page) { setCurrentIndex(indexOf(page)); }

    void setTabSize(const QSize &size);
    QSize tabSize() const { return m_tabSize; }
    void setTabFont(const QFont &font);
    QFont tabFont() const { return m_tabFont; }

    PageTabBar *tabBar() const { return m_bar; }

Q_SIGNALS:
    void currentChanged(int index);
    void pageShown(int index);
    void pageHidden(int index);

private:
    friend class PageTabBar;
    struct Page
    {
        QWidget *widget = nullptr;
        QString caption;
        QPixmap picture;
        bool visible = true;
        QString toolTip;
    };
    std::vector<Page> m_pages;
    PageTabBar *m_bar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QSize m_tabSize{120, 45};
    QFont m_tabFont;
    int m_current = -1;
};

} // namespace Mervak
