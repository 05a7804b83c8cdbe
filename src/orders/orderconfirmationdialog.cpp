// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/orderconfirmationdialog.h"

#include "appcore/appstyle.h"
#include "appcore/backgroundtask.h"
#include "appcore/usersettings.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "orders/orderrows.h"
#include "orders/orderstexts.h"
#include "remote/dataset.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// The user's last choice, offered first in the next confirmation (ids of the server's rows).
constexpr char LastDeliveryKey[] = "orderConfirmation/deliveryType";
// Both keys are read with -1 as the default, so an absent key matches no offered row unless a
// server row's id is itself -1.
constexpr char LastCargoTypeKey[] = "orderConfirmation/cargoType";
constexpr char LastCargoCompanyKey[] = "orderConfirmation/cargoCompany";

// The summary lines up user, customer and amount, so it needs a fixed-pitch face.
QFont fixedPitch()
{
    // The style hint and fixed-pitch flag let Qt's font matching fall back to some monospaced face
    // where this family is not installed, so the summary keeps its columns.
    QFont f(QStringLiteral("Courier New"));
    f.setPixelSize(16);
    f.setBold(true);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

} // namespace

// No padding is added here: any lining up comes from the label texts and the fixed-pitch font. For
// example, user "ali", customer "X" and amount "1.250,00" give three label-prefixed lines joined
// by CRLF.
QString OrderConfirmationDialog::summaryText(const QString &user, const QString &customer,
                                             const QString &amount)
{
    return uiText(OrdersTexts::SummaryUser) + user + QStringLiteral("\r\n")
           + uiText(OrdersTexts::SummaryCustomer) + customer + QStringLiteral("\r\n")
           + uiText(OrdersTexts::SummaryAmount) + amount;
}

// The regions are built top to bottom before the signals are connected. The warning is set only
// after its label exists. The company list is created up front, so its rows can be looked up
// before any cargo type is chosen.
OrderConfirmationDialog::OrderConfirmationDialog(QWidget *owner, ServerConnection &connection,
                                                 const QString &warning, TSonucBilgisi &session,
                                                 const QString &total)
    : QDialog(owner)
    , m_cargoCompanies(std::make_unique<DataSet>())
    , m_connection(connection)
    , m_session(session)
    , m_total(total)
{
    setObjectName(QStringLiteral("orderConfirmationDialog"));
    setDialogFrame(this);
    setWindowTitle(uiText(OrdersTexts::ConfirmCaption));

    auto main = new QVBoxLayout(this);
    main->setContentsMargins(14, 12, 14, 12);
    main->setSpacing(10);

    buildChoices(main);
    buildMessageAndSummary(main);
    buildQuestion(main);
    buildButtons(main);
    connectSignals();

    setWarning(warning);
    // The first pass runs before any radio exists, so a failed load still leaves a tab chain of
    // combo, notes and answers. Focus then lands on the combo.
    arrangeTabOrder();
    // On success this fills both radio groups and sets up the tab order again, now with the radios
    // in it.
    loadDeliveryAndCargoTypes();
}

void OrderConfirmationDialog::buildChoices(QVBoxLayout *main)
{
    // Delivery type, cargo type, cargo company.
    auto top = new QHBoxLayout;
    top->setSpacing(10);
    m_deliveryGroup = new QGroupBox(uiText(OrdersTexts::DeliveryGroup), this);
    m_deliveryGroup->setObjectName(QStringLiteral("deliveryGroup"));
    m_deliveryButtons = new QButtonGroup(this);
    // The group owns this empty QVBoxLayout; fillGroup casts group->layout() to QVBoxLayout, so it
    // must stay that type.
    new QVBoxLayout(m_deliveryGroup);
    m_cargoTypeGroup = new QGroupBox(uiText(OrdersTexts::CargoTypeGroup), this);
    m_cargoTypeGroup->setObjectName(QStringLiteral("cargoTypeGroup"));
    m_cargoTypeButtons = new QButtonGroup(this);
    new QVBoxLayout(m_cargoTypeGroup);
    for (QGroupBox *g : {m_deliveryGroup, m_cargoTypeGroup}) {
        g->setMinimumWidth(250);
        g->setAccessibleName(g->title());
    }
    top->addWidget(m_deliveryGroup, 1);
    top->addWidget(m_cargoTypeGroup, 1);

    // The company group gets no stretch in the row, so the two radio groups share the spare width.
    auto cargoGroup = new QGroupBox(uiText(OrdersTexts::CargoGroup), this);
    cargoGroup->setObjectName(QStringLiteral("cargoGroup"));
    auto kl = new QVBoxLayout(cargoGroup);
    m_cargoCompanyCombo = new QComboBox(cargoGroup);
    m_cargoCompanyCombo->setObjectName(QStringLiteral("cargoCompanyCombo"));
    m_cargoCompanyCombo->setAccessibleName(uiText(OrdersTexts::CargoCompanyName));
    m_cargoCompanyCombo->setMinimumHeight(30);
    m_cargoNoticeLabel = new QLabel(cargoGroup);
    m_cargoNoticeLabel->setObjectName(QStringLiteral("cargoNoticeLabel"));
    m_cargoNoticeLabel->setAccessibleName(uiText(OrdersTexts::CargoNoticeName));
    // Room for three lines of a company's notice, so the choices above do not move.
    const QFontMetrics metrics(m_cargoNoticeLabel->font());
    m_cargoNoticeLabel->setFixedWidth(metrics.averageCharWidth() * 30);
    m_cargoNoticeLabel->setMinimumHeight(metrics.lineSpacing() * 3);
    m_cargoNoticeLabel->setWordWrap(true);
    m_cargoNoticeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_cargoNoticeLabel->setStyleSheet(QStringLiteral("color: #6a358e;"));
    kl->addWidget(m_cargoCompanyCombo);
    kl->addWidget(m_cargoNoticeLabel);
    kl->addStretch(1);
    top->addWidget(cargoGroup);
    // A factor of 3 here against 2 for the middle row splits extra height 3:2; the question and
    // the buttons get none.
    main->addLayout(top, 3);
}

void OrderConfirmationDialog::buildMessageAndSummary(QVBoxLayout *main)
{
    // Message on the left, the summary and the warning on the right.
    auto middle = new QHBoxLayout;
    middle->setSpacing(10);
    auto notesGroup = new QGroupBox(uiText(OrdersTexts::MessageGroup), this);
    notesGroup->setObjectName(QStringLiteral("notesGroup"));
    auto ml = new QVBoxLayout(notesGroup);
    m_notesEdit = new QPlainTextEdit(notesGroup);
    m_notesEdit->setObjectName(QStringLiteral("notesEdit"));
    m_notesEdit->setAccessibleName(uiText(OrdersTexts::MessageGroup));
    m_notesEdit->setFont(resizedFont(m_notesEdit->font(), 14));
    // Tab leaves the notes for the buttons instead of typing a tab.
    m_notesEdit->setTabChangesFocus(true);
    ml->addWidget(m_notesEdit);
    middle->addWidget(notesGroup, 1);

    auto info = new QVBoxLayout;
    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    m_summaryLabel->setAccessibleName(uiText(OrdersTexts::SummaryName));
    m_summaryLabel->setFont(fixedPitch());
    m_summaryLabel->setTextFormat(Qt::PlainText);
    // The summary is filled once, from the session and the total passed in, and never refreshed.
    // Plain text keeps markup-like characters in names from being rendered.
    m_summaryLabel->setText(summaryText(m_session.ADI(), m_session.CariAdi(), m_total));
    m_warningLabel = new QLabel(this);
    m_warningLabel->setObjectName(QStringLiteral("warningLabel"));
    m_warningLabel->setAccessibleName(uiText(OrdersTexts::WarningName));
    m_warningLabel->setFont(fixedPitch());
    m_warningLabel->setWordWrap(true);
    m_warningLabel->setStyleSheet(QStringLiteral("color: #d01010;"));
    m_warningLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info->addWidget(m_summaryLabel);
    // The warning takes the height left under the summary, so long warnings wrap downward.
    info->addWidget(m_warningLabel, 1);
    middle->addLayout(info, 1);
    main->addLayout(middle, 2);
}

void OrderConfirmationDialog::buildQuestion(QVBoxLayout *main)
{
    m_questionLabel = new QLabel(uiText(OrdersTexts::ConfirmQuestion), this);
    m_questionLabel->setObjectName(QStringLiteral("questionLabel"));
    m_questionLabel->setFont(resizedFont(m_questionLabel->font(), 20));
    m_questionLabel->setAlignment(Qt::AlignCenter);
    main->addWidget(m_questionLabel);
}

void OrderConfirmationDialog::buildButtons(QVBoxLayout *main)
{
    // Centred, "Evet" before "Hayır" on every desktop (the style fixes the row's order).
    auto buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("answerButtons"));
    buttons->setCenterButtons(true);
    m_yesButton = buttons->addButton(uiText(OrdersTexts::YesButton), QDialogButtonBox::YesRole);
    m_yesButton->setObjectName(QStringLiteral("yesButton"));
    m_noButton = buttons->addButton(uiText(OrdersTexts::NoButton), QDialogButtonBox::NoRole);
    m_noButton->setObjectName(QStringLiteral("noButton"));
    for (QPushButton *b : {m_yesButton, m_noButton}) {
        b->setFont(resizedFont(b->font(), 16));
        b->setMinimumSize(160, 42);
        // Not the dialog's default: an Enter meant for a choice must never send the order.
        // Enter on a focused answer presses it (installEnterPressesButton).
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setAccessibleName(b->text());
    }
    main->addWidget(buttons);
}

void OrderConfirmationDialog::connectSignals()
{
    connect(m_yesButton, &QPushButton::clicked, this, &OrderConfirmationDialog::confirm);
    connect(m_noButton, &QPushButton::clicked, this, &QDialog::reject);
    // idClicked comes only from a click, not from setChecked. A preselected cargo type therefore
    // has to load its companies itself (see loadDeliveryAndCargoTypes).
    connect(m_cargoTypeButtons, &QButtonGroup::idClicked, this,
            [this] { runGuarded([this] { loadCompaniesOfCargoType(); }); });
    // loadCargoCompanies blocks this signal while refilling, so it calls showCompanyNotice
    // directly where needed.
    connect(m_cargoCompanyCombo, &QComboBox::currentIndexChanged, this,
            [this] { showCompanyNotice(); });
}

OrderConfirmationDialog::~OrderConfirmationDialog() = default;

void OrderConfirmationDialog::setWarning(const QString &text)
{
    m_warningLabel->setText(text);
}

QString OrderConfirmationDialog::notes() const
{
    return m_notesEdit->toPlainText();
}

void OrderConfirmationDialog::fillGroup(QGroupBox *group, QButtonGroup *buttons,
                                        QList<QRadioButton *> &items, QList<int> &ids,
                                        const DataSet &rows)
{
    // Deleting the old radios also takes them out of their button group. The loop then drops
    // whatever layout items remain, including the previous fill's trailing stretch, so refills do
    // not pile up stretches.
    qDeleteAll(items);
    items.clear();
    ids.clear();
    auto layout = static_cast<QVBoxLayout *>(group->layout());
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
    // Column 0 is the id and column 1 the label; with fewer fields the group stays empty. For
    // example, rows (5,"A") and (7,"B") give button ids 0 and 1, and ids becomes [5,7].
    if (rows.fieldCount() >= 2) {
        for (int row = 0; row < rows.rowCount(); ++row) {
            auto radio = new QRadioButton(rows.displayText(row, 1), group);
            radio->setAccessibleName(radio->text());
            buttons->addButton(radio, int(items.size()));
            layout->addWidget(radio);
            items << radio;
            ids << int(rows.intAt(row, 0));
        }
    }
    layout->addStretch(1);
}

// This returns a position, not a server id: callers map it through the matching ids list. It
// returns -1 while nothing is checked.
int OrderConfirmationDialog::selectedIndex(const QList<QRadioButton *> &items) const
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i)->isChecked())
            return i;
    }
    return -1;
}

void OrderConfirmationDialog::loadDeliveryAndCargoTypes()
{
    DataSet teslim;
    DataSet kargoTurleri;
    // Both lists come in one call. When it fails the groups stay empty, and confirm later stops at
    // the delivery check.
    const bool connected = RemoteCall::run(
        m_connection, nullptr, 1,
        [&](ServerMethodsClient &client, SessionCopy &) {
            client.TeslimVer(&teslim);
            client.KargoVer(&kargoTurleri);
        },
        RemoteCall::Use::Clone);
    if (!connected)
        return;
    fillGroup(m_deliveryGroup, m_deliveryButtons, m_deliveryItems, m_deliveryIds, teslim);
    // The user's last delivery type; else the second, the usual one; with only one, that one.
    const qsizetype lastDelivery = m_deliveryIds.indexOf(
        UserSettings::value(QString::fromLatin1(LastDeliveryKey), -1).toInt());
    if (lastDelivery >= 0)
        m_deliveryItems.at(lastDelivery)->setChecked(true);
    else if (m_deliveryItems.size() > 1)
        m_deliveryItems.at(1)->setChecked(true);
    else if (!m_deliveryItems.isEmpty())
        m_deliveryItems.first()->setChecked(true);
    // Without a saved cargo type none is checked, so the user's click is what loads the companies.
    fillGroup(m_cargoTypeGroup, m_cargoTypeButtons, m_cargoTypeItems, m_cargoTypeIds, kargoTurleri);
    // The cargo type and company of the user's last order, while the server still offers them.
    const qsizetype lastCargoType = m_cargoTypeIds.indexOf(
        UserSettings::value(QString::fromLatin1(LastCargoTypeKey), -1).toInt());
    if (lastCargoType >= 0) {
        m_cargoTypeItems.at(lastCargoType)->setChecked(true);
        // Loaded here directly, since setChecked above emits no idClicked.
        loadCargoCompanies(m_cargoTypeIds.at(lastCargoType));
        const int company = UserSettings::value(QString::fromLatin1(LastCargoCompanyKey), -1).toInt();
        const int id = m_cargoCompanies->fieldIndex(CargoCompanyField::Id);
        // A missing Id field gives -1 and skips the loop, leaving the blank entry (or the single
        // company chosen by loadCargoCompanies).
        for (int row = 0; id >= 0 && row < m_cargoCompanies->rowCount(); ++row) {
            if (m_cargoCompanies->intAt(row, id) == company) {
                // Combo index is row + 1 because entry 0 is the blank one. Signals are not blocked
                // here, so the notice updates.
                m_cargoCompanyCombo->setCurrentIndex(row + 1);
                break;
            }
        }
    }
    // A second pass, now that the radios exist.
    arrangeTabOrder();
}

void OrderConfirmationDialog::arrangeTabOrder()
{
    // The choices in the order they are made: delivery, cargo type, company, message, then
    // the answer. Within a radio group the arrow keys move and Tab leaves the group.
    QList<QWidget *> chain;
    for (QRadioButton *radio : std::as_const(m_deliveryItems))
        chain << radio;
    for (QRadioButton *radio : std::as_const(m_cargoTypeItems))
        chain << radio;
    chain << m_cargoCompanyCombo << m_notesEdit << m_yesButton << m_noButton;
    // Each widget is linked to the next, so Tab walks the chain in list order.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
    // This must follow setTabOrder: focus policies decide which radios actually take a Tab stop.
    keepOneTabStop(m_deliveryItems);
    keepOneTabStop(m_cargoTypeItems);
    // The dialog opens on the delivery choice, else on the first thing there is.
    QWidget *first = chain.first();
    for (QRadioButton *radio : std::as_const(m_deliveryItems)) {
        if (radio->isChecked())
            first = radio;
    }
    first->setFocus();
}

void OrderConfirmationDialog::keepOneTabStop(const QList<QRadioButton *> &items)
{
    // Tab stops once in a group, on its checked button (the first while none is): the arrow
    // keys move within the group, as in any dialog of the desktop.
    const auto update = [items] {
        // For example, with three radios and the second checked, stop is 1 and radios 0 and 2 get
        // ClickFocus. With none checked, stop stays 0.
        qsizetype stop = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i)->isChecked())
                stop = i;
        }
        for (qsizetype i = 0; i < items.size(); ++i)
            items.at(i)->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
    };
    update();
    for (QRadioButton *radio : items)
        connect(radio, &QRadioButton::toggled, this, update);
}

void OrderConfirmationDialog::loadCompaniesOfCargoType()
{
    // Cleared first, because a refill with several companies leaves the blank entry selected
    // without passing through showCompanyNotice.
    m_cargoNoticeLabel->clear();
    const int index = selectedIndex(m_cargoTypeItems);
    if (index >= 0)
        loadCargoCompanies(m_cargoTypeIds.at(index));
}

void OrderConfirmationDialog::loadCargoCompanies(int cargoType)
{
    const bool connected = RemoteCall::run(
        m_connection, nullptr, 1,
        [&](ServerMethodsClient &client, SessionCopy &) {
            client.KargolarVer(cargoType, m_cargoCompanies.get());
        },
        RemoteCall::Use::Itself);
    // On failure the combo keeps its previous entries.
    if (!connected)
        return;
    const int adi = m_cargoCompanies->fieldIndex(CargoCompanyField::Name);
    // The blocker lasts to the end of the function, so neither the refill nor setCurrentIndex(1)
    // reaches showCompanyNotice; that is why the single-company case calls it by hand.
    const QSignalBlocker block(m_cargoCompanyCombo);
    m_cargoCompanyCombo->clear();
    // The blank entry at index 0 means no company is chosen. For example, companies A and B give "
    // ", A, B, and index 2 maps to row 1.
    m_cargoCompanyCombo->addItem(QStringLiteral(" "));
    for (int row = 0; row < m_cargoCompanies->rowCount(); ++row)
        m_cargoCompanyCombo->addItem(adi < 0 ? QString() : m_cargoCompanies->displayText(row, adi));
    m_cargoCompanyCombo->setCurrentIndex(0);
    // A cargo type with a single company needs no choice.
    if (m_cargoCompanyCombo->count() == 2) {
        m_cargoCompanyCombo->setCurrentIndex(1);
        showCompanyNotice();
    }
}

void OrderConfirmationDialog::showCompanyNotice()
{
    // The entries follow the rows of kargo after the blank one, so the row is found by its
    // place even when two companies share a name.
    const int row = m_cargoCompanyCombo->currentIndex() - 1;
    const int uyari = m_cargoCompanies->fieldIndex(CargoCompanyField::Notice);
    // The label is cleared for the blank entry (row -1), an index past the rows, or a result
    // without a Notice field.
    if (row < 0 || row >= m_cargoCompanies->rowCount() || uyari < 0) {
        m_cargoNoticeLabel->clear();
        return;
    }
    m_cargoNoticeLabel->setText(m_cargoCompanies->displayText(row, uyari));
}

void OrderConfirmationDialog::confirm()
{
    // The checks run as delivery, cargo type, then company. The first missing choice warns and
    // returns, so the dialog stays open.
    const int teslim = selectedIndex(m_deliveryItems);
    if (teslim < 0) {
        showMessageDialog(uiText(OrdersTexts::ChooseDelivery), MessageWarning, OkButtonOnly,
                          ButtonOk);
        return;
    }
    const int kargoTuru = selectedIndex(m_cargoTypeItems);
    if (kargoTuru < 0) {
        showMessageDialog(uiText(OrdersTexts::ChooseCargoType), MessageWarning, OkButtonOnly,
                          ButtonOk);
        return;
    }
    // The blank entry gives -1 and fails this check.
    const int row = m_cargoCompanyCombo->currentIndex() - 1;
    if (row < 0 || row >= m_cargoCompanies->rowCount()) {
        showMessageDialog(uiText(OrdersTexts::ChooseCargo), MessageWarning, OkButtonOnly, ButtonOk);
        m_cargoCompanyCombo->setFocus();
        return;
    }
    // The three ids are public members; the caller reads them once exec returns accepted.
    cargoCompanyId = int(
        m_cargoCompanies->intAt(row, m_cargoCompanies->fieldIndex(CargoCompanyField::Id)));
    deliveryTypeId = m_deliveryIds.at(teslim);
    cargoTypeId = m_cargoTypeIds.at(kargoTuru);
    // Offered first next time.
    UserSettings::setValue(QString::fromLatin1(LastDeliveryKey), deliveryTypeId);
    UserSettings::setValue(QString::fromLatin1(LastCargoTypeKey), cargoTypeId);
    UserSettings::setValue(QString::fromLatin1(LastCargoCompanyKey), cargoCompanyId);
    accept();
}

} // namespace Mervak
