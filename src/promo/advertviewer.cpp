// SPDX-License-Identifier: LicenseRef-Mervak
#include "promo/advertviewer.h"

#include "appcore/backgroundload.h"
#include "appcore/busyindicator.h"
#include "common/remotecall.h"
#include "promo/picturetext.h"
#include "promo/promotexts.h"
#include "remote/serverconnection.h"
#include "remote/stockrecords.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace Mervak {

namespace {

// Every PromoTexts constant passes through here; reading it as UTF-8 keeps its non-ASCII letters
// intact.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Keys that only modify others. keyPressEvent hands these to QDialog instead of closing, so
// pressing Shift on the way to + does not dismiss the viewer.
bool isModifierOnly(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
           || key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock
           || key == Qt::Key_NumLock;
}

} // namespace

// Nothing is fetched here: the window stays empty until Ac is called with a connection.
AdvertViewer::AdvertViewer(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("openingAdverts"));
    // A picture frame without caption bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAccessibleName(text(PromoTexts::AdvertViewerName));
    setWindowTitle(text(PromoTexts::AdvertViewerName));
    // Every child widget is NoFocus, so the dialog itself keeps keyboard focus and all keys reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);

    auto frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("advertFrame"));
    frame->setFrameShape(QFrame::Box);
    auto outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto layout = new QVBoxLayout(frame);
    layout->setContentsMargins(3, 10, 3, 0);
    layout->setSpacing(10);

    m_title = new QLabel(frame);
    m_title->setObjectName(QStringLiteral("advertTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setAccessibleName(text(PromoTexts::AdvertTitle));
    layout->addWidget(m_title);

    // The picture sits in a scroll area so that a zoomed picture can be moved around; the
    // zoom bar belongs to the picture, right under it.
    m_pictureArea = new QScrollArea(frame);
    m_pictureArea->setObjectName(QStringLiteral("advertPictureArea"));
    m_pictureArea->setFrameShape(QFrame::NoFrame);
    m_pictureArea->setAlignment(Qt::AlignCenter);
    m_pictureArea->setFocusPolicy(Qt::NoFocus);
    // The adverts are drawn for this picture size; the window is built round it.
    m_pictureArea->setMinimumSize(600, 350);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("advertPicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setAccessibleName(text(PromoTexts::AdvertPicture));
    m_picture->installEventFilter(this);
    m_pictureArea->setWidget(m_picture);
    // Fitting depends on the area's final size, known only once the viewer is laid out.
    m_pictureArea->installEventFilter(this);
    layout->addWidget(m_pictureArea, 1);

    m_zoom = new QSlider(Qt::Horizontal, frame);
    m_zoom->setObjectName(QStringLiteral("advertZoom"));
    // setZoom and the + and - keys add or subtract ZoomStep without checking; the slider clamps to
    // this range, so pressing + at MaximumZoom leaves it there.
    m_zoom->setRange(MinimumZoom, MaximumZoom);
    m_zoom->setSingleStep(ZoomStep);
    m_zoom->setPageStep(ZoomStep);
    m_zoom->setTickInterval(ZoomStep * 3);
    m_zoom->setTickPosition(QSlider::TicksBelow);
    // Set before the valueChanged connection below, so this initial value does not call
    // showPicture.
    m_zoom->setValue(100);
    m_zoom->setAccessibleName(text(PromoTexts::AdvertZoom));
    m_zoom->setToolTip(text(PromoTexts::AdvertZoomTip).arg(100));
    // Keys belong to the viewer (+ and - zoom), so the bar is worked by mouse.
    m_zoom->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_zoom);
    // Runs for every change, whether from the bar, the keys or setZoom, and rescales from the
    // stored original.
    connect(m_zoom, &QSlider::valueChanged, this, [this](int percent) {
        m_zoom->setToolTip(text(PromoTexts::AdvertZoomTip).arg(percent));
        showPicture();
    });

    auto bottom = new QFrame(frame);
    bottom->setObjectName(QStringLiteral("advertButtons"));
    auto row = new QHBoxLayout(bottom);
    row->setContentsMargins(4, 4, 4, 4);
    m_previous = new QToolButton(bottom);
    m_previous->setObjectName(QStringLiteral("previousAdvert"));
    m_previous->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_previous->setToolTip(text(PromoTexts::PreviousAdvert));
    m_previous->setAccessibleName(text(PromoTexts::PreviousAdvert));
    m_next = new QToolButton(bottom);
    m_next->setObjectName(QStringLiteral("nextAdvert"));
    m_next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_next->setToolTip(text(PromoTexts::NextAdvert));
    m_next->setAccessibleName(text(PromoTexts::NextAdvert));
    m_busy = new BusyIndicator(bottom, QSize(28, 27));
    m_busy->setObjectName(QStringLiteral("advertBusy"));
    m_busy->hide();
    m_positionLabel = new QLabel(bottom);
    m_positionLabel->setObjectName(QStringLiteral("advertPosition"));
    m_positionLabel->setAccessibleName(text(PromoTexts::AdvertPosition));
    m_close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                              text(PromoTexts::Close), bottom);
    m_close->setObjectName(QStringLiteral("closeAdvert"));
    m_close->setAccessibleName(text(PromoTexts::Close));
    m_close->setAutoDefault(false);
    // The viewer takes every key itself: Left and Right page, the rest closes.
    for (QWidget *button : {static_cast<QWidget *>(m_previous), static_cast<QWidget *>(m_next),
                            static_cast<QWidget *>(m_close)})
        button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_busy);
    row->addWidget(m_positionLabel, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_close);
    layout->addWidget(bottom);

    connect(m_previous, &QToolButton::clicked, this, &AdvertViewer::showPrevious);
    connect(m_next, &QToolButton::clicked, this, &AdvertViewer::showNext);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // The picture size with the title and the bars under it in their fonts: a picture that
    // comes later does not resize the frame.
    setFixedSize(minimumSizeHint());
}

AdvertViewer::~AdvertViewer() = default;

// Positions are 1-based here; showAdvert turns them into the server's 0-based index. The second
// argument is not read.
void AdvertViewer::Ac(const ServerConnection &connection, const TSonucBilgisi *)
{
    m_connection = &connection;
    m_position = 1;
    showAdvert(1);
}

// For position 3 of 7 this gives "3 / 7"; m_count is the last count the server returned.
QString AdvertViewer::positionText() const
{
    return QStringLiteral("%1 / %2").arg(m_position).arg(m_count);
}

// Ignored while a page is loading, so a quick second click cannot start a parallel load. The label
// changes at once and is set again when the page arrives.
void AdvertViewer::showPrevious()
{
    if (m_loading || m_position <= 1)
        return;
    --m_position;
    showAdvert(m_position);
    m_positionLabel->setText(positionText());
}

// Bounded by m_count, the count from the last finished load.
void AdvertViewer::showNext()
{
    if (m_loading || m_position >= m_count)
        return;
    ++m_position;
    showAdvert(m_position);
    m_positionLabel->setText(positionText());
}

// A click on the picture accepts only when the current advert carries a non-blank action text from
// Arama; otherwise it closes like the Close button.
void AdvertViewer::choose()
{
    if (m_action.trimmed().isEmpty())
        reject();
    else
        accept();
}

// Without a connection, that is before Ac, nothing happens. Paging stays disabled and the busy
// indicator visible until the reply lambda runs.
void AdvertViewer::showAdvert(int position)
{
    if (!m_connection)
        return;
    m_loading = true;
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
    m_busy->show();

    struct Page
    {
        std::optional<int> count;
        std::optional<TAcilisEkran> advert;
    };
    loadInBackground(
        CallSource(m_connection), this,
        [position](const BackgroundCall &call) {
            Page page;
            // A page that cannot be had shows nothing new and says nothing beyond the
            // connect-check's own message.
            try {
                RemoteCall::run(
                    call.connection, nullptr, 1,
                    [&](ServerMethodsClient &client, SessionCopy &) {
                        // The count is asked with every page, so m_count follows the server's
                        // current count while paging. Position 1 asks for index 0.
                        page.count = client.AcilisReklamAdet();
                        if (std::unique_ptr<TAcilisEkran> advert = client.AcilisREklamVer(position
                                                                                          - 1))
                            page.advert = *advert;
                    },
                    RemoteCall::Use::Itself);
            } catch (const std::exception &) {
            }
            return page;
        },
        [this](std::optional<Page> loaded) {
            // An empty optional, the load having ended by an error, is treated like an empty page:
            // nothing changes except that paging is enabled again.
            const Page page = std::move(loaded).value_or(Page());
            // The count is taken even when no advert came back.
            if (page.count)
                m_count = *page.count;
            if (page.advert) {
                m_title->setText(page.advert->Baslik());
                // A picture that does not decode leaves the place empty rather than showing
                // the previous advert's picture under this advert's title.
                setPicture(pictureFromText(page.advert->Resim()));
                m_positionLabel->setText(positionText());
                m_action = page.advert->Arama();
            }
            m_previous->setEnabled(true);
            m_next->setEnabled(true);
            m_busy->hide();
            m_loading = false;
            // Emitted after every load, successful or not, once m_loading is already cleared.
            Q_EMIT pageLoaded();
        },
        LoadBusy::Quiet);
}

int AdvertViewer::zoom() const
{
    return m_zoom->value();
}

void AdvertViewer::setZoom(int percent)
{
    m_zoom->setValue(percent);
}

// The original is kept; showPicture always scales from it, so zooming out and in again loses no
// detail.
void AdvertViewer::setPicture(const QImage &image)
{
    m_image = image;
    showPicture();
}

void AdvertViewer::showPicture()
{
    // With no picture the label is emptied and sized to the viewport, dropping any scroll range
    // left by a zoomed picture.
    if (m_image.isNull()) {
        m_picture->clear();
        m_picture->resize(m_pictureArea->viewport()->size());
        return;
    }
    // At 100 % a picture larger than the area is fitted into it and a smaller one keeps its
    // own size; the zoom bar scales from there.
    // The room without scroll bars, so that a fitted picture needs none.
    const QSize room = m_pictureArea->maximumViewportSize();
    QSize fitted = m_image.size();
    // Example: a 1200×700 picture in a 600×350 room fits to 600×350, and 150 % zoom makes it
    // 900×525 with scroll bars; a 300×200 picture keeps its size at 100 %, so the unscaled
    // original is shown.
    if (fitted.width() > room.width() || fitted.height() > room.height())
        fitted.scale(room, Qt::KeepAspectRatio);
    // The 1×1 floor keeps a very low zoom on a thin picture from producing an empty size.
    const QSize shownSize = (QSizeF(fitted) * (zoom() / 100.0)).toSize().expandedTo(QSize(1, 1));
    const QImage shown = shownSize == m_image.size()
                             ? m_image
                             : m_image.scaled(shownSize, Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation);
    m_picture->setPixmap(QPixmap::fromImage(shown));
    // The label is at least as large as the room, so a small picture stays centred by its
    // AlignCenter; a larger one gives the scroll area its range.
    m_picture->resize(shown.size().expandedTo(room));
}

void AdvertViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        event->accept();
        showPrevious();
        return;
    case Qt::Key_Right:
        event->accept();
        showNext();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: // + without Shift on many layouts
        event->accept();
        setZoom(zoom() + ZoomStep);
        return;
    case Qt::Key_Minus:
        event->accept();
        setZoom(zoom() - ZoomStep);
        return;
    default:
        // Modifier keys alone fall through to the base class; every other key, including Escape
        // and Enter, is accepted and closes the viewer.
        if (isModifierOnly(event->key())) {
            QDialog::keyPressEvent(event);
            return;
        }
        event->accept();
        reject();
        return;
    }
}

bool AdvertViewer::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of the area refits the picture but is not consumed, so the scroll area still
    // handles it.
    if (watched == m_pictureArea && event->type() == QEvent::Resize)
        showPicture();
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        auto mouse = static_cast<QMouseEvent *>(event);
        // Only a left release that ends on the picture counts, so dragging off it before releasing
        // cancels the choice.
        if (mouse->button() == Qt::LeftButton
            && m_picture->rect().contains(mouse->position().toPoint())) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Mervak
