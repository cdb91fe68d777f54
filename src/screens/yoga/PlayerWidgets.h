#pragma once

#include "screens/yoga/PlayerImages.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

// The breathing circle: a thin ring of diameter D and, inside it, a glowing disc of D × scale, with the step's
// label, side and counter over them. D follows the free space: the smaller of the width and 0.55 × the height
// of the player body, times 0.82.
class BreathCircle final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BreathCircle)
    // What a screen reader reads: the step, its side and the count (see widgets/Access.h).
    Q_PROPERTY(QString a11yText READ accessibleText)

public:
    explicit BreathCircle(QWidget* parent = nullptr);
    void setScale(double scale);
    void setTexts(const QString& label, const QString& side, const QString& counter);
    double scale() const { return m_scale; }
    const QString& labelText() const { return m_label; }
    const QString& sideText() const { return m_side; }
    const QString& counterText() const { return m_counter; }
    QString accessibleText() const;
    // The ring's diameter at the current size.
    qreal diameter() const;
    // Where the texts are drawn: the label in the lines it needs, the side and the counter below it, centred
    // together in the circle.
    struct Texts
    {
        QRectF label, side, counter;
        QFont labelFont, sideFont, counterFont;
        int labelLines = 0;
    };
    Texts texts() const;
    QSize sizeHint() const override { return QSize(320, 320); }
    QSize minimumSizeHint() const override { return QSize(160, 160); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateCircle();
    Texts layOutTexts() const;

    double m_scale = 0.5;
    QString m_label, m_side, m_counter;
    BreathDiscImage m_disc;
    // The texts as last laid out, and what for: through an inhale the circle is drawn 20 times a second while
    // the texts stay as they are.
    struct TextsKey
    {
        QSize size;
        qreal diameter = 0; // follows the player body's height too
        QString label, side, counter;
        QFont labelFont, sideFont, counterFont;
        bool operator==(const TextsKey&) const = default;
    };
    mutable std::optional<TextsKey> m_textsFor;
    mutable Texts m_texts;
};

// A circular progress ring of a fixed diameter with a text in its centre.
class PracticeRing final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PracticeRing)
    Q_CLASSINFO("a11yRole", "progress")
    Q_PROPERTY(QString a11yText READ text)
    Q_PROPERTY(double a11yValue READ value)

public:
    PracticeRing(int diameter, qreal textSize, QWidget* parent = nullptr);
    void setValue(double value); // 0..1
    void setText(const QString& text);
    double value() const { return m_value; }
    const QString& text() const { return m_text; }
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    qreal m_textSize;
    double m_value = 0;
    QString m_text;
    ProgressRingImage m_ring;
};

// The japa bead button: a glowing circle with the count and "/ mala" under it.
class BeadButton final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BeadButton)
    Q_CLASSINFO("a11yRole", "button")
    Q_PROPERTY(QString a11yText READ accessibleName)

public:
    explicit BeadButton(QWidget* parent = nullptr);
    void setCount(int count, int mala);
    QSize sizeHint() const override { return QSize(230, 230); }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF circle() const;

    int m_count = 0;
    int m_mala = 0;
};
