// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

// The texts of the account statement, the document details and the card-payment page, word
// for word, in one place.
namespace Mervak::AccountTexts {

// Both titles and every text below are plain UTF-8 byte strings; each use in the shown code goes
// through uiText before it reaches a widget or a URL.
inline constexpr char StatementTitle[] = "Cari Ekstre";
inline constexpr char InspectMovementEntry[] = "Hareket İncele";

// Statement period, balance lines and exports
inline constexpr char PeriodStartLabel[] = "Başlangıç";
inline constexpr char PeriodEndLabel[] = "Bitiş";
inline constexpr char PeriodStartName[] = "Ekstre başlangıç tarihi";
inline constexpr char PeriodEndName[] = "Ekstre bitiş tarihi";
inline constexpr char ShowPeriodButton[] = "Göster";
inline constexpr char StatementPdfButton[] = "Ekstre PDF";
// The two adjacent literals join into one text, with a CR LF break between its two sentences.
inline constexpr char ReversedPeriod[] = "Bitiş tarihi başlangıç tarihinden önce olamaz.\r\n"
                                         "Lütfen tarihleri düzeltiniz.";
inline constexpr char OpeningBalanceLine[] = "Devreden Bakiye";
inline constexpr char ClosingBalanceLine[] = "Kapanış Bakiyesi";
inline constexpr char StatementPdfTitle[] = "Hesap Ekstresi";
// Carries three numbered placeholders, %1 to %3, and the two lines below carry two each; whoever
// fills them must supply that many values in that order.
inline constexpr char PdfCustomerLine[] = "Cari: %1 - %2 (Cari No: %3)";
inline constexpr char PdfPeriodLine[] = "Dönem: %1 - %2";
inline constexpr char PdfBalancesLine[] = "Devreden Bakiye: %1   Kapanış Bakiyesi: %2";
inline constexpr char PdfFileFilter[] = "PDF (*.pdf)";

// Invoice detail
inline constexpr char InvoiceCaption[] = "Evrak Ayrıntısı";
inline constexpr char DocumentInfoGroup[] = "Evrak Bilgileri";
// Each caption from here to GrandTotalCaption ends in a colon. addPair drops the last character to
// form the value label's accessible name, so a caption without a colon would lose a letter
// instead.
inline constexpr char DateCaption[] = "Tarih:";
inline constexpr char DocumentKindCaption[] = "Evrak Cinsi:";
inline constexpr char RepresentativeCaption[] = "Temsilci:";
inline constexpr char DocumentNoCaption[] = "Evrak No:";
inline constexpr char DueDaysCaption[] = "Vade (Gün):";
inline constexpr char TotalCaption[] = "Toplam:";
inline constexpr char DiscountTotalCaption[] = "İndirim Toplam:";
inline constexpr char SubtotalCaption[] = "Ara Toplam:";
inline constexpr char TaxCaption[] = "Vergi:";
inline constexpr char GrandTotalCaption[] = "Genel Toplam:";

// Collection detail
inline constexpr char CollectionCaption[] = "Evrak Ayrıntı";
// The collection detail shows this button only while its receipt number is above zero.
inline constexpr char PdfButton[] = "PDF Al";
inline constexpr char ReceiptFilePrefix[] = "sanalposodeme";
// Passed, with the saved receipt's path, to openSavedDocument in the collection detail. Its single
// %1 stands on a line of its own between CR LF breaks.
inline constexpr char ReceiptNoViewer[] = "Dekont kaydedildi:\r\n%1\r\nBu bilgisayarda PDF "
                                          "dosyalarını açacak bir program bulunamadı.";

// Both details
inline constexpr char CloseButton[] = "Kapat";
// Both detail dialogs use this as the button text and also as the third argument to
// saveGridToExcel.
inline constexpr char ExcelButton[] = "Excel Kaydet";

// Card payment
inline constexpr char CardPaymentEntry[] = "Sanal Pos ile Ödeme";
inline constexpr char CardPaymentTitle[] = "Sanal Pos";
// CardPaymentPage::openPage shows this whenever the fetched balance is empty, which covers both a
// failed call and an empty answer.
inline constexpr char CardPaymentConnectionError[] = "Bağlantı Hatası \r\nLütfen Sonra Tekrar "
                                                     "Deneyiniz !";
// noBrowserText returns this only in Windows builds; other builds get NoBrowserWarning.
inline constexpr char NotSecureWarning[] = "Sisteminiz Güvenli Değil\r\nÖdeme Alamıyoruz !\r\n"
                                           "Lütfen Windows'u güncelleyiniz";
// The same where there is no Windows to update: what is missing is a web browser.
inline constexpr char NoBrowserWarning[] = "Ödeme sayfasını açacak bir web tarayıcısı "
                                           "bulunamadı.\r\nÖdeme Alamıyoruz !\r\nLütfen bir web "
                                           "tarayıcısı kurunuz.";
// The ampersand makes K the button's mnemonic in Qt, so the visible text reads "Kapat".
inline constexpr char CloseCardPayment[] = "&Kapat";
// Serves as both the tooltip and the accessible name of the close button. Its Ctrl+W must stay in
// step with the QKeySequence::Close shortcut the page installs.
inline constexpr char CloseCardPaymentHint[] = "Sanal Pos sayfasını kapatır (Ctrl+W)";
// cardPaymentUrl percent-encodes this text and sends it as the sube value of every payment URL.
inline constexpr char CardPaymentBranch[] = "MERKEZ";

} // namespace Mervak::AccountTexts
