// Draws the About box's and the main window's pictures at build time, so the product carries
// pictures of its own: LOGO, SPLASHHIGH and BACK as JPEG files in the folder given as argument.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Every measure is a fraction of size, so the lock scales as a whole: size 70 gives a body 63 wide
// and 45.5 high. The painter is left with no pen, so callers must set one before drawing text.
void DrawLock(QPainter& p, const QPointF& centre, qreal size, const QColor& color) {
    QPen pen(color, size * 0.12, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(centre.x() - size * 0.28, centre.y() - size * 0.55, size * 0.56, size * 0.6);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
    // the upper half of the ellipse.
    p.drawArc(shackle, 0, 180 * 16);
    // The legs run from the arc's ends to the centre line, a little below the body's top edge, and
    // the body drawn later covers their ends.
    p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), centre.y()));
    p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), centre.y()));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(centre.x() - size * 0.45, centre.y() - size * 0.05, size * 0.9, size * 0.65), size * 0.08,
                      size * 0.08);
    // Translucent black darkens the body's own colour for the keyhole, whatever colour was passed.
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(QPointF(centre.x(), centre.y() + size * 0.22), size * 0.07, size * 0.07);
}

QImage Logo() {
    QImage image(160, 200, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(28, 82, 150));
    sky.setColorAt(1, QColor(90, 170, 220));
    p.fillRect(image.rect(), sky);
    // The radii grow from 20 to 80, so the outermost ring just reaches the left and right edges;
    // the alpha grows from 30 to 80 with them.
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 30 + 10 * i), 2));
        p.drawEllipse(QPointF(80, 80), 20.0 + 12 * i, 20.0 + 12 * i);
    }
    DrawLock(p, QPointF(80, 82), 70, QColor(250, 250, 245));
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    font.setPixelSize(30);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 140, 160, 50), Qt::AlignCenter, QStringLiteral("Lumo"));
    return image;
}

QImage Splash() {
    QImage image(640, 400, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The bottom left corner lies about 528 from the glow's centre, so the dark end colour is
    // reached only around there.
    QRadialGradient glow(QPointF(460, 140), 520);
    glow.setColorAt(0, QColor(120, 200, 240));
    glow.setColorAt(1, QColor(16, 40, 90));
    p.fillRect(image.rect(), glow);
    for (int i = 0; i < 14; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 18), 18));
        // Each stripe runs 300 to the right on its way up, so the first ones start left of the
        // picture to cover its upper left part.
        p.drawLine(QPointF(-200 + 70 * i, 400), QPointF(100 + 70 * i, 0));
    }
    DrawLock(p, QPointF(150, 190), 170, QColor(255, 255, 255, 230));
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    font.setPixelSize(72);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(270, 120, 360, 100), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lumo"));
    font.setBold(false);
    font.setPixelSize(26);
    // The painter holds its own copy of the font, so the changed one has to be set again.
    p.setFont(font);
    p.drawText(QRect(274, 215, 360, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("License lock back office"));
    return image;
}

QImage Back() {
    QImage image(1280, 800, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wash(0, 0, 1280, 800);
    wash.setColorAt(0, QColor(232, 240, 250));
    wash.setColorAt(1, QColor(196, 216, 240));
    p.fillRect(image.rect(), wash);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(255, 255, 255, 40 + 8 * i));
        QPainterPath wave;
        wave.moveTo(0, 520 + 40 * i);
        wave.cubicTo(400, 420 + 50 * i, 800, 680 + 20 * i, 1280, 500 + 45 * i);
        // Closing the path through the lower corners fills everything below the curve. The layers
        // overlap, so the picture gets whiter towards the bottom.
        wave.lineTo(1280, 800);
        wave.lineTo(0, 800);
        p.drawPath(wave);
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before text can be drawn, even on an image.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // The last argument is the folder; any before it are ignored.
    const QDir out(QString::fromLocal8Bit(argv[argc - 1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    // The first picture that fails to save stops the rest, while files already written stay. The
    // exit code is then 1, as for a folder that can't be made; 2 means a missing argument.
    const bool ok = Logo().save(out.filePath(QStringLiteral("LOGO.jpg")), "JPEG", 90) &&
                    Splash().save(out.filePath(QStringLiteral("SPLASHHIGH.jpg")), "JPEG", 90) &&
                    Back().save(out.filePath(QStringLiteral("BACK.jpg")), "JPEG", 88);
    return ok ? 0 : 1;
}
