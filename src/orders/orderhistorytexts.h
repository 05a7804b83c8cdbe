// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

// The texts of the earlier orders, the order detail, the open balances and the order
// movements, word for word, in one place.
namespace Mervak::OrderHistoryTexts {

// Like every text in this namespace, a plain char array that callers turn into a QString with
// uiText. PreviousOrdersPage also uses it as the accessible name of its grid.
inline constexpr char PreviousOrdersTitle[] = "Önceki Siparişler";

// The earlier orders' popup menu
inline constexpr char InspectOrderEntry[] = "Siparişi İncele";
// On PreviousOrdersPage this entry calls the balances opener the main window handed in. It does
// nothing when no opener was set.
inline constexpr char OrderBalancesEntry[] = "Sipariş Bakiyeleriniz";
// Opens the order movements with stock number 0, that is, the lines of every item.
inline constexpr char AllOrdersEntry[] = "Tüm Siparişler";

// Order detail
inline constexpr char OrderDetailCaption[] = "Sipariş Ayrıntısı";
inline constexpr char OrderInfoGroup[] = "Sipariş Bilgileri";
inline constexpr char StateCaption[] = "Sipariş Durumu:";
inline constexpr char DeliveryCaption[] = "Teslim Cinsi:";
inline constexpr char CargoTypeCaption[] = "Kargo Cinsi:";
inline constexpr char CargoCaption[] = "Kargo:";
inline constexpr char PlacedByCaption[] = "Veren:";
inline constexpr char YourMessageGroup[] = "Mesajınız:";
inline constexpr char TheirNoteGroup[] = "Siparişi Alanın Notu:";
// A line of dashes kept word for word; its length belongs to the text and is not computed from any
// width.
inline constexpr char SellerNoteSeparator[] = "----------------------";
inline constexpr char SellerNoteCaption[] = "Satıcı Notu:";
inline constexpr char TotalsGroup[] = "Tutar";
// Also the text of the movements window's close button.
inline constexpr char CloseButton[] = "Kapat";
// OrderMovementsWindow uses this text both on its button and as the caption it passes to
// saveGridToExcel.
inline constexpr char ExcelButton[] = "Excel Kaydet";
inline constexpr char ReorderButton[] = "Tekrar Sipariş Ver";

// Reorder
inline constexpr char ReorderQuestion[] = "Bu siparişin satırları bugünkü fiyatlarla sepete "
                                          "eklensin mi ?";
inline constexpr char ReorderNothing[] = "Siparişte sepete eklenebilecek satır yok.";
// %1, %2 and %3 in these texts are QString::arg markers. Each arg call fills the lowest-numbered
// marker still open, so the order of the calls decides where each value lands.
inline constexpr char ReorderAdded[] = "%1 satır sepete eklendi.";
inline constexpr char ReorderIncreased[] = "%1 satırın sepetteki miktarı artırıldı.";
inline constexpr char ReorderNotConnected[] = "Bağlantı olmadığı için sepete eklenmeyen "
                                              "ürünler: %1";
inline constexpr char ReorderInDoubt[] = "Gönderilirken bağlantı koptu, sepete ulaşıp ulaşmadığını "
                                         "sepetten kontrol ediniz: %1";
inline constexpr char ReorderNotSold[] = "Artık satılmayan ürünler: %1";
inline constexpr char ReorderFailed[] = "Sepete eklenemeyen ürünler: %1";
// In "%1 (%2)" the first arg call fills the text before the brackets and the second fills the text
// inside them.
inline constexpr char ReorderReason[] = "%1 (%2)";
inline constexpr char ReorderRounded[] = "Koli adedine yuvarlananlar: %1";
// Three markers, filled in order. The arrow between %2 and %3 is a non-ASCII character, kept word
// for word like the Turkish letters.
inline constexpr char ReorderRoundedItem[] = "%1 (%2 → %3)";
inline constexpr char ReorderItemNumber[] = "Stok No %1";

// Open balances
inline constexpr char BalancesCaption[] = "Bakiye Siparişler";
inline constexpr char DeleteBalanceEntry[] = "Bakiyeyi Sil";
inline constexpr char ChangeBalanceEntry[] = "Bakiye Değiştir";
inline constexpr char ChangePriceEntry[] = "Fiyat Değiştir";
// The space before each question mark is part of the text and is kept word for word.
inline constexpr char DeleteBalanceQuestion[] = "Sipariş Bakiyesini Silmek İstiyor musunuz ?";
inline constexpr char ChangeBalanceQuestion[] = "Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?";
inline constexpr char BalanceChanged[] = "Bakiye Değiştirildi !";
inline constexpr char PriceChanged[] = "Fiyat Değiştirildi !";

// Change-balance dialog
inline constexpr char ChangeBalanceCaption[] = "Bakiye Değiştir";
inline constexpr char BarcodeCaption[] = "Barkod:";
inline constexpr char NameCaption[] = "Açıklama:";
inline constexpr char FinishCodeCaption[] = "Finish Kod:";
inline constexpr char BrandCaption[] = "Marka:";
inline constexpr char ModelCaption[] = "Model:";
inline constexpr char OrderedCaption[] = "Alınan sipariş:";
inline constexpr char DeliveredCaption[] = "Teslim Edilen:";
inline constexpr char OnHandCaption[] = "Elimizde:";
inline constexpr char OldBalanceCaption[] = "Eski bakiye:";
inline constexpr char NewBalanceCaption[] = "Yeni bakiye:";
inline constexpr char ChangeButton[] = "Değiştir";
inline constexpr char CancelButton[] = "Vazgeç";

// Change-price dialog
inline constexpr char ChangePriceCaption[] = "Fiyat Değiştir";
inline constexpr char PriceCaption[] = "Fiyat:";
inline constexpr char DiscountRateCaption[] = "İndirim Oranı %:";
inline constexpr char NetPriceCaption[] = "Net Fiyat:";
inline constexpr char VatIncludedCaption[] = "KDV Dahil Fiyat:";
// Together with InvalidRate, the two checks of the price dialog. At the excluded rate of 100,
// discountPrice would give a net of 0.00 whatever the price.
inline constexpr char InvalidPrice[] = "Fiyat sıfırdan büyük bir sayı olmalıdır !";
inline constexpr char InvalidRate[] = "İndirim oranı 0 ile 100 arasında bir sayı olmalıdır "
                                      "(100 hariç) !";

// Order movements
inline constexpr char MovementsCaption[] = "Sipariş Hareketleri";
// OrderMovementsWindow shows NoItemMovements as the empty grid's text when it was opened for one
// stock number, and NoMovements when the stock number is 0.
inline constexpr char NoItemMovements[] = "Bu stok için hareket yok";
inline constexpr char NoMovements[] = "Sipariş hareketi yok";

} // namespace Mervak::OrderHistoryTexts
