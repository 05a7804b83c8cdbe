// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/pagecontrol.h"

#include "appcore/appstyle.h"
#include "appcore/tabpainter.h"
#include "common/textrules.h"

#include <QPointer>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace Mervak {

namespace {
// Pixel spacings shared by rowWidth, flow and heightForWidth; Margin is kept on the left, top,
// right and bottom of the tab area.
constexpr int TabGap = 2; // between tabs of a row
constexpr int RowGap = 2; // between rows
constexpr int Margin = 2;

// One tab of the bar as accessibility sees it: a page tab named by its caption, which a
// screen reader's default action chooses.
class PageTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The tab is known only by its index, so it stands for whatever page sits at that index in the
    // control.
    PageTabAccessible(PageTabBar *bar, PageControl *control, int index)
        : m_bar(bar)
        , m_control(control)
        , m_index(index)
    {}

    // Valid while the bar still exists (the QPointer turns null once it is destroyed) and the
    // index is still below the control's page count.
    bool isValid() const override { return m_bar && m_index < m_control->count(); }
    // No QObject of its own: the tab is painted by the bar and is not a widget.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return parent()->window(); }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_bar);
    }
    // A tab is a leaf, so it has no children, no child index and no child at a point.
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    // The name goes through spokenCaption, so "12=Orders" reads "Orders (12)". The accelerator
    // uses the tab's place among the visible tabs: with tab 1 hidden, index 2 is the second one
    // shown and reports Ctrl+2.
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return PageControl::spokenCaption(m_control->caption(m_index));
        if (t == QAccessible::Accelerator && m_index < 9)
            return QStringLiteral("Ctrl+%1").arg(visibleNumber() + 1);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    // tabRect is in the bar's coordinates and accessibility wants screen coordinates, so the
    // corner is mapped to global. A hidden tab has an empty rect and reports none.
    QRect rect() const override
    {
        const QRect r = m_bar->tabRect(m_index);
        if (r.isEmpty())
            return {};
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    // Selected follows the current page. Focused also needs the bar to hold the keyboard focus. A
    // hidden tab, or any tab of a hidden bar, is both invisible and offscreen.
    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid())
            return st;
        st.selectable = true;
        st.focusable = true;
        const bool current = m_control->currentIndex() == m_index;
        st.selected = current;
        st.focused = current && m_bar->hasFocus();
        st.invisible = !m_control->isTabVisible(m_index) || !m_bar->isVisible();
        st.offscreen = st.invisible;
        return st;
    }
    // Only the action interface is offered, which gives screen readers the press action below.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    // The press action makes the tab current, as a click would. Hidden tabs refuse it, like clicks
    // and keys.
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid() && m_control->isTabVisible(m_index))
            m_control->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Counts the visible tabs before this one, giving its 0-based place in the row shown, the same
    // count setCurrentVisible and the Ctrl+n shortcuts use.
    int visibleNumber() const
    {
        int n = 0;
        for (int i = 0; i < m_index; ++i)
            n += m_control->isTabVisible(i) ? 1 : 0;
        return n;
    }

    // Guarded pointer, so isValid notices when the bar is gone.
    QPointer<PageTabBar> m_bar;
    PageControl *m_control;
    int m_index;
};

// The bar as a page-tab list; its children are the tabs, made once and kept by the registry.
class PageTabBarAccessible : public QAccessibleWidget
{
public:
    PageTabBarAccessible(PageTabBar *bar, PageControl *control)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
        , m_control(control)
    {
        setAccessibleName(bar);
    }
    // Deletes every tab interface that child() registered, since each one lives in the registry
    // only by its id.
    ~PageTabBarAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Every page counts as a child, hidden tabs included; those report themselves as invisible
    // through their state.
    int childCount() const override { return m_control->count(); }
    // Tab interfaces are made lazily, one per index. Their registry ids are cached, so repeated
    // calls return the same object and the destructor can free each one.
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto found = m_tabs.constFind(index); found != m_tabs.cend())
            return QAccessible::accessibleInterface(*found);
        auto tab = new PageTabAccessible(static_cast<PageTabBar *>(widget()), m_control, index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    // Searches only the tabs already made by child(); a tab never asked for yields -1.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    // The point comes in screen coordinates and is mapped into the bar before tabAt is asked.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        auto bar = static_cast<PageTabBar *>(widget());
        const int index = bar->tabAt(bar->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }
    // With no current page the index is -1, and child() then returns nullptr.
    QAccessibleInterface *focusChild() const override
    {
        return widget()->hasFocus() ? child(m_control->currentIndex()) : nullptr;
    }

private:
    // Sets a default name only when none was given, so a name set elsewhere is kept.
    static void setAccessibleName(PageTabBar *bar)
    {
        if (bar->accessibleName().isEmpty())
            bar->setAccessibleName(QStringLiteral("Sayfalar"));
    }

    PageControl *m_control;
    // Mutable because the const child() fills this cache.
    mutable QHash<int, QAccessible::Id> m_tabs;
};

// Answers only for PageTabBar itself. It takes the bar's parent widget as its PageControl, which
// holds because the bar's constructor makes the control its parent.
QAccessibleInterface *pageTabBarFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(PageTabBar::staticMetaObject.className())) {
        if (auto bar = qobject_cast<PageTabBar *>(object))
            return new PageTabBarAccessible(bar, static_cast<PageControl *>(bar->parentWidget()));
    }
    return nullptr;
}

} // namespace

PageTabBar::PageTabBar(PageControl *control)
    : QWidget(control)
    , m_control(control)
{
    // The static's initializer runs once per process, so the factory is installed once however
    // many bars are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(pageTabBarFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("pageTabs"));
    // Tracking brings mouseMoveEvent without a pressed button, which keeps the hot tab current.
    setMouseTracking(true);
    // The height is fixed and set from heightForWidth by the control and by resizeEvent.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

// A tab is never narrower than the fit's standard width, but it grows when TabPainter needs more
// room for the caption and picture. The picture's size is left out when the fit drops pictures or
// the page has none.
int PageTabBar::tabWidth(int index, const Fit &fit) const
{
    const auto &page = m_control->m_pages[size_t(index)];
    const QSize picture = page.picture.isNull() || !fit.pictures
                              ? QSize()
                              : page.picture.deviceIndependentSize().toSize();
    return qMax(fit.standardWidth,
                TabPainter::preferredWidth(page.caption, picture, m_control->m_tabFont,
                                           fit.standardWidth));
}

// The width all visible tabs would take in a single row: margins, tabs and the gaps between them.
// Three visible 120-pixel tabs give 2 + 3×120 + 2×2 + 2 = 368. With no visible tab the result is
// 2.
int PageTabBar::rowWidth(const Fit &fit) const
{
    int x = Margin;
    for (int i = 0; i < m_control->count(); ++i) {
        if (m_control->m_pages[size_t(i)].visible)
            x += tabWidth(i, fit) + TabGap;
    }
    return x - TabGap + Margin;
}

PageTabBar::Fit PageTabBar::fit(int width) const
{
    // Counts widen their tabs; rather than wrap onto a second row of tabs, which takes the
    // pages' room, the tabs narrow until the row fits: first their titles wrap in less
    // room, then they go without pictures.
    QString key = QString::number(width);
    // The cache key is the width plus each visible caption, joined by \x1f. A change in either
    // finds the fit again; other changes reuse the cached one.
    for (const auto &page : m_control->m_pages) {
        if (page.visible)
            key += u'\x1f' + page.caption;
    }
    if (key == m_fitKey)
        return m_fit;
    const int standard = m_control->m_tabSize.width();
    constexpr int Step = 5;
    // Narrower than this a tab no longer reads as one of the row.
    const int narrowest = standard * 5 / 6;
    Fit found{standard, true};
    bool fits = rowWidth(found) <= width;
    // Every width is tried with pictures first, then every width again without them. The first
    // candidate that fits stops all further tries. If none fits, the standard width with pictures
    // is kept, and flow wraps the tabs onto more rows.
    for (bool pictures : {true, false}) {
        for (int w = standard; !fits && w >= narrowest; w -= Step) {
            const Fit candidate{w, pictures};
            if (rowWidth(candidate) <= width) {
                found = candidate;
                fits = true;
            }
        }
    }
    // Cached for the next call with the same key, since paint, tabRect and heightForWidth all ask
    // again.
    m_fitKey = key;
    m_fit = found;
    return found;
}

// The visible tabs flow left to right and wrap onto the next row; a tab whose title and
// count need more room than the standard width is wider.
std::vector<QRect> PageTabBar::flow(int width) const
{
    const auto &pages = m_control->m_pages;
    std::vector<QRect> rects(pages.size());
    const QSize ts = m_control->m_tabSize;
    // One fit, cached by width and captions, applies to every tab of the row.
    const Fit tabs = fit(width);
    int x = Margin;
    int y = Margin;
    for (int i = 0; i < int(pages.size()); ++i) {
        // A hidden tab keeps a default empty rect at its index, so the vector lines up with
        // m_pages and tabRect can index it directly.
        if (!pages[size_t(i)].visible)
            continue;
        const int w = tabWidth(i, tabs);
        // A tab wraps only when it is not first on its row (x past the margin), so a tab wider
        // than the bar still gets a row of its own. For example, in a 300-wide bar, tabs of 120 go
        // at x 2 and 124; the third would end at 366 > 298, so it starts the next row at y 2 + 45
        // + 2 = 49.
        if (x > Margin && x + w > width - Margin) {
            x = Margin;
            y += ts.height() + RowGap;
        }
        rects[size_t(i)] = QRect(x, y, w, ts.height());
        x += w + TabGap;
    }
    return rects;
}

// Always at least one row tall, even with no visible tab. One row of 45 gives 2 + 45 + 2 = 49. A
// second row, whose tabs start at 49, gives 49 + 45 + 2 = 96.
int PageTabBar::heightForWidth(int width) const
{
    int bottom = Margin + m_control->m_tabSize.height();
    for (const QRect &r : flow(width)) {
        if (!r.isEmpty())
            bottom = qMax(bottom, r.bottom() + 1);
    }
    return bottom + Margin;
}

// Four standard tabs wide. Before the bar has a width, its height is found as if it were 1000
// wide.
QSize PageTabBar::sizeHint() const
{
    return QSize(m_control->m_tabSize.width() * 4, heightForWidth(width() > 0 ? width() : 1000));
}

// Room for one standard tab between the margins.
QSize PageTabBar::minimumSizeHint() const
{
    return QSize(m_control->m_tabSize.width() + 2 * Margin, heightForWidth(width()));
}

// Lays out the whole flow on each call. Out-of-range and hidden indexes give an empty rect.
QRect PageTabBar::tabRect(int index) const
{
    const auto &pages = m_control->m_pages;
    if (index < 0 || index >= int(pages.size()) || !pages[size_t(index)].visible)
        return {};
    return flow(width())[size_t(index)];
}

// The first tab whose rect holds the point. Margins, gaps and hidden tabs (whose rects are empty)
// give -1.
int PageTabBar::tabAt(const QPoint &pos) const
{
    for (int i = 0; i < m_control->count(); ++i) {
        if (tabRect(i).contains(pos))
            return i;
    }
    return -1;
}

bool PageTabBar::event(QEvent *event)
{
    // Away from any tab, a tooltip already showing is hidden. Over a tab, it shows the title part
    // of the caption plus its Ctrl+n key, which only the first nine visible tabs have. The tab's
    // rect keeps the tip up while the pointer stays inside that tab.
    if (event->type() == QEvent::ToolTip) {
        const auto help = static_cast<QHelpEvent *>(event);
        const int index = tabAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        int number = 0;
        for (int i = 0; i < index; ++i)
            number += m_control->isTabVisible(i) ? 1 : 0;
        QString text = splitTabCaption(m_control->caption(index)).title;
        if (number < 9)
            text += QStringLiteral(" (Ctrl+%1)").arg(number + 1);
        QToolTip::showText(help->globalPos(), text, this, tabRect(index));
        return true;
    }
    return QWidget::event(event);
}

void PageTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The cached fit decides pictures for the whole row, the same way flow sized the tabs.
    const bool pictures = fit(width()).pictures;
    // The line the pages hang from.
    p.fillRect(QRect(0, height() - 2, width(), 2), AppColors::TabSelected);
    for (int i = 0; i < m_control->count(); ++i) {
        const QRect r = tabRect(i);
        if (r.isEmpty())
            continue;
        const auto &page = m_control->m_pages[size_t(i)];
        // The current tab is drawn as selected even under the pointer; hot applies only to other
        // tabs.
        const auto state = i == m_control->m_current ? TabPainter::Selected
                           : i == m_hot              ? TabPainter::Hot
                                                     : TabPainter::Normal;
        TabPainter::paint(p, r, page.caption, pictures ? page.picture : QPixmap(), state,
                          m_control->m_tabFont);
        // The focus ring shows only on the current tab while the bar has focus, which is why the
        // focus-in and focus-out handlers repaint.
        if (i == m_control->m_current && hasFocus()) {
            // The keyboard's place in gold, as on the buttons.
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0xf0, 0xc0, 0x40), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(r).adjusted(3, 3, -3, -3), 4, 4);
            p.restore();
        }
    }
}

void PageTabBar::keyPressEvent(QKeyEvent *event)
{
    // Arrows step through visible tabs and wrap around the row. Home picks the first visible tab,
    // and End searches back from the last for a visible one. Other keys go to QWidget unaccepted,
    // so Tab still moves the focus away.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        m_control->stepCurrent(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        m_control->stepCurrent(1);
        break;
    case Qt::Key_Home:
        m_control->setCurrentVisible(0);
        break;
    case Qt::Key_End:
        for (int i = m_control->count() - 1; i >= 0; --i) {
            if (m_control->isTabVisible(i)) {
                m_control->setCurrentIndex(i);
                break;
            }
        }
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Repaints so the focus ring appears.
void PageTabBar::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

// Repaints so the focus ring goes.
void PageTabBar::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// Only the left button chooses. tabAt never returns a hidden tab, so a click cannot choose one.
void PageTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int i = tabAt(event->position().toPoint());
    if (i >= 0)
        m_control->setCurrentIndex(i);
}

void PageTabBar::mouseMoveEvent(QMouseEvent *event)
{
    // Work is done only when the pointer crosses into another tab or off them: cursor, tooltip and
    // highlight change together.
    const int hot = tabAt(event->position().toPoint());
    if (hot != m_hot) {
        m_hot = hot;
        setCursor(hot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setToolTip(m_control->tabToolTip(hot));
        update();
    }
}

void PageTabBar::leaveEvent(QEvent *)
{
    // The pointer has left, so no tab stays highlighted.
    m_hot = -1;
    update();
}

void PageTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The height follows the width, so a narrower bar grows to hold wrapped rows. It is set only
    // when it differs, so a resize that keeps the same rows asks for no new layout.
    const int h = heightForWidth(width());
    if (h != height())
        setFixedHeight(h);
}

PageControl::PageControl(QWidget *parent)
    : QWidget(parent)
{
    m_tabFont = QFont(QStringLiteral("Tahoma"));
    m_tabFont.setPixelSize(13);
    m_tabFont.setBold(true);
    m_bar = new PageTabBar(this);
    // A first height found for a 1000-wide bar, before the layout has given it a width.
    m_bar->setFixedHeight(m_bar->heightForWidth(1000));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("PageStack"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    // Stretch 1 gives the stack all the height the bar leaves.
    layout->addWidget(m_stack, 1);

    // Anywhere in the window: Ctrl+Tab / Ctrl+Shift+Tab step through the tabs, Ctrl+1 ...
    // Ctrl+9 choose the n-th tab shown.
    auto shortcut = [this](QList<QKeySequence> keys, auto action) {
        auto s = new QShortcut(this);
        s->setKeys(keys);
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut({QKeySequence(Qt::CTRL | Qt::Key_Tab)}, [this] { stepCurrent(1); });
    // Shift+Tab arrives as Backtab from most keyboards.
    shortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)},
             [this] { stepCurrent(-1); });
    // Ctrl+1 to Ctrl+9 map to visible places 0 to 8.
    for (int n = 0; n < 9; ++n)
        shortcut({QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + n))},
                 [this, n] { setCurrentVisible(n); });
}

// Splits only at the first '=': "12=Orders" becomes "Orders (12)". A caption without '=' is spoken
// as it is.
QString PageControl::spokenCaption(const QString &caption)
{
    const int eq = caption.indexOf(QLatin1Char('='));
    if (eq < 0)
        return caption;
    return QStringLiteral("%1 (%2)").arg(caption.mid(eq + 1), caption.left(eq));
}

// The double modulo keeps negative steps in range: with 4 pages, current 0 and step -1, ((-1) % 4
// + 4) % 4 = 3. At most n tries visit every index once. If only the current tab is visible, the
// walk ends on it, and setCurrentIndex ignores that.
void PageControl::stepCurrent(int step)
{
    const int n = count();
    if (n == 0)
        return;
    int index = m_current;
    for (int tries = 0; tries < n; ++tries) {
        index = ((index + step) % n + n) % n;
        if (isTabVisible(index)) {
            setCurrentIndex(index);
            return;
        }
    }
}

// seen advances only on visible tabs, because && skips the increment for hidden ones. An n past
// the visible count changes nothing.
void PageControl::setCurrentVisible(int n)
{
    int seen = 0;
    for (int i = 0; i < count(); ++i) {
        if (isTabVisible(i) && seen++ == n) {
            setCurrentIndex(i);
            return;
        }
    }
}

int PageControl::addPage(QWidget *page, const QString &caption, const QPixmap &picture)
{
    // New pages start with their tab visible and no tooltip.
    m_pages.push_back(Page{page, caption, picture, true, QString()});
    m_stack->addWidget(page);
    // A new tab may start another row, so the bar's height is found again.
    m_bar->setFixedHeight(m_bar->heightForWidth(m_bar->width()));
    m_bar->update();
    const int index = count() - 1;
    // The first page added becomes current at once, and its pageShown and currentChanged are sent
    // from inside this call.
    if (m_current < 0)
        setCurrentIndex(index);
    return index;
}

// Out of range gives nullptr, so currentPage is nullptr while no page exists.
QWidget *PageControl::page(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_pages[size_t(index)].widget;
}

// Unknown widgets give -1, which setCurrentPage then ignores.
int PageControl::indexOf(const QWidget *page) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_pages[size_t(i)].widget == page)
            return i;
    }
    return -1;
}

QString PageControl::tabToolTip(int index) const
{
    return index >= 0 && index < count() ? m_pages[size_t(index)].toolTip : QString();
}

void PageControl::setTabToolTip(int index, const QString &toolTip)
{
    if (index >= 0 && index < count())
        m_pages[size_t(index)].toolTip = toolTip;
}

QString PageControl::caption(int index) const
{
    return index >= 0 && index < count() ? m_pages[size_t(index)].caption : QString();
}

void PageControl::setCaption(int index, const QString &caption)
{
    // An unchanged caption skips the relayout and the accessibility event.
    if (index < 0 || index >= count() || m_pages[size_t(index)].caption == caption)
        return;
    m_pages[size_t(index)].caption = caption;
    // A longer count may widen the tab and move the ones after it, even onto another row.
    m_bar->setFixedHeight(m_bar->heightForWidth(m_bar->width()));
    m_bar->update();
    if (QAccessible::isActive()) {
        // Tells screen readers that this tab's name changed, by its child index.
        QAccessibleEvent event(m_bar, QAccessible::NameChanged);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

QPixmap PageControl::picture(int index) const
{
    return index >= 0 && index < count() ? m_pages[size_t(index)].picture : QPixmap();
}

void PageControl::setTabVisible(int index, bool visible)
{
    // The current page stays current even when its tab is hidden.
    if (index < 0 || index >= count() || m_pages[size_t(index)].visible == visible)
        return;
    m_pages[size_t(index)].visible = visible;
    m_bar->setFixedHeight(m_bar->heightForWidth(m_bar->width()));
    m_bar->update();
}

bool PageControl::isTabVisible(int index) const
{
    return index >= 0 && index < count() && m_pages[size_t(index)].visible;
}

void PageControl::setCurrentIndex(int index)
{
    // Out-of-range and unchanged indexes do nothing. Hidden tabs are not refused here; only
    // clicks, keys and the accessibility action skip them.
    if (index < 0 || index >= count() || index == m_current)
        return;
    const int old = m_current;
    m_current = index;
    m_stack->setCurrentWidget(m_pages[size_t(index)].widget);
    m_bar->update();
    if (QAccessible::isActive()) {
        // While the bar holds focus the change is announced as a focus move, otherwise as a
        // selection.
        QAccessibleEvent event(m_bar,
                               m_bar->hasFocus() ? QAccessible::Focus : QAccessible::Selection);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
    // The index and stack change before any signal, so handlers already see the new page. The
    // order is pageHidden for the page left, then currentChanged, then pageShown; no pageHidden
    // goes out on the first choice.
    if (old >= 0)
        Q_EMIT pageHidden(old);
    Q_EMIT currentChanged(index);
    Q_EMIT pageShown(index);
}

void PageControl::setTabSize(const QSize &size)
{
    m_tabSize = size;
    // The tab height sets the row height, so the bar's height is found again.
    m_bar->setFixedHeight(m_bar->heightForWidth(m_bar->width()));
    m_bar->update();
}

void PageControl::setTabFont(const QFont &font)
{
    // Only repaints; the bar's height is not recomputed here.
    m_tabFont = font;
    m_bar->update();
}

} // namespace Mervak
