// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

// The texts of the sales staff's windows, as the staff reads them.
namespace Mervak::StaffTexts {

// Each text is a UTF-8 char array, not a QString. Non-ASCII letters such as ç, ş, ı and İ must be
// read with QString::fromUtf8 to show correctly.
inline constexpr char SelectionCaption[] = "Cari Seçimi";
inline constexpr char AllCustomersHint[] = "Tüm Carileri Listeler";
// The first part ends with a space, so text placed right after it stays a separate word.
inline constexpr char BasketHint1[] = "Sipariş sepetinde ";
inline constexpr char BasketHint2[] = "stok olan carileri listeler.";
// Also ends with a space before the second part.
inline constexpr char ReceivedHint1[] = "Yeni Alınan ";
inline constexpr char ReceivedHint2[] = "Siparişleri Listeler";
inline constexpr char ApprovedHint[] = "Onaylanan Siparişler";
inline constexpr char SeenHint[] = "Görülen Siparişler";
inline constexpr char PartlyPreparedHint[] = "Eksik Hazırlanan siparişler";
inline constexpr char PreparedHint[] = "Hazırlanan Siparişler";
inline constexpr char ShippedHint[] = "Sevk Edilen Siparişler";
inline constexpr char SearchName[] = "Cari Ara";
inline constexpr char ChooseButton[] = "Seç";
inline constexpr char CancelButton[] = "Vazgeç";
inline constexpr char DetailsCaption[] = "Cari Bilgileri";
// inline constexpr gives one shared definition in every file that includes this header, without a
// separate definition elsewhere.
inline constexpr char CustomersName[] = "Cariler";

inline constexpr char SummaryEntry[] = "Cari Özeti Göster";
inline constexpr char BalancesEntry[] = "Bakiyelerini Göster";
inline constexpr char SalesTableEntry[] = "Cari Alış Satış Tablosu (Satıcılı)";
inline constexpr char ReceivablesEntry[] = "Cari Toplu Alacak Vadeleri";

inline constexpr char ReportsCaption[] = "Raporlar";
inline constexpr char DatesLabel[] = "Tarihler";
inline constexpr char ShowButton[] = "Göster";
inline constexpr char ReceivedOrdersTitle[] = "Alınan Siparişler";
inline constexpr char SoldItemsTitle[] = "Satılan Stoklar";
inline constexpr char FirstDateName[] = "Başlangıç Tarihi";
inline constexpr char SecondDateName[] = "Bitiş Tarihi";
inline constexpr char ExcelButton[] = "Excel Kaydet";
inline constexpr char PdfButton[] = "PDF";
inline constexpr char PdfFileFilter[] = "PDF (*.pdf)";
// %1 and %2 are QString::arg placeholders, filled in order.
inline constexpr char PdfPeriodLine[] = "Dönem: %1 - %2";

inline constexpr char DateCaption[] = "Tarih Seç";
inline constexpr char FirstDateLabel[] = "Tarih 1:";
inline constexpr char SecondDateLabel[] = "Tarih 2:";

// A single %1 placeholder. The \r\n pairs break the message into three lines.
inline constexpr char ReportNoViewer[] = "Rapor kaydedildi:\r\n%1\r\nBu bilgisayarda PDF "
                                         "dosyalarını açacak bir program bulunamadı.";

// The same words the staff call reports when a connection cannot be opened or breaks.
inline constexpr char ConnectionFailed[] = "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!";

} // namespace Mervak::StaffTexts
