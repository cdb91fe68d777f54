#pragma once

#include "widgets/HudPanel.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class TextLabel;

// A titled panel holding one section of a screen: accent bar, icon, upper-case title, optional trailing
// widget, then the child below.
class SectionCard final : public HudPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionCard)

public:
    explicit SectionCard(const QString& title, QWidget* child = nullptr, QWidget* trailing = nullptr,
                         const QString& icon = {}, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const; // as shown (upper case)
    void setIcon(const QString& icon);
    // Replaces the child (the old one is deleted).
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    void setTrailing(QWidget* trailing);

private:
    QHBoxLayout* m_head;
    QHBoxLayout* m_trailingSlot;
    QLabel* m_icon;
    TextLabel* m_title;
    QVBoxLayout* m_body;
    QWidget* m_child = nullptr;
    QWidget* m_trailing = nullptr;
};
