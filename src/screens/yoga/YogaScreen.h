#pragma once

#include "engine/yoga/YogaData.h"
#include "widgets/SubTabBar.h"

#include <QWidget>
#include <functional>

struct AppContext;
class BreatheTab;
class MeditateTab;
class QPushButton;
class QStackedWidget;
class RetryView;
class SadhanaTab;
class YogaTab;

// The Yoga & Breath tab: loads the yoga document, then, once the practice store has read what was saved,
// shows the Breathe, Yoga, Meditate and Sadhana tabs, each built when it is first shown. A document that cannot be loaded shows the reason and a
// way to try again.
class YogaScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(YogaScreen)

public:
    enum class State { Loading, Error, Ready };
    using Loader = std::function<QCoro::Task<YogaData::Loaded>()>;
    // loader: where the document comes from; by default the content files (a downloaded copy, else the
    // installed one).
    explicit YogaScreen(AppContext& ctx, QWidget* parent = nullptr, Loader loader = {});

    State state() const { return m_state; }
    const QString& error() const { return m_error; }
    SubTabBar* tabBar() const { return m_tabs; }
    QPushButton* retryButton() const;
    int currentTab() const;
    void setCurrentTab(int index);
    // The tab shown first is built with the others' bar; each other one at its first visit, or when asked for
    // here (null before the document and the store are ready).
    BreatheTab* breathe();
    YogaTab* yoga();
    MeditateTab* meditate();
    SadhanaTab* sadhana();

    // Loads the document (again); a load already under way is left to finish.
    void load();

private:
    void loaded(const YogaData::Loaded& result);
    void showWhenStoreLoaded();
    void showData(YogaData::Ptr doc);
    QWidget* tabView(int index);
    void retranslate();

    AppContext& m_ctx;
    Loader m_loader;
    YogaData::Ptr m_pending; // the loaded document, while the practice store is still loading
    State m_state = State::Loading;
    QString m_error;
    bool m_loading = false;
    QStackedWidget* m_stack;
    RetryView* m_failedView;
    QWidget* m_ready;
    SubTabBar* m_tabs = nullptr;
    QStackedWidget* m_bodies = nullptr;
    YogaData::Ptr m_doc;
    BreatheTab* m_breathe = nullptr;
    YogaTab* m_yoga = nullptr;
    MeditateTab* m_meditate = nullptr;
    SadhanaTab* m_sadhana = nullptr;
};
