// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/sessionrecords.h"

namespace Mervak {

// Maps each wire name to its member in the field declaration order of the header. The array is a
// function-local static, so it is built once and the returned span stays valid.
std::span<const TSonucBilgisi::Field> TSonucBilgisi::fields()
{
    using T = TSonucBilgisi;
    static const Field table[] = {
        {u"FBILGISAYARID", &T::FBILGISAYARID},
        {u"FSaticiMail", &T::FSaticiMail},
        {u"FSirano", &T::FSirano},
        {u"FCariAdi", &T::FCariAdi},
        {u"FSIFRE", &T::FSIFRE},
        {u"FSaticiNo", &T::FSaticiNo},
        {u"FCARINO", &T::FCARINO},
        {u"FAKTIF", &T::FAKTIF},
        {u"FKullanicimail", &T::FKullanicimail},
        {u"FADI", &T::FADI},
        {u"FSaticiTelefon", &T::FSaticiTelefon},
        {u"Fcarikod", &T::Fcarikod},
        {u"FVarmi", &T::FVarmi},
        {u"FSaticiAdi", &T::FSaticiAdi},
        {u"FBilgiSayarAdi", &T::FBilgiSayarAdi},
        {u"FDisip", &T::FDisip},
        {u"FIcip", &T::FIcip},
        {u"FBilgisayarKullanici", &T::FBilgisayarKullanici},
        {u"FMusteriTipi", &T::FMusteriTipi},
        {u"FVersion", &T::FVersion},
    };
    // Names are spelled exactly like the members, case included, as with FCARINO beside Fcarikod.
    return table;
}

// Entries follow the field declaration order, which differs from the order of the properties.
std::span<const TSiparisDipAyrinti::Field> TSiparisDipAyrinti::fields()
{
    using T = TSiparisDipAyrinti;
    static const Field table[] = {
        {u"FSizinMesaj", &T::FSizinMesaj}, {u"FDurumu", &T::FDurumu},
        {u"FVeren", &T::FVeren},           {u"FKargo", &T::FKargo},
        {u"FBizimMesaj", &T::FBizimMesaj}, {u"FTeslimCinsi", &T::FTeslimCinsi},
        {u"FKargoCinsi", &T::FKargoCinsi}, {u"FSaticiNotu", &T::FSaticiNotu},
    };
    return table;
}

// Six entries, one per field, in field declaration order rather than property order.
std::span<const TTusSonuclari::Field> TTusSonuclari::fields()
{
    using T = TTusSonuclari;
    static const Field table[] = {
        {u"FAlindi", &T::FAlindi},
        {u"FOnaylandi", &T::FOnaylandi},
        {u"FParcaliHazirlandi", &T::FParcaliHazirlandi},
        {u"FSevkEdildi", &T::FSevkEdildi},
        {u"FHazirlandi", &T::FHazirlandi},
        {u"FGoruldu", &T::FGoruldu},
    };
    return table;
}

} // namespace Mervak
