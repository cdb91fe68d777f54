#pragma once

#include "screens/ayurveda/AyurKit.h"

#include <QList>
#include <QString>

// Opens a condition's page over the tab; a slug the document does not hold opens nothing (null).
class DiseasePage;
class FormulationPage;
DiseasePage* openDisease(AppContext& ctx, ayurui::AyurSource* source, const QString& slug);
FormulationPage* openFormulation(AppContext& ctx, ayurui::AyurSource* source, const QString& slug);

// One condition of the document: its view, causes, what to do and avoid, herbs and the classical
// formulations, each of which opens its own page.
class DiseasePage final : public ayurui::AyurPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiseasePage)

public:
    DiseasePage(AppContext& ctx, ayurui::AyurSource* source, QString slug, QWidget* parent = nullptr);
    const QString& slug() const { return m_slug; }
    const QList<ayurui::WrapChip*>& formulationChips() const { return m_formulations; }
    // Every text the page shows, top to bottom.
    QStringList texts() const;

protected:
    void rebuild() override;
    bool shows(const Ayurveda& ay) const override { return ay.disease(m_slug) != nullptr; }

private:
    QString m_slug;
    QList<ayurui::WrapChip*> m_formulations;
};

// One classical formulation: what it is used for, its ingredients and method, dose and vehicle, cautions.
class FormulationPage final : public ayurui::AyurPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormulationPage)

public:
    FormulationPage(AppContext& ctx, ayurui::AyurSource* source, QString slug, QWidget* parent = nullptr);
    const QString& slug() const { return m_slug; }
    QStringList texts() const;
    // The caution line, null when the formulation has none.
    TextLabel* cautionLabel() const { return m_caution; }

protected:
    void rebuild() override;
    bool shows(const Ayurveda& ay) const override { return ay.formulation(m_slug) != nullptr; }

private:
    QString m_slug;
    TextLabel* m_caution = nullptr;
};

// The texts of every label under a widget, in layout order (for tests and snapshots of a page's content).
QStringList labelTexts(const QWidget* root);
