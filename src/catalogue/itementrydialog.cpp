// SPDX-License-Identifier: LicenseRef-Mervak
#include "catalogue/itementrydialog.h"

#include "appcore/appstyle.h"
#include "catalogue/cataloguetexts.h"
#include "catalogue/currencyedit.h"
#include "catalogue/itementry.h"
#include "catalogue/quantitybox.h"
#include "common/messagedialog.h"
#include "common/money.h"

#include "widgets/gridpictures.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// Turns the catalogue texts, which are kept as UTF-8 C strings, into QStrings for the widgets.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The caption's words without the colon, for a control's accessible name.
QString nameOf(const char *caption)
{
    QString name = text(caption).trimmed();
    // Trimming comes first, so a space after the colon does not hide it; only one trailing colon
    // is dropped, so a caption "Quantity:" gives "Quantity".
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

// Captions sit right-aligned against their fields. The dynamic property "role" = "caption" lets
// them be told apart from other labels, for example by a style sheet property selector.
QLabel *caption(const char *utf8, QWidget *parent)
{
    auto label = new QLabel(text(utf8), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty("role", QStringLiteral("caption"));
    return label;
}

// A value of the item's identity; Tab reaches it so that it can be read and copied.
QLabel *value(const char *name, QWidget *parent)
{
    auto label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // The barcode row enlarges its own label again after this, in buildIdentity.
    label->setFont(resizedFont(label->font(), 14));
    // Word wrap lets a long name take more lines instead of widening the dialog.
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The focus policy is set so that the label can take its place in the chain built by
    // arrangeTabOrder.
    label->setFocusPolicy(Qt::StrongFocus);
    // Expanding lets the value take the spare width of the identity grid's stretching column.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

// Builds one of the four money fields. They are read-only, so the amounts can be selected and
// tabbed through but not typed over. Each field's accessible name comes from the caption text
// passed in, not from the caption label placed beside it.
CurrencyEdit *amount(const char *name, const char *caption, QWidget *parent)
{
    auto edit = new CurrencyEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(nameOf(caption));
    edit->setReadOnly(true);
    edit->setFont(resizedFont(edit->font(), 15));
    // Room for the largest amount, in the edit's own font.
    edit->setFixedWidth(textSize(edit, 16, 0).width());
    edit->setFocusPolicy(Qt::StrongFocus);
    return edit;
}

} // namespace

// The camera and text use fixed pixel offsets around the centre, so the drawing does not grow with
// the size; showPicture only shrinks the image when it does not fit.
QImage itemPlaceholderPicture(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(248, 246, 251));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // For 360x240 the frame runs from (6,6) to (354,234), so it is 348x228 with its centre at
    // (180,120).
    const QRectF frame = QRectF(image.rect()).adjusted(6, 6, -6, -6);
    p.setPen(QPen(QColor(206, 196, 222), 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 10, 10);

    // A camera outline in the middle, the words under it.
    const QPointF centre(frame.center().x(), frame.center().y() - 14);
    // With that centre moved up 14 to (180,106), the body spans x 136 to 224 and y 80 to 138.
    const QRectF body(centre.x() - 44, centre.y() - 26, 88, 58);
    p.setPen(QPen(QColor(160, 140, 190), 4));
    p.drawRoundedRect(body, 9, 9);
    // The viewfinder bump is 32 wide and 10 tall, sitting on the body's top edge: y 70 to 80 in
    // the 360x240 case.
    p.drawRect(QRectF(centre.x() - 16, body.top() - 10, 32, 10));
    // The lens circle has radius 17 and sits 3 pixels below the shifted centre: (180,109) in the
    // 360x240 case.
    p.drawEllipse(QPointF(centre.x(), centre.y() + 3), 17, 17);
    p.setPen(QColor(140, 120, 172));
    p.setFont(resizedFont(QFont(), 15));
    // The text box starts 12 pixels under the body (y 150 in the 360x240 case), is 24 tall and
    // spans the frame's width.
    p.drawText(QRectF(frame.left(), body.bottom() + 12, frame.width(), 24), Qt::AlignCenter,
               text(CatalogueTexts::NoPicture));
    return image;
}

// The build steps depend on one another's members. buildButtons creates the buttons, and
// arrangeTabOrder and connectSignals use widgets from all four builders. setBoxQuantity needs
// m_quantityEdit and m_boxInfoLabel, so these calls must stay after the builders.
ItemEntryDialog::ItemEntryDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("itemEntryDialog"));
    setDialogFrame(this);
    setWindowTitle(text(CatalogueTexts::ItemEntryCaption));

    auto main = new QVBoxLayout(this);
    main->setContentsMargins(16, 14, 16, 14);
    main->setSpacing(10);

    buildIdentity(main);
    buildPicture(main);
    buildAmounts(main);
    buildButtons(main);
    arrangeTabOrder();
    connectSignals();

    setBoxQuantity(1);
    // The label may not have its final size yet. resizeEvent and showEvent draw the picture again
    // once it does.
    showPicture();
    // The picture takes what the screen leaves; the rest keeps its layout's size.
    fitToScreen(this, textSize(this, 78, 42));
}

// The mode changes only the title, the confirming button's text and that button's accessible name;
// confirm does not read it.
void ItemEntryDialog::setMode(Mode mode)
{
    m_mode = mode;
    const bool change = mode == Mode::Change;
    setWindowTitle(
        text(change ? CatalogueTexts::ChangeLineCaption : CatalogueTexts::ItemEntryCaption));
    m_okButton->setText(
        text(change ? CatalogueTexts::ChangeLineButton : CatalogueTexts::AddOrderButton));
    // The accessible name was copied from the old text in buildButtons, so it has to be set again
    // here.
    m_okButton->setAccessibleName(m_okButton->text());
}

// Builds five caption and value rows in a two-column grid. Each caption is made the buddy of its
// value, so a mnemonic in the caption moves focus to the value.
void ItemEntryDialog::buildIdentity(QVBoxLayout *main)
{
    // Item identity.
    auto identity = new QGridLayout;
    identity->setHorizontalSpacing(10);
    identity->setVerticalSpacing(4);
    identity->setColumnStretch(1, 1);
    m_barcodeLabel = value("barcodeLabel", this);
    m_nameLabel = value("nameLabel", this);
    m_finishCodeLabel = value("finishCodeLabel", this);
    m_brandLabel = value("brandLabel", this);
    m_modelLabel = value("modelLabel", this);
    // The table fixes the order of the rows from top to bottom.
    const std::pair<const char *, QLabel *> rows[] = {{CatalogueTexts::BarcodeLabel, m_barcodeLabel},
                                                      {CatalogueTexts::NameLabel, m_nameLabel},
                                                      {CatalogueTexts::FinishCodeLabel,
                                                       m_finishCodeLabel},
                                                      {CatalogueTexts::BrandLabel, m_brandLabel},
                                                      {CatalogueTexts::ModelLabel, m_modelLabel}};
    int r = 0;
    for (const auto &[label, field] : rows) {
        QLabel *captionLabel = caption(label, this);
        captionLabel->setBuddy(field);
        field->setAccessibleName(nameOf(label));
        identity->addWidget(captionLabel, r, 0);
        identity->addWidget(field, r, 1);
        ++r;
    }
    // This is set after the loop, so it overrides the font value() gave the barcode.
    m_barcodeLabel->setFont(resizedFont(m_barcodeLabel->font(), 17));
    main->addLayout(identity);
}

void ItemEntryDialog::buildPicture(QVBoxLayout *main)
{
    // The picture fills the middle.
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
    m_pictureLabel->setAccessibleName(text(CatalogueTexts::PictureName));
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    // Both set: otherwise the picture shown last would be the least the label could shrink to.
    m_pictureLabel->setMinimumSize(textSize(m_pictureLabel, 24, 11));
    m_pictureLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The object-name selector keeps the border and white background from cascading to anything
    // inside the label.
    m_pictureLabel->setStyleSheet(
        QStringLiteral("QLabel#pictureLabel { background: white; "
                       "border: 1px solid #ddd5e8; border-radius: 6px; }"));
    // Stretch factor 1 gives the picture the vertical space the identity rows, amounts and buttons
    // leave.
    main->addWidget(m_pictureLabel, 1);
}

// Builds a four-column grid. Columns 0 and 1 hold the quantity, its box information and the note;
// columns 2 and 3 hold the amount captions and fields.
void ItemEntryDialog::buildAmounts(QVBoxLayout *main)
{
    // Quantity on the left, amounts on the right.
    auto amounts = new QFrame(this);
    amounts->setObjectName(QStringLiteral("amounts"));
    amounts->setStyleSheet(QStringLiteral(
        "QFrame#amounts { background: #f3eff8; border: 1px solid #ddd5e8; border-radius: 6px; }"
        "QFrame#amounts QLabel { background: transparent; }"));
    auto grid = new QGridLayout(amounts);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Spare width goes to the amount captions' column; since the captions are right-aligned, they
    // stay next to their fields.
    grid->setColumnStretch(2, 1);

    auto quantityCaption = caption(CatalogueTexts::QuantityLabel, amounts);
    quantityCaption->setFont(resizedFont(quantityCaption->font(), 16));
    m_quantityEdit = new QuantityBox(amounts);
    m_quantityEdit->setObjectName(QStringLiteral("quantityEdit"));
    m_quantityEdit->setAccessibleName(nameOf(CatalogueTexts::QuantityLabel));
    // This is only the starting range; setBoxQuantity later raises the minimum to one box.
    m_quantityEdit->setRange(1, MaxBasketQuantity);
    m_quantityEdit->setValue(1);
    m_quantityEdit->setFont(resizedFont(m_quantityEdit->font(), 22));
    // Five digits and the arrows, in the box's own font.
    m_quantityEdit->setMinimumWidth(textSize(m_quantityEdit, 9, 0).width());
    quantityCaption->setBuddy(m_quantityEdit);
    m_boxInfoLabel = new QLabel(amounts);
    m_boxInfoLabel->setObjectName(QStringLiteral("boxInfoLabel"));
    m_boxInfoLabel->setAlignment(Qt::AlignCenter);
    m_boxInfoLabel->setStyleSheet(QStringLiteral("color: #6a358e;"));
    grid->addWidget(quantityCaption, 0, 0);
    grid->addWidget(m_quantityEdit, 0, 1);
    grid->addWidget(m_boxInfoLabel, 1, 0, 1, 2);
    m_quantityNote = new QLabel(amounts);
    m_quantityNote->setObjectName(QStringLiteral("quantityNote"));
    m_quantityNote->setAlignment(Qt::AlignCenter);
    m_quantityNote->setWordWrap(true);
    m_quantityNote->setStyleSheet(QStringLiteral("color: #a4161a; font-weight: bold;"));
    // The note spans rows 2 and 3 under the quantity, beside the VAT and total rows, so a wrapped
    // message has room.
    grid->addWidget(m_quantityNote, 2, 0, 2, 2);

    // The price caption is kept as a member and handed out by priceLabel().
    m_priceLabel = caption(CatalogueTexts::PriceLabel, amounts);
    m_priceLabel->setObjectName(QStringLiteral("priceLabel"));
    m_unitPriceEdit = amount("unitPriceEdit", CatalogueTexts::PriceLabel, amounts);
    m_priceLabel->setBuddy(m_unitPriceEdit);
    m_discountLabel = caption(CatalogueTexts::DiscountLabel, amounts);
    m_discountLabel->setObjectName(QStringLiteral("discountLabel"));
    m_discountLabel->setWordWrap(true);
    // The net price field is named after NetPriceLabel, while its visible buddy caption is the
    // discount label, which wraps onto more lines when needed.
    m_netPriceEdit = amount("netPriceEdit", CatalogueTexts::NetPriceLabel, amounts);
    m_discountLabel->setBuddy(m_netPriceEdit);
    auto vatCaption = caption(CatalogueTexts::VatIncludedLabel, amounts);
    m_vatIncludedEdit = amount("vatIncludedEdit", CatalogueTexts::VatIncludedLabel, amounts);
    vatCaption->setBuddy(m_vatIncludedEdit);
    // The total has no accessor; only updateTotal and showEvent write it.
    m_totalEdit = amount("totalEdit", CatalogueTexts::TotalLabel, amounts);
    m_totalEdit->setFont(resizedFont(m_totalEdit->font(), 18));
    m_totalEdit->setStyleSheet(QStringLiteral("color: #4b1f6f;"));
    auto totalCaption = caption(CatalogueTexts::TotalLabel, amounts);
    totalCaption->setFont(resizedFont(totalCaption->font(), 16));
    totalCaption->setBuddy(m_totalEdit);
    grid->addWidget(m_priceLabel, 0, 2);
    grid->addWidget(m_unitPriceEdit, 0, 3);
    grid->addWidget(m_discountLabel, 1, 2);
    grid->addWidget(m_netPriceEdit, 1, 3);
    grid->addWidget(vatCaption, 2, 2);
    grid->addWidget(m_vatIncludedEdit, 2, 3);
    grid->addWidget(totalCaption, 3, 2);
    grid->addWidget(m_totalEdit, 3, 3);
    main->addWidget(amounts);
}

void ItemEntryDialog::buildButtons(QVBoxLayout *main)
{
    auto buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    // Not the accept role: the box would make "Sipariş ekle" the default button, and Enter
    // confirms only from the quantity box; elsewhere it does nothing.
    m_okButton = buttons->addButton(text(CatalogueTexts::AddOrderButton),
                                    QDialogButtonBox::ActionRole);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton = buttons->addButton(text(CatalogueTexts::CancelButton),
                                        QDialogButtonBox::RejectRole);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a QDialog are auto-default, so a focused button would take Enter. Turning
    // off both flags on both buttons leaves Enter to the quantity box's returnPressed.
    for (QPushButton *b : {m_okButton, m_cancelButton}) {
        b->setFont(resizedFont(b->font(), 15));
        b->setMinimumSize(150, 40);
        // The accessible name is the button's text at this point; setMode refreshes it for OK.
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    main->addWidget(buttons);
}

void ItemEntryDialog::arrangeTabOrder()
{
    // The button box hands its focus on to its first button: Tab from the last field would
    // go there instead of round to the quantity.
    m_okButton->parentWidget()->setFocusProxy(nullptr);
    // The quantity first, then the buttons; the item and its amounts after them for reading.
    const QList<QWidget *> chain = {m_quantityEdit, m_okButton,        m_cancelButton,
                                    m_barcodeLabel, m_nameLabel,       m_finishCodeLabel,
                                    m_brandLabel,   m_modelLabel,      m_unitPriceEdit,
                                    m_netPriceEdit, m_vatIncludedEdit, m_totalEdit};
    // Each call places the second widget right after the first, so the twelve widgets need eleven
    // calls.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

void ItemEntryDialog::connectSignals()
{
    connect(m_okButton, &QPushButton::clicked, this, &ItemEntryDialog::confirm);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the quantity box and a click on OK both go through confirm, so both are checked the
    // same way.
    connect(m_quantityEdit, &QuantityBox::returnPressed, this, &ItemEntryDialog::confirm);
    // Each change of the quantity updates both the total and the note.
    connect(m_quantityEdit, &QuantityBox::valueChanged, this, &ItemEntryDialog::updateTotal);
    connect(m_quantityEdit, &QuantityBox::valueChanged, this, &ItemEntryDialog::updateQuantityNote);
    for (CurrencyEdit *edit : {m_unitPriceEdit, m_netPriceEdit, m_vatIncludedEdit, m_totalEdit})
        connect(edit, &CurrencyEdit::keyReleased, this, &ItemEntryDialog::updateTotal);
}

// For example, value 12 makes the arrows step by 12, starts the entry at 12, allows nothing lower
// and shows the box caption followed by 12. A value of 0 becomes 1 and clears the box information.
void ItemEntryDialog::setBoxQuantity(int value)
{
    // An item without a readable box quantity is sold by the piece.
    if (value <= 0)
        value = 1;
    m_boxQuantity = value;
    m_quantityEdit->setBox(value);
    m_quantityEdit->setSingleStep(value);
    m_quantityEdit->setValue(value);
    m_quantityEdit->setMinimum(value);
    m_boxInfoLabel->setText(value > 1 ? text(CatalogueTexts::BoxQuantityLabel) + QLatin1Char(' ')
                                            + QString::number(value)
                                      : QString());
}

// The note is recomputed at once, so stock given to an open dialog shows without a quantity
// change.
void ItemEntryDialog::setStock(std::optional<int> status, double onHand)
{
    m_stockStatus = status;
    m_onHand = onHand;
    updateQuantityNote();
}

// This is the value as typed, not settled to whole boxes; confirm settles the box before reading
// it.
std::optional<int> ItemEntryDialog::quantity() const
{
    return m_quantityEdit->quantity();
}

// The value is set directly; it is settled to whole boxes only in confirm.
void ItemEntryDialog::setQuantity(int value)
{
    m_quantityEdit->setValue(value);
}

void ItemEntryDialog::setPicture(const QImage &picture)
{
    m_picture = picture;
    // A null image clears the flag, so showPicture falls back to the placeholder.
    m_hasPicture = !picture.isNull();
    showPicture();
}

void ItemEntryDialog::showPicture()
{
    // The 8 pixels leave 4 on each side inside the label's contents.
    const QSize area = m_pictureLabel->contentsRect().size() - QSize(8, 8);
    // When there is no room, the previous pixmap stays as it is.
    if (area.width() <= 0 || area.height() <= 0)
        return;
    QImage image = m_hasPicture ? m_picture : itemPlaceholderPicture(QSize(360, 240));
    // Pictures are only shrunk, never enlarged. A 200x100 picture in a 500x300 area stays 200x100;
    // a 1000x500 one becomes 500x250, keeping its aspect ratio.
    if (image.width() > area.width() || image.height() > area.height())
        image = image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_pictureLabel->setPixmap(QPixmap::fromImage(image));
}

void ItemEntryDialog::confirm()
{
    // settle changes the box's own value to whole boxes before the check, so the accepted dialog
    // reports the settled quantity.
    m_quantityEdit->settle(m_boxQuantity);
    // An empty box counts as 0, so both an empty box and 0 get the warning.
    if (m_quantityEdit->quantity().value_or(0) <= 0) {
        showMessageDialog(text(CatalogueTexts::EnterQuantity), MessageWarning, OkButtonOnly,
                          ButtonOk);
        // Focus goes back with the text selected, so the next keystrokes replace the refused
        // entry.
        m_quantityEdit->setFocus();
        m_quantityEdit->selectAll();
        return;
    }
    accept();
}

void ItemEntryDialog::updateTotal()
{
    // The total of what will go into the basket, not of what was typed.
    const int quantity = m_quantityEdit->settled(m_boxQuantity).value_or(0);
    // For example, a VAT-inclusive price of 2.50 and a settled quantity of 24 give 60.00, rounded
    // to cents.
    m_totalEdit->setValue(roundToCents(m_vatIncludedEdit->value() * quantity));
}

// Only the first matching case gives the note: zero, then above the maximum, then rounded to
// boxes. The stock hint is considered only when none of those applies.
void ItemEntryDialog::updateQuantityNote()
{
    const std::optional<int> typed = m_quantityEdit->quantity();
    const std::optional<int> settled = m_quantityEdit->settled(m_boxQuantity);
    QString note;
    if (typed && *typed <= 0)
        note = text(CatalogueTexts::ZeroQuantity);
    else if (typed && *typed > m_quantityEdit->maximum())
        note = text(CatalogueTexts::AtMostQuantity)
                   .arg(QLocale().toString(m_quantityEdit->maximum()));
    else if (typed && settled && *settled != *typed)
        note = text(CatalogueTexts::RoundedToBox).arg(QLocale().toString(*settled));
    // Said, not refused: the distributor takes such orders onto the open balance.
    const int outOfStock = int(GridPicture::StatusOutOfStock);
    const int inSupply = int(GridPicture::StatusInSupply);
    // An empty m_stockStatus compares unequal to both ints, so an unknown status never gets a
    // stock hint.
    if (note.isEmpty() && settled && *settled > m_onHand
        && (m_stockStatus == outOfStock || m_stockStatus == inSupply))
        note = text(m_stockStatus == outOfStock ? CatalogueTexts::OutOfStockHint
                                                : CatalogueTexts::InSupplyHint);
    m_quantityNote->setText(note);
    // The accessible name carries the note too, so it can be read out where the label's text alone
    // may not be.
    m_quantityNote->setAccessibleName(note);
}

void ItemEntryDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // At opening the total is taken from the vatIncludedPrice field, not from the VAT-inclusive
    // edit that updateTotal reads.
    m_totalEdit->setValue(
        roundToCents(m_quantityEdit->settled(m_boxQuantity).value_or(0) * vatIncludedPrice));
    updateQuantityNote();
    // The label has its real size by now, so the picture is scaled to it here.
    showPicture();
    m_quantityEdit->setFocus();
    // The quantity is focused and selected, so typing replaces the starting box quantity.
    m_quantityEdit->selectAll();
}

void ItemEntryDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Each resize scales the picture again from m_picture or a fresh placeholder, not from the
    // shown pixmap, so growing the dialog does not lose detail.
    showPicture();
}

} // namespace Mervak
