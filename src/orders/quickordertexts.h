// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

// The texts of the quick order window, word for word, in one place.
namespace Mervak::QuickOrderTexts {

// Same text as Caption, but kept separate so the button label and the window title can change on
// their own.
inline constexpr char OpenButton[] = "Hızlı Sipariş";
inline constexpr char Caption[] = "Hızlı Sipariş";
// Two adjacent literals that the compiler joins into one array; the break between them is not part
// of the text.
inline constexpr char PasteHint[]
    = "Parça kodlarını ve miktarlarını yapıştırın: her satıra bir kod ve bir miktar "
      "(sekme, noktalı virgül, virgül ya da boşlukla ayrılmış).";
inline constexpr char PasteAreaName[] = "Kod ve miktar listesi";
inline constexpr char OpenFileButton[] = "Dosya Aç";
inline constexpr char MatchButton[] = "Eşleştir";
inline constexpr char ChooseButton[] = "Aday Seç";
inline constexpr char ClearButton[] = "Temizle";
inline constexpr char AddButton[] = "Sepete Ekle";
inline constexpr char CancelButton[] = "İptal";
inline constexpr char CloseButton[] = "Kapat";
inline constexpr char GridName[] = "Hızlı sipariş satırları";
inline constexpr char ProgressName[] = "Eşleştirme ilerlemesi";
inline constexpr char SummaryName[] = "Hızlı sipariş özeti";
inline constexpr char CandidateMenuName[] = "Aday stoklar";
// Qt file-dialog filter syntax: filters are separated by ";;" and each lists its patterns in
// parentheses, so the labels can change but that structure must stay.
inline constexpr char FileFilter[] = "Liste dosyaları (*.xlsx *.csv *.txt);;Tüm dosyalar (*)";
inline constexpr char OpenFileCaption[] = "Liste Dosyası Aç";

// Columns.
inline constexpr char LineColumn[] = "Satır";
inline constexpr char CodeColumn[] = "Kod";
inline constexpr char QuantityColumn[] = "Miktar";
inline constexpr char ResultColumn[] = "Sonuç";
inline constexpr char StatusColumn[] = "Durum";
inline constexpr char StockCodeColumn[] = "Stok Kodu";
inline constexpr char BarcodeColumn[] = "Barkod";
inline constexpr char NameColumn[] = "Açıklama";
inline constexpr char BoxColumn[] = "Koli Adet";
inline constexpr char BasketQuantityColumn[] = "Sepete Girecek";
inline constexpr char NetPriceColumn[] = "Net Fiyatı";
inline constexpr char VatPriceColumn[] = "KDV Dahil Fiyat";

// Results per line.
inline constexpr char Waiting[] = "Bekliyor";
inline constexpr char Found[] = "Bulundu";
inline constexpr char Chosen[] = "Seçildi";
// %1 and the later numbered markers are QString::arg placeholders; each text here needs as many
// arg values as it has markers.
inline constexpr char Choose[] = "%1 aday: seçiniz";
inline constexpr char NotFound[] = "Bulunamadı";
inline constexpr char NotFoundSimilar[] = "Bulunamadı (%1 benzer: seçebilirsiniz)";
inline constexpr char SearchFailed[] = "Aranamadı: %1";
inline constexpr char NoQuantity[] = "Miktar okunamadı";
// Carries its limit in the text itself and takes no argument; reorder.cpp passes it whole as the
// reason inside ReorderReason for a QuickOrderSent::OverLimit result.
inline constexpr char OverLimit[] = "Miktar 10.000 sınırını aşıyor";
// Beside "Bulundu"/"Seçildi" when the basket gets more than was asked for.
inline constexpr char RoundedToBox[] = "koli adedine yuvarlandı: %1";
inline constexpr char Refused[] = "Sepete alınmadı";
inline constexpr char RefusedWith[] = "Sepete alınmadı: %1";
inline constexpr char NotSent[] = "Gönderilemedi (bağlantı yok)";
inline constexpr char InDoubt[] = "Bağlantı koptu: sepeti kontrol ediniz";

// Messages.
inline constexpr char NothingToMatch[] = "Listede kod bulunamadı !";
inline constexpr char NothingToAdd[] = "Sepete eklenecek eşleşmiş satır yok !";
inline constexpr char ChooseFirst[] = "Bu satır için seçilecek aday yok.";
inline constexpr char FileUnreadable[] = "Dosya okunamadı: %1";
inline constexpr char MatchCancelled[] = "Eşleştirme durduruldu; aranmayan satırlar bekliyor.";
// The quoted word repeats MatchButton's label, so renaming that button means editing this message
// too; the backslashes only escape the quotes.
inline constexpr char MatchLostConnection[]
    = "Bağlantı koptu; aranamayan satırlar için yeniden \"Eşleştir\"e basınız.";
inline constexpr char Matching[] = "Eşleştiriliyor: %1 / %2";
inline constexpr char Matched[] = "Eşleştirildi: %1 / %2";
// QString::arg fills the lowest-numbered marker first, so chained arg calls must come in %1 to %4
// order.
inline constexpr char MatchSummary[] = "%1 satır: %2 bulundu, %3 seçim bekliyor, %4 bulunamadı";
// Three markers, filled in order like MatchSummary.
inline constexpr char AddSummary[] = "%1 satır eklendi, %2 satır değiştirildi, %3 satır eklenmedi.";
inline constexpr char AddStoppedByConnection[]
    = "Bağlantı koptu; gönderilemeyen satırlar pencerede kaldı.";
inline constexpr char Adding[] = "Sepete ekleniyor: %1 / %2";
inline constexpr char Added[] = "Sepete gönderildi: %1 / %2";

} // namespace Mervak::QuickOrderTexts
