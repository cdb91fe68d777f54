#include "Scenes.h"

#include "i18n/I18n.h"
#include "widgets/FormDialog.h"
#include "widgets/Gallery.h"
#include "widgets/Hud.h"
#include "widgets/PageHost.h"
#include "widgets/Pickers.h"

namespace {

QWidget* onBackground(QWidget* body)
{
    return new HudBackground(body);
}

QList<FieldSpec> sampleForm()
{
    const bool hi = appLang() == QLatin1String("hi");
    auto tr = [hi](const char* en, const char* hindi) { return QString::fromUtf8(hi ? hindi : en); };
    return {
        FieldSpec{QStringLiteral("kind"), tr("Kind", "प्रकार"), false, false, false,
                  QList<QPair<QString, QString>>{{QStringLiteral("weight"), tr("Weight", "वज़न")},
                                                 {QStringLiteral("bp"), tr("Blood pressure", "ब्लड प्रेशर")},
                                                 {QStringLiteral("sugar"), tr("Blood sugar", "ब्लड शुगर")}}},
        FieldSpec{QStringLiteral("value"), tr("Value", "मान"), true, true, false, std::nullopt},
        FieldSpec{QStringLiteral("unit"), tr("Unit", "इकाई"), false, true, false, std::nullopt},
        FieldSpec{QStringLiteral("notes"), tr("Notes", "नोट्स"), false, false, true, std::nullopt},
    };
}

QWidget* sampleDialog(PageHost& host, const Fields& initial, bool validate)
{
    host.setHome(onBackground(gallery::cards()));
    const bool hi = appLang() == QLatin1String("hi");
    auto* dialog =
        new FormDialog(QString::fromUtf8(hi ? "रीडिंग दर्ज करें" : "Log a reading"), sampleForm(), initial, &host);
    if (validate)
        dialog->save();
    return dialog;
}

} // namespace

const std::vector<Scene>& scenes()
{
    static const std::vector<Scene> list = {
        {QStringLiteral("gallery-cards"),
         QStringLiteral("stat tiles, progress rows, sparklines, empty state, long texts"),
         [](PageHost& host) -> QWidget* {
             host.setHome(onBackground(gallery::cards()));
             return nullptr;
         }},
        {QStringLiteral("gallery-controls"), QStringLiteral("the standard widgets in the theme"),
         [](PageHost& host) -> QWidget* {
             host.setHome(onBackground(gallery::controls()));
             return nullptr;
         }},
        {QStringLiteral("gallery-page"),
         QStringLiteral("a pushed page with its app bar, busy bar, button and a message"),
         [](PageHost& host) -> QWidget* {
             host.setHome(onBackground(nullptr));
             host.push(gallery::page());
             host.showMessage(gallery::text("Saved"), 60000, gallery::text("Undo"), [] {});
             return nullptr;
         }},
        {QStringLiteral("gallery-sheet"), QStringLiteral("a modal bottom sheet over the cards"),
         [](PageHost& host) -> QWidget* {
             host.setHome(onBackground(gallery::cards()));
             host.showSheet(gallery::sheetContent());
             return nullptr;
         }},
        {QStringLiteral("form"), QStringLiteral("the form dialog with a choice, a number, a text and a note"),
         [](PageHost& host) {
             return sampleDialog(host, {{QStringLiteral("unit"), QStringLiteral("kg")}}, false);
         }},
        {QStringLiteral("form-errors"),
         QStringLiteral("the form dialog after Save with a bad number and a missing text"),
         [](PageHost& host) {
             return sampleDialog(host, {{QStringLiteral("value"), QStringLiteral("12,5")}}, true);
         }},
        {QStringLiteral("date-picker"), QStringLiteral("the date picker limited to a range"),
         [](PageHost& host) -> QWidget* {
             host.setHome(onBackground(gallery::cards()));
             return new DatePickerDialog(QDate(2024, 3, 5), QDate(2024, 2, 10), QDate(2024, 3, 20), &host);
         }},
    };
    static const std::vector<Scene> all = [] {
        std::vector<Scene> v = list;
        for (auto& s : shellScenes())
            v.push_back(std::move(s));
        return v;
    }();
    return all;
}
