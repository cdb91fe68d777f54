#pragma once

#include "engine/ayurveda/Ayurveda.h"
#include "widgets/SubTabBar.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class AshtavidhaTab;
class ConditionsTab;
class DinacharyaTab;
class HerbsTab;
class KidsTab;
class MedicinesTab;
class PrakritiTab;
class QPushButton;
class QStackedWidget;
class RetryView;
class RoutineTab;
class VikritiTab;
struct AppContext;

namespace ayurui {
class AyurSource;
}

// The Ayurveda tab: the knowledge document of the current language (Hindi for Hindi, English otherwise)
// under nine sub-tabs. It shows its spinner until both the document and the user's Ayurveda store have
// loaded, so nothing typed can be refused or lost; a document that cannot be read shows why, with
// "Try again". A language switch loads the other document and draws everything again over it, keeping the
// open sub-tab, what was entered and the pages opened from it.
class AyurvedaScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AyurvedaScreen)

public:
    enum class State { Loading, Error, Ready };
    enum Tab { Prakriti, Vikriti, MyDay, Conditions, Medicines, Herbs, Routine, Kids, Exam, TabCount };
    using Loader = std::function<QCoro::Task<Ayurveda::Loaded>(QString lang)>;

    // loader: where a document comes from; by default the content files (a downloaded copy, else the
    // installed one).
    explicit AyurvedaScreen(AppContext& ctx, QWidget* parent = nullptr, Loader loader = {});
    ~AyurvedaScreen() override;

    State state() const { return m_state; }
    const QString& error() const { return m_error; }
    Ayurveda::Ptr document() const;
    ayurui::AyurSource* source() const { return m_source; }
    SubTabBar* tabBar() const { return m_tabs; }
    QPushButton* retryButton() const;
    int currentTab() const;
    void setCurrentTab(int index);

    // The view of a sub-tab, built on first use (null before the screen is ready).
    QWidget* tabView(int index);
    PrakritiTab* prakritiTab();
    VikritiTab* vikritiTab();
    DinacharyaTab* dinacharyaTab();
    ConditionsTab* conditionsTab();
    MedicinesTab* medicinesTab();
    HerbsTab* herbsTab();
    RoutineTab* routineTab();
    KidsTab* kidsTab();
    AshtavidhaTab* ashtavidhaTab();

    // Asks for the document of the current language; a language already asked for is not asked again
    // unless `again`.
    void load(bool again = false);

Q_SIGNALS:
    // The sub-tabs are shown (once).
    void ready();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loaded(quint64 call, const Ayurveda::Loaded& result);
    void updateView();
    void buildTabs();
    void retranslate();

    AppContext& m_ctx;
    Loader m_loader;
    ayurui::AyurSource* m_source;
    State m_state = State::Loading;
    QString m_error;
    QString m_asked;    // the document language last asked for
    quint64 m_call = 0; // only the answer of the latest request is kept
    bool m_loading = false;
    bool m_shown = false;
    QStackedWidget* m_stack;
    RetryView* m_failedView;
    QWidget* m_ready;
    SubTabBar* m_tabs = nullptr;
    QStackedWidget* m_views = nullptr;
    std::array<QWidget*, TabCount> m_built{};
};
