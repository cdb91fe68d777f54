/*
 * Draws the emoji from two caches, one of size hints and one of painted pictures. Both are looked
 * up by the text joined to the font, so labels alike in these share entries. The picture's key
 * adds the box, pixel ratio, alignment, colour and enabled state, and only a miss paints the text
 * again.
 */
#include "widgets/EmojiLabel.h"

#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

namespace {

struct Hints
{
    QSize hint, least;
};

QHash<QString, Hints>& hintCache()
{
    static QHash<QString, Hints> cache;
    return cache;
}

} // namespace

EmojiLabel::EmojiLabel(const QString& emoji, int pixelSize, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPixelSize(pixelSize);
    setFont(f);
    setText(emoji);
}

QString EmojiLabel::hintKey() const
{
    // The control character keeps the end of the text from running into the font's key.
    return text() + QChar(0x1F) + font().key();
}

QSize EmojiLabel::sizeHint() const
{
    const QString key = hintKey();
    auto it = hintCache().constFind(key);
    if (it == hintCache().cend())
        it = hintCache().insert(key, Hints{QLabel::sizeHint(), QLabel::minimumSizeHint()});
    return it->hint;
}

QSize EmojiLabel::minimumSizeHint() const
{
    // Called for its side effect: it puts both hints in the cache, so the lookup below finds the
    // entry.
    sizeHint();
    return hintCache().value(hintKey()).least;
}

void EmojiLabel::paintEvent(QPaintEvent*)
{
    const QRect box = contentsRect();
    if (text().isEmpty() || box.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const QColor pen = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole());
    const QString key = QStringLiteral("emoji|") + hintKey() +
                        QStringLiteral("|%1x%2|%3|%4|%5|%6")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(dpr)
                            .arg(int(alignment()))
                            .arg(pen.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(isEnabled());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // Sized in device pixels: a 20 by 20 box at a ratio of 1.5 gets a 30 by 30 picture.
        picture = QPixmap((QSizeF(box.size()) * dpr).toSize());
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setFont(font());
        // As the label draws its plain text: its alignment, left to right, in the colour of its role.
        QStyleOption opt;
        opt.initFrom(this);
        const int flags = int(QStyle::visualAlignment(Qt::LeftToRight, alignment())) | Qt::TextForceLeftToRight;
        style()->drawItemText(&p, QRect(QPoint(0, 0), box.size()), flags, opt.palette, isEnabled(), text(),
                              foregroundRole());
        p.end();
        // The cache may refuse the picture or drop it later; the local copy is still drawn below.
        QPixmapCache::insert(key, picture);
    }
    QPainter(this).drawPixmap(box.topLeft(), picture);
}
