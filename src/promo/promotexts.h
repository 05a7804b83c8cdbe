// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

// The texts of the announcements, banners and adverts, as the dealer sees them.
namespace Mervak::PromoTexts {

// PromoAction::of compares the action text with these two tags exactly and case-sensitively, after
// converting them with QString::fromUtf8.
inline constexpr char CampaignTag[] = "#KAMPANYA#";
inline constexpr char NewProductsTag[] = "#YENİ#";

inline constexpr char AnnouncementsTitle[] = "Duyurular";
// The %1 in these counts is a placeholder in QString::arg style, putting the number before the
// label.
inline constexpr char AnnouncementsCount[] = "%1=Duyurular";
inline constexpr char BasketCount[] = "%1=Sepet";
inline constexpr char NewProductsCount[] = "%1=Yeni Stoklar";
inline constexpr char CampaignCount[] = "%1=Kampanyalı";
inline constexpr char BalancesTitle[] = "Bakiyeler";
inline constexpr char BalancesCount[] = "%1=Bakiyeler";
inline constexpr char BalancesQuantityTip[] = "Teslim bekleyen miktar: %1";

inline constexpr char ConnectionFailed[] = "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!";

inline constexpr char ScrollingTextName[] = "Kayan yazı";
inline constexpr char HeaderBannerName[] = "Ana banner";
inline constexpr char UpperBannerName[] = "Üst banner";
inline constexpr char LowerBannerName[] = "Alt banner";

inline constexpr char AdvertViewerName[] = "Açılış reklamları";
inline constexpr char PreviousAdvert[] = "Önceki reklam";
inline constexpr char NextAdvert[] = "Sonraki reklam";
inline constexpr char AdvertPicture[] = "Reklam resmi";
inline constexpr char AdvertPosition[] = "Reklam sırası";
inline constexpr char AdvertTitle[] = "Reklam başlığı";
inline constexpr char AdvertZoom[] = "Yakınlaştırma";
// Turkish puts the percent sign before the number: "%150".
inline constexpr char AdvertZoomTip[] = "Yakınlaştırma: %%1 (+ ve - tuşları)";
inline constexpr char Close[] = "Kapat";

} // namespace Mervak::PromoTexts
