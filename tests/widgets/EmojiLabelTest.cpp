#include "widgets/EmojiLabel.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The widget drawn on a backdrop that is not plain, so a picture drawn with the wrong blending would show.
QImage drawn(QWidget& w)
{
    QImage out(w.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    QLinearGradient g(0, 0, w.width(), w.height());
    g.setColorAt(0, QColor(20, 30, 60));
    g.setColorAt(1, QColor(200, 120, 40));
    p.fillRect(out.rect(), g);
    w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    return out;
}

} // namespace

// The kept hints and picture are exactly the plain label's, for signs of one code point, with a variation
// selector and joined ones, in each alignment, enabled or not, and again once they are kept.
TEST(EmojiLabel, LooksAndMeasuresAsThePlainLabel)
{
    struct Case
    {
        QString text;
        int size;
        Qt::Alignment alignment;
        bool enabled;
    };
    const Case cases[] = {
        {QStringLiteral("📘"), 22, Qt::AlignCenter, true},
        {QString::fromUtf16(u"\u2764\uFE0F"), 28, Qt::AlignCenter, true},
        {QStringLiteral("🧘‍♀️"), 24, Qt::AlignLeft | Qt::AlignVCenter, true},
        {QStringLiteral("🥗"), 24, Qt::AlignLeft | Qt::AlignVCenter, false},
        {QStringLiteral("A"), 28, Qt::AlignRight | Qt::AlignBottom, true},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(c.text.toStdString() + " round " + std::to_string(round));
            QLabel plain(c.text);
            plain.setTextFormat(Qt::PlainText);
            QFont f = plain.font();
            f.setPixelSize(c.size);
            plain.setFont(f);
            plain.setAlignment(c.alignment);
            plain.setEnabled(c.enabled);
            EmojiLabel emoji(c.text, c.size);
            emoji.setAlignment(c.alignment);
            emoji.setEnabled(c.enabled);
            EXPECT_EQ(emoji.sizeHint(), plain.sizeHint());
            EXPECT_EQ(emoji.minimumSizeHint(), plain.minimumSizeHint());
            plain.resize(48, 40);
            emoji.resize(48, 40);
            EXPECT_EQ(drawn(emoji), drawn(plain));
        }
    }
}
