#pragma once

#include "engine/yoga/YogaData.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

struct AppContext;
class QPushButton;
class ScrollPage;

// The Yoga tab: the guided routines, each started in the yoga player, and the pose library narrowed to one
// pose family.
class YogaTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(YogaTab)

public:
    YogaTab(AppContext& ctx, YogaData::Ptr doc, QWidget* parent = nullptr);

    // "{n} poses · ~{m} min" of a routine: every item counts as a pose, the minutes come from the steps built.
    static QString routineLine(const YogaData& data, const Json& routine);
    // Families of the document's list that some pose has, in the list's order.
    static QStringList shownFamilies(const YogaData& data);

    void start(int routineIndex);
    void chooseFamily(std::optional<QString> family);
    const std::optional<QString>& family() const { return m_family; }
    // The keys of the poses listed now, in order.
    QStringList listedPoses() const;
    QList<QPushButton*> familyChips() const { return m_familyChips; }
    QList<QWidget*> routineRows() const { return m_routineRows; }

private:
    void rebuild();
    QWidget* buildLibrary();
    void fillPoses();

    AppContext& m_ctx;
    YogaData::Ptr m_data;
    ScrollPage* m_page;
    std::optional<QString> m_family;
    QList<QPushButton*> m_familyChips;
    QList<QWidget*> m_routineRows;
    QWidget* m_poseList = nullptr;
    QStringList m_listed;
};
