// SPDX-License-Identifier: LicenseRef-Mervak
#include "messages/passwordrequestdialog.h"

#include "appcore/backgroundtask.h"
#include "appcore/busycursor.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "messages/sendpanel.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "remote/stockrecords.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// Used both as the window title and as the subject sent with the request.
const QString Caption = QStringLiteral("Şifre Değiştirme İsteği");
// The messages stay UTF-8 literals and are turned into QString with fromUtf8 where they are shown.
const char PasswordsDifferText[] = "Şifreler aynı değil !";

// The required fields in the order they are checked, with the warning for each.
struct RequiredField
{
    PasswordRequestDialog::Field field;
    const char *message;
};
// Order matters. checkFields stops at the first empty field, so with Firma Adı and Adres both
// empty only the Firma Adı warning appears. Address2, Fax, TaxOffice, TaxNo and CargoDepot are
// absent and may stay empty.
constexpr RequiredField RequiredFields[] = {
    {PasswordRequestDialog::FirmName, "Firma Adı boş olamaz !"},
    {PasswordRequestDialog::Address1, "Adres boş olamaz !"},
    {PasswordRequestDialog::District, "İlçe Adı boş olamaz !"},
    {PasswordRequestDialog::City, "Şehir Adı boş olamaz !"},
    {PasswordRequestDialog::Phone, "Telefon  boş olamaz !"},
    {PasswordRequestDialog::Contact, "Yetkili  boş olamaz !"},
    {PasswordRequestDialog::UserName, "Kullanıcı  boş olamaz !"},
    {PasswordRequestDialog::Password, "Şifre  boş olamaz !"},
    {PasswordRequestDialog::Mail, "Mail  boş olamaz !"},
};

} // namespace

// Copies the session and keeps its computer ID, builds the form and fills the firm and user name.
// The customer's address, phone and tax facts arrive only when fillCustomerFields() is called.
PasswordRequestDialog::PasswordRequestDialog(ServerConnection &connection,
                                             const TSonucBilgisi &session, QWidget *parent)
    : QDialog(parent)
    , m_connection(connection)
    , m_session(std::make_unique<TSonucBilgisi>())
{
    m_session->copyFrom(session);
    m_computerId = m_session->BILGISAYARID();
    setObjectName(QStringLiteral("passwordRequestDialog"));
    setWindowTitle(Caption);
    setAccessibleName(Caption);
    setDialogFrame(this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    fitToScreen(this, textSize(this, 100, 34));

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    auto body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 8);
    // Selectable with the mouse, so the ID can be copied.
    m_computerIdLabel = new QLabel(QStringLiteral("Bilgisayar ID: ") + m_computerId, this);
    m_computerIdLabel->setObjectName(QStringLiteral("computerIdLabel"));
    m_computerIdLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(m_computerIdLabel);

    auto heading = [this](const QString &text) {
        auto label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    // Both arrays are indexed by Field and sized by FieldCount, so their entries must follow the
    // enum's order; an entry left out at the end is a null pointer.
    static const char *const names[FieldCount] = {"firmNameEdit", "address1Edit",  "address2Edit",
                                                  "districtEdit", "cityEdit",      "phoneEdit",
                                                  "faxEdit",      "taxOfficeEdit", "taxNoEdit",
                                                  "contactEdit",  "userNameEdit",  "passwordEdit",
                                                  "mailEdit",     "cargoDepotEdit"};
    static const char *const accessible[FieldCount] = {"Firma Adı", "Adres",         "Adres2",
                                                       "İlçe",      "Şehir",         "Telefon",
                                                       "Fax",       "Vergi Dairesi", "Vergi No",
                                                       "Yetkili",   "Kullanıcı Adı", "Şifre",
                                                       "Mail",      "Kargo Ambar"};
    for (int f = 0; f < FieldCount; ++f) {
        m_fields[f] = new QLineEdit(this);
        m_fields[f]->setObjectName(QString::fromLatin1(names[f]));
        m_fields[f]->setAccessibleName(QString::fromUtf8(accessible[f]));
        // Each field, like the repeat field below, accepts at most 250 characters.
        m_fields[f]->setMaxLength(250);
    }
    m_passwordRepeatEdit = new QLineEdit(this);
    m_passwordRepeatEdit->setObjectName(QStringLiteral("passwordRepeatEdit"));
    m_passwordRepeatEdit->setAccessibleName(QStringLiteral("Şifre (Tekrar)"));
    m_passwordRepeatEdit->setMaxLength(250);
    // Both password edits start masked; the check box below unmasks them together.
    for (QLineEdit *edit : {m_fields[Password], m_passwordRepeatEdit})
        edit->setEchoMode(QLineEdit::Password);
    m_showPasswordCheck = new QCheckBox(QStringLiteral("&Göster"), this);
    m_showPasswordCheck->setObjectName(QStringLiteral("showPasswordCheck"));
    m_showPasswordCheck->setAccessibleName(QStringLiteral("Şifreyi göster"));
    connect(m_showPasswordCheck, &QCheckBox::toggled, this, [this](bool shown) {
        for (QLineEdit *edit : {m_fields[Password], m_passwordRepeatEdit})
            edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });

    auto grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    // addRow puts a caption in column 0 and then either one field spanning columns 1 and 2 or two
    // fields side by side. It captures row by reference and advances it, and a second of -1 means
    // a single field.
    auto addRow = [&](const char *caption, Field first, int second = -1) {
        auto label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(m_fields[first]);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        if (second < 0) {
            grid->addWidget(m_fields[first], row, 1, 1, 2);
        } else {
            grid->addWidget(m_fields[first], row, 1);
            grid->addWidget(m_fields[second], row, 2);
        }
        ++row;
    };
    // Headings span all three columns on a row of their own.
    grid->addWidget(heading(QStringLiteral("Firma Bilgileri")), row++, 0, 1, 3);
    addRow("Firma Adı:", FirmName);
    addRow("Adres:", Address1);
    addRow("Adres2:", Address2);
    addRow("İlçe/Şehir:", District, City);
    addRow("Telefon/Fax:", Phone, Fax);
    addRow("Vergi Dairesi / No:", TaxOffice, TaxNo);
    addRow("Yetkili:", Contact);
    grid->addWidget(heading(QStringLiteral("Kullanıcı Bilgileri")), row++, 0, 1, 3);
    addRow("Kullanıcı Adı:", UserName);
    {
        // The password rows are laid out by hand. The check box sits in column 2 across both the
        // password row and the repeat row, and row then skips two.
        auto label = new QLabel(QStringLiteral("Şifre:"), this);
        label->setBuddy(m_fields[Password]);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(m_fields[Password], row, 1);
        grid->addWidget(m_showPasswordCheck, row, 2, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
        auto repeatLabel = new QLabel(QStringLiteral("Şifre (Tekrar):"), this);
        repeatLabel->setBuddy(m_passwordRepeatEdit);
        grid->addWidget(repeatLabel, row + 1, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(m_passwordRepeatEdit, row + 1, 1);
        row += 2;
    }
    addRow("Mail:", Mail);
    addRow("Kargo Ambar:", CargoDepot);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    body->addLayout(grid);
    body->addStretch(1);
    layout->addLayout(body, 1);

    const SendPanel buttons = createSendPanel(this);
    m_sendButton = buttons.send;
    m_closeButton = buttons.close;
    layout->addWidget(buttons.panel);

    // Tab order follows Field order, with the repeat edit and the check box inserted right after
    // Password and the two buttons last. setTabOrder then chains each neighbouring pair, as in
    // UserName, Password, repeat, check box, Mail.
    QList<QWidget *> order;
    for (int f = 0; f < FieldCount; ++f) {
        order << m_fields[f];
        if (f == Password)
            order << m_passwordRepeatEdit << m_showPasswordCheck;
    }
    order << m_sendButton << m_closeButton;
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    connect(m_sendButton, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            if (checkFields())
                send();
        });
    });
    // Close only rejects; nothing runs in the background here.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // Only these two fields come from the session.
    m_fields[UserName]->setText(m_session->ADI());
    m_fields[FirmName]->setText(m_session->CariAdi());
    m_fields[FirmName]->setFocus();
}

PasswordRequestDialog::~PasswordRequestDialog() = default;

// The lookup runs under a busy cursor, scoped so the cursor is restored before the fields are
// filled. An early return leaves every field as it was.
void PasswordRequestDialog::fillCustomerFields()
{
    std::unique_ptr<TMobilCariBilgisi> customer;
    {
        BusyCursor busy;
        const bool connected = RemoteCall::run(
            m_connection, nullptr, 1,
            [&](ServerMethodsClient &client, SessionCopy &) {
                customer = client.MobilCariBilgisiGetir(0, m_computerId);
            },
            RemoteCall::Use::Clone);
        if (!connected || !customer)
            return;
    }
    // Only the address, phone, fax and tax fields are overwritten; firm name, contact, user,
    // password, mail and cargo depot keep what they hold.
    m_fields[Address1]->setText(customer->ADRES1());
    m_fields[Address2]->setText(customer->ADRES2());
    m_fields[District]->setText(customer->ILCE());
    m_fields[City]->setText(customer->SEHIR());
    m_fields[Phone]->setText(customer->TEL1());
    m_fields[Fax]->setText(customer->FAX1());
    m_fields[TaxOffice]->setText(customer->VERGIDAIRESI());
    m_fields[TaxNo]->setText(customer->VERGINO());
}

bool PasswordRequestDialog::checkFields()
{
    // refuse always returns false, so checkFields can return its result directly.
    auto refuse = [](QLineEdit *edit, const char *message) {
        edit->selectAll();
        edit->setFocus();
        showMessageDialog(QString::fromUtf8(message), MessageWarning, OkButtonOnly, ButtonOk);
        return false;
    };
    // The repeat is compared right after Password passes the emptiness check, and untrimmed. "abc
    // " against "abc" differs and moves focus to the repeat edit with the warning.
    for (const RequiredField &required : RequiredFields) {
        QLineEdit *edit = m_fields[required.field];
        if (edit->text().trimmed().isEmpty())
            return refuse(edit, required.message);
        // Typed unseen, the password is asked twice: a slip would lock the user out.
        if (required.field == Password && m_passwordRepeatEdit->text() != edit->text())
            return refuse(m_passwordRepeatEdit, PasswordsDifferText);
    }
    return true;
}

// Called only after checkFields() succeeded; the texts are read from the edits at the moment of
// the call.
void PasswordRequestDialog::send()
{
    // Sent as typed: the distributor sees exactly what the user wrote. The password goes to
    // the server only, which keeps nothing of it but a hash until the change is made.
    auto text = [this](Field f) { return m_fields[f]->text(); };
    bool connected = false;
    {
        BusyCursor busy;
        connected = RemoteCall::run(
            m_connection, nullptr, 1,
            [&](ServerMethodsClient &client, SessionCopy &) {
                client.MailGonserCari(m_computerId, Caption, text(FirmName), text(Address1),
                                      text(Address2), text(District), text(City), text(Phone),
                                      text(Fax), text(TaxOffice), text(TaxNo), text(Contact),
                                      text(UserName), text(Password), text(Mail), text(CargoDepot));
            },
            RemoteCall::Use::Clone);
    }
    // A confirmation is shown only when the call went through. The dialog stays open either way,
    // so the request can be sent again.
    if (connected)
        showMessageDialog(QStringLiteral("İsteğiniz Gönderildi!"), MessageInformation, OkButtonOnly,
                          ButtonOk);
}

} // namespace Mervak
