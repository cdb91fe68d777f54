#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <vector>

// The players' circle and rings, drawn into images of their own pixel by pixel from their radial shapes.
// The painter's radial gradients and round strokes cost milliseconds at these sizes, 20 times a second; a pass
// over precomputed distances costs a few hundredths of one. What each pixel gets is what the painter would
// give it: gradient stops interpolated in premultiplied colour, layers composed source-over, and an edge pixel
// covered by the part of it inside the edge.

// The breathing circle: the glow neonGlow gives a disc at strength 0.7 (two blurred shadows, 0.28 and 0.12 of
// the green) as a soft radial fall-off, the disc's radial gradient from the green at 85 % to the dark green,
// and the thin ring of diameter d, 2 wide, in the green at 25 %; all about one centre.
class BreathDiscImage final
{
public:
    // The glow's reach beyond the disc, in logical pixels.
    static constexpr qreal kReach = 0.7 * 36;

    // Fills the image for a ring of diameter d and a disc of radius r (logical pixels, r at most 0.6 × d) at
    // the device pixel ratio; nothing is drawn again when neither changed.
    void render(qreal d, qreal r, qreal dpr);
    // The image, its centre the circle's centre on a device pixel corner; draw only source() of it.
    const QImage& image() const { return m_image; }
    // The square of the image that holds the circle at its current size, in device pixels.
    QRect source() const;

private:
    void resize(qreal d, qreal dpr);

    QImage m_image;
    int m_half = 0;                  // half the image's side, device pixels
    int m_extent = 0;                // half the side of source()
    std::vector<quint16> m_distance; // per pixel of one quadrant: its centre's distance, in 1/16 device pixels
    std::vector<QRgb> m_profile;     // colour by distance, in the same unit
    qreal m_d = -1, m_r = -1, m_dpr = 0;
};

// A circular progress ring: a track in one colour all round and over it an arc in another from twelve
// o'clock clockwise over value × 360°, with round ends, for a ring rect inset by stroke / 2 + 1 from a square
// of the diameter.
class ProgressRingImage final
{
public:
    // Fills the image; sweep16 is the arc in sixteenths of a degree, as the painter's arcs are given.
    void render(int diameter, qreal stroke, QRgb track, QRgb arc, int sweep16, qreal dpr);
    const QImage& image() const { return m_image; }

private:
    void resize(int diameter, qreal stroke, qreal dpr);

    struct RingPixel
    {
        qsizetype index; // in the image, row by row
        float cover;     // of the track
        float angle;     // of the centre, clockwise from twelve o'clock, 0 to 2π
    };
    QImage m_image;
    std::vector<RingPixel> m_ring;
    std::vector<QRgb> m_ringOnly, m_ringArc; // each ring pixel as track alone and as arc over track
    std::vector<qint32> m_ringIndex;         // per pixel of the image: its place in m_ring, or -1
    int m_diameter = 0;
    qreal m_stroke = 0, m_dpr = 0;
    float m_radius = 0; // of the centre line, device pixels
    QRgb m_track = 0, m_arc = 0;
    int m_sweep16 = -1;
};
