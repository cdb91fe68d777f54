// The diet pages' own tables reach t through variables, so the catalogue report cannot see them: every label
// they show must be in the catalogue of every language.

#include "engine/diet/Intake.h"
#include "i18n/I18n.h"
#include "screens/diet/DietScreen.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(DietTranslations, EveryTableLabelInEveryLanguage)
{
    QStringList labels;
    for (const MainNutrient& m : mainNutrients())
        labels << QString::fromUtf8(m.label);
    for (const MicroLabel& m : microLabels())
        labels << QString::fromUtf8(m.label);
    for (const DietScreen::Tile& tile : DietScreen::tiles())
        labels << QString::fromUtf8(tile.title) << QString::fromUtf8(tile.subtitle);

    QFile doc(QStringLiteral(":/assets/i18n.json"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    loadCatalogue(QString::fromUtf8(doc.readAll()));
    for (const QString& code : languageCodes()) {
        if (code == u"en")
            continue;
        QStringList missing;
        for (const QString& text : labels)
            if (catalogueFor(code).value(text).isEmpty())
                missing << text;
        EXPECT_TRUE(missing.isEmpty()) << code.toStdString()
                                       << " lacks: " << missing.join(QStringLiteral(" | ")).toStdString();
    }
    loadCatalogue(QString());
}
