/*
 * Draws every icon of the program in code and hands them out by index as QIcons. Each index maps
 * to a lambda in one of two tables, pictures() and statePictures(), built from shared shapes and
 * corner badges. render() scales a painter so a drawing fills a pixmap of any size, and makeIcon()
 * joins several sizes into one icon. The ImageLists functions look an index up in their own cache
 * first, draw only on a miss and store the result. The tray frames and the program picture reuse
 * the mark of index 46 with a row of lights added.
 */
#include "platform/ImageLists.h"

#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// Every picture is drawn on a 16 x 16 unit canvas and scaled to the size asked for, so the 16- and
// 24-pixel lists share one drawing per index and stay crisp on high-density screens.

namespace {

// Shared palette. Lighter and darker shades, such as selected folders and outlines, are derived
// from these when drawing and are not stored.
const QColor Frame(55, 71, 79);
const QColor ScreenIdle(176, 190, 197);
const QColor ScreenBlue(66, 165, 245);
const QColor ScreenGreen(102, 187, 106);
const QColor ScreenDark(96, 125, 139);
const QColor Green(46, 160, 67);
const QColor Red(211, 47, 47);
const QColor Blue(30, 136, 229);
const QColor Amber(255, 179, 0);
const QColor FolderFill(249, 199, 79);
const QColor FolderEdge(191, 134, 20);
const QColor Paper(250, 250, 250);
const QColor Grey(120, 130, 138);

// Every outline goes through here so lines get round caps and joins. The width is in canvas units,
// so it grows with the scale render() applies: a width of 1.0 becomes 2 pixels in a 32-pixel icon.
void setPen(QPainter& p, const QColor& color, qreal width = 1.0)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// ---- base shapes -----------------------------------------------------------------------------

void monitor(QPainter& p, const QColor& screen)
{
    // Body first, then the screen inset inside it, then the glint, then the stand and foot. Later
    // shapes paint over earlier ones, so this order decides what stays visible.
    setPen(p, Frame);
    p.setBrush(Frame);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRect(QRectF(3, 4, 10, 6));
    // Alpha 90 of 255 lets about two thirds of the screen colour show through.
    p.setBrush(QColor(255, 255, 255, 90)); // a glint across the screen
    QPainterPath glint;
    glint.moveTo(3, 4);
    glint.lineTo(8, 4);
    glint.lineTo(3, 8);
    p.drawPath(glint);
    p.setBrush(Frame);
    p.drawRect(QRectF(6.5, 11.5, 3, 2));
    p.drawRoundedRect(QRectF(4, 13, 8, 1.8), 0.8, 0.8);
}

void folder(QPainter& p, bool open, bool selected)
{
    // A selected folder gets a 12% lighter fill and the blue edge. The back leaf is filled a
    // little darker than the front so the two leaves read apart.
    const QColor fill = selected ? FolderFill.lighter(112) : FolderFill;
    const QColor edge = selected ? Blue : FolderEdge;
    setPen(p, edge);
    p.setBrush(fill.darker(108));
    // Back leaf: the tab runs from x 1.5 to 6 and steps down at 7.5 to the top edge at y 5. The
    // panel then reaches the bottom at 13.5.
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(fill);
    // Open: a parallelogram whose top edge is shifted 2 units right of its bottom edge. Closed: a
    // plain rectangle over the lower part of the back leaf.
    if (open) {
        QPainterPath flap; // the front leaf tilted forward
        flap.moveTo(3.5, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(13.5, 13.5);
        flap.lineTo(1.5, 13.5);
        flap.closeSubpath();
        p.drawPath(flap);
    } else {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
}

void page(QPainter& p)
{
    // A sheet with its top-right corner cut at 45 degrees, from (10,1.5) to (12.5,4). Callers draw
    // their lines on top of it.
    setPen(p, Grey);
    p.setBrush(Paper);
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(10, 1.5);
    sheet.lineTo(12.5, 4);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    p.drawPath(sheet);
}

// The outline is 20% darker than the fill. The default rectangle keeps a 1-unit pen inside the
// 16-unit canvas.
void circle(QPainter& p, const QColor& color, const QRectF& rect = QRectF(1.5, 1.5, 13, 13))
{
    setPen(p, color.darker(120));
    p.setBrush(color);
    p.drawEllipse(rect);
}

// Draws the shaft, then two 3.2-unit barbs from the tip. The reversed line points back along the
// shaft, and turning it 35 degrees either way gives the barbs. Example: from (8,14) to (8,2.5)
// points up, so the reversed line points down at 270 degrees and the barbs leave the tip at 305
// and 235 degrees, down-right and down-left.
void arrow(QPainter& p, const QColor& color, QPointF from, QPointF to, qreal width = 2.0)
{
    setPen(p, color, width);
    p.drawLine(from, to);
    const QLineF shaft(to, from);
    const QLineF left = QLineF::fromPolar(3.2, shaft.angle() + 35).translated(to);
    const QLineF right = QLineF::fromPolar(3.2, shaft.angle() - 35).translated(to);
    p.drawLine(left);
    p.drawLine(right);
}

// ---- badges in the lower right corner ----------------------------------------------------------

void badge(QPainter& p, const QColor& color)
{
    // Badges are a 7-unit circle centred on (12,12) in the lower right, with a white rim to part
    // them from the picture beneath. Each badge glyph below is drawn around that centre.
    setPen(p, Qt::white);
    p.setBrush(color);
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
}

void badgePlus(QPainter& p)
{
    badge(p, Green);
    setPen(p, Qt::white, 1.4);
    // Each bar of the plus reaches 1.8 units either side of the badge centre.
    p.drawLine(QPointF(12, 10.2), QPointF(12, 13.8));
    p.drawLine(QPointF(10.2, 12), QPointF(13.8, 12));
}

void badgeMinus(QPainter& p, const QColor& color)
{
    badge(p, color);
    setPen(p, Qt::white, 1.4);
    p.drawLine(QPointF(10.2, 12), QPointF(13.8, 12));
}

void badgeCross(QPainter& p)
{
    badge(p, Red);
    setPen(p, Qt::white, 1.3);
    p.drawLine(QPointF(10.6, 10.6), QPointF(13.4, 13.4));
    p.drawLine(QPointF(13.4, 10.6), QPointF(10.6, 13.4));
}

void badgePlay(QPainter& p)
{
    badge(p, Green);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(11, 10), QPointF(14, 12), QPointF(11, 14)}));
}

// A five-point pencil lying diagonally with its tip at (9,14.8). It covers the lower-right spot
// where other pictures put a badge.
void pencil(QPainter& p)
{
    setPen(p, Frame, 0.8);
    p.setBrush(Amber);
    p.drawPolygon(QPolygonF(
        {QPointF(9, 14.8), QPointF(9.5, 12.5), QPointF(14, 8), QPointF(15.8, 9.8), QPointF(11.3, 14.3)}));
}

// Ten points alternate between the outer radius (half the rectangle's width) and 0.4 of it, 36
// degrees apart, starting straight up. Example with QRectF(1,1,14,14): the centre is (8,8), the
// outer radius 7 and the inner 2.8, so the first point is (8,1). Only the width is read, so the
// rectangle is treated as square.
void star(QPainter& p, const QRectF& r, const QColor& color)
{
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 ? 0.4 : 1.0) * r.width() / 2;
        const QLineF ray = QLineF::fromPolar(radius, 90 + i * 36).translated(r.center());
        points << ray.p2();
    }
    setPen(p, color.darker(140), 0.8);
    p.setBrush(color);
    p.drawPolygon(points);
}

void clock(QPainter& p)
{
    // The hands start at the centre: one straight up to y 4.2, one down-right to (10.8,9.6).
    circle(p, Paper);
    setPen(p, Frame, 1.2);
    p.drawLine(QPointF(8, 8), QPointF(8, 4.2));
    p.drawLine(QPointF(8, 8), QPointF(10.8, 9.6));
}

// The font's pixel size is in canvas units, so the scale from render() grows it with the icon: 11
// becomes 22 pixels at size 32. The bold font stays set on the painter afterwards.
void letter(QPainter& p, const QRectF& r, const QString& text, const QColor& color)
{
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

void window(QPainter& p)
{
    // A white page whose blue title bar, 2.5 units high, sits just inside its top edge.
    setPen(p, Frame);
    p.setBrush(Paper);
    p.drawRect(QRectF(1.5, 3.5, 11, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawRect(QRectF(2, 4, 10, 2.5));
}

void fullScreenCorners(QPainter& p)
{
    // Each sign picks a corner 6 units from the centre and draws two 3.5-unit legs back toward the
    // middle. Example: sign (-1,1) gives corner (14,2), with legs to (10.5,2) and (14,5.5).
    setPen(p, Blue, 1.6);
    for (const QPointF sign : {QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1)}) {
        const QPointF corner(8 - sign.x() * 6, 8 - sign.y() * 6);
        p.drawLine(corner, corner + QPointF(sign.x() * 3.5, 0));
        p.drawLine(corner, corner + QPointF(0, sign.y() * 3.5));
    }
    setPen(p, Frame);
    p.setBrush(ScreenBlue);
    p.drawRect(QRectF(5.5, 5.5, 5, 5));
}

// ---- the pictures by index ----------------------------------------------------------------------

using Draw = void (*)(QPainter&);

// Maps index to drawing, built once on first call and never changed. The keys are not contiguous;
// for a missing key value() returns a null Draw, which icon16 turns into an empty icon.
// Captureless lambdas convert to the plain function pointer Draw.
const QHash<int, Draw>& pictures()
{
    static const QHash<int, Draw> table = {
        // server states
        {0, [](QPainter& p) { monitor(p, ScreenIdle); }},
        {1,
         [](QPainter& p) { // disconnect; also the second frame of the connecting animation
             monitor(p, ScreenIdle);
             badgeMinus(p, Red);
         }},
        {2,
         [](QPainter& p) { // connect; also the first frame of the connecting animation
             monitor(p, ScreenBlue);
             badgePlay(p);
         }},
        {4, [](QPainter& p) { monitor(p, ScreenBlue); }},
        {5,
         [](QPainter& p) { // no answer to the keep-alive ping
             monitor(p, ScreenDark);
             badgeCross(p);
         }},
        {12, [](QPainter& p) { monitor(p, ScreenGreen); }},

        // folders
        {6, [](QPainter& p) { folder(p, false, false); }},
        {7, [](QPainter& p) { folder(p, false, true); }},
        {9, [](QPainter& p) { folder(p, true, false); }}, // also "Explorer"
        {10, [](QPainter& p) { folder(p, true, true); }},

        // log types and messages
        {16,
         [](QPainter& p) {
             circle(p, Blue);
             letter(p, QRectF(1.5, 1.5, 13, 13), QStringLiteral("i"), Qt::white);
         }},
        {42,
         [](QPainter& p) {
             setPen(p, Amber.darker(130));
             p.setBrush(Amber);
             p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(15, 14.5), QPointF(1, 14.5)}));
             letter(p, QRectF(1, 4.5, 14, 10), QStringLiteral("!"), Qt::black);
         }},
        {45,
         [](QPainter& p) {
             circle(p, Red);
             setPen(p, Qt::white, 1.8);
             p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
             p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
         }},
        {46,
         [](QPainter& p) { // the program's own mark: "Show", program start
             // trayPicture draws its three lights on top of this mark, inside the white screen
             // outline at (3,3.5,10,7).
             setPen(p, Blue.darker(130));
             p.setBrush(Blue);
             p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
             setPen(p, Qt::white, 1.2);
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(3, 3.5, 10, 7), 1, 1);
             p.drawLine(QPointF(8, 10.5), QPointF(8, 12.5));
             p.drawLine(QPointF(5.5, 12.8), QPointF(10.5, 12.8));
         }},

        // sort indicators
        {18,
         [](QPainter& p) {
             // Up and down triangles share the same box, so the sort mark keeps its place when it
             // flips.
             p.setPen(Qt::NoPen);
             p.setBrush(Grey);
             p.drawPolygon(QPolygonF({QPointF(8, 5), QPointF(12, 11), QPointF(4, 11)}));
         }},
        {19,
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(Grey);
             p.drawPolygon(QPolygonF({QPointF(4, 5), QPointF(12, 5), QPointF(8, 11)}));
         }},

        // server commands
        {20,
         [](QPainter& p) {
             monitor(p, ScreenIdle);
             badgePlus(p);
         }},
        {21,
         [](QPainter& p) {
             monitor(p, ScreenIdle);
             pencil(p);
         }},
        {22,
         [](QPainter& p) {
             monitor(p, ScreenIdle);
             badgeCross(p);
         }},
        {23,
         [](QPainter& p) { // duplicate: two screens, one behind the other
             // save() and restore() around each copy keep its translate and scale away from the
             // next copy and from the scale render() set. The back copy maps (x,y) to (0.8x-1.5,
             // 0.8y-1.5) and the front to (0.75x+4, 0.75y+4), so the front screen overlaps the
             // lower right.
             p.save();
             p.translate(-1.5, -1.5);
             p.scale(0.8, 0.8);
             monitor(p, ScreenIdle.darker(110));
             p.restore();
             p.save();
             p.translate(4, 4);
             p.scale(0.75, 0.75);
             monitor(p, ScreenBlue);
             p.restore();
         }},

        // panels
        {24,
         [](QPainter& p) { // overview table
             // A header band inside the frame, then three row lines and one column line starting
             // below the header.
             setPen(p, Frame);
             p.setBrush(Paper);
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
             p.setPen(Qt::NoPen);
             p.setBrush(Blue);
             p.drawRect(QRectF(2, 3, 12, 2.5));
             setPen(p, Grey, 0.8);
             for (const qreal y : {7.5, 9.5, 11.5})
                 p.drawLine(QPointF(3, y), QPointF(13, y));
             p.drawLine(QPointF(6.5, 5.5), QPointF(6.5, 13));
         }},
        {25,
         [](QPainter& p) { // options: a cog wheel
             // Eight teeth, each the same rectangle turned a further 45 degrees about (8,8) and
             // reaching 7.2 units out. The body circle of radius 5.4 then covers the teeth's inner
             // ends, and the Paper hole goes on top.
             p.setPen(Qt::NoPen);
             p.setBrush(Grey);
             for (int i = 0; i < 8; ++i) {
                 p.save();
                 p.translate(8, 8);
                 p.rotate(i * 45);
                 p.drawRect(QRectF(-1.4, -7.2, 2.8, 3.5));
                 p.restore();
             }
             p.drawEllipse(QRectF(2.6, 2.6, 10.8, 10.8));
             p.setBrush(Paper);
             p.drawEllipse(QRectF(5.8, 5.8, 4.4, 4.4));
         }},
        {26,
         [](QPainter& p) { // event log: a sheet with entries
             page(p);
             setPen(p, Blue, 1.0);
             for (const qreal y : {5.5, 8.0, 10.5, 13.0})
                 p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
         }},
        {31,
         [](QPainter& p) { // debug: a beetle
             // Legs first, so the body drawn after covers their middles. There are three crossing
             // pairs at y 6.5, 9 and 11.5, each tilted one unit either way.
             setPen(p, Frame, 1.0);
             for (const qreal y : {6.5, 9.0, 11.5}) {
                 p.drawLine(QPointF(2, y - 1), QPointF(14, y + 1));
                 p.drawLine(QPointF(14, y - 1), QPointF(2, y + 1));
             }
             p.setBrush(Red);
             p.drawEllipse(QRectF(4.5, 4.5, 7, 10));
             p.setBrush(Frame);
             p.drawEllipse(QRectF(6, 1.5, 4, 4));
             p.drawLine(QPointF(8, 5), QPointF(8, 14.5));
         }},
        {32, [](QPainter& p) { star(p, QRectF(1, 1, 14, 14), Amber); }},
        {34,
         [](QPainter& p) { // add to favourites
             // The star shrinks to 12 units in the upper left, so the plus badge covers only its
             // lower-right tip.
             star(p, QRectF(0.5, 0.5, 12, 12), Amber);
             badgePlus(p);
         }},
        {27,
         [](QPainter& p) { // remove from a list
             circle(p, Red);
             setPen(p, Qt::white, 2.0);
             p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
         }},

        // folder commands
        {28,
         [](QPainter& p) {
             folder(p, false, false);
             badgePlus(p);
         }},
        {29,
         [](QPainter& p) {
             folder(p, false, false);
             pencil(p);
         }},
        {30,
         [](QPainter& p) {
             folder(p, false, false);
             badgeCross(p);
         }},

        // windows and sessions
        {35,
         [](QPainter& p) { // a session in a window of its own
             window(p);
             // The arrow rises from inside the window to (14,4), past the frame's right edge at
             // 12.5.
             arrow(p, Green, QPointF(7, 11), QPointF(14, 4), 1.8);
         }},
        {37, [](QPainter& p) { clock(p); }},
        {39,
         [](QPainter& p) { // refresh: two arrows chasing each other
             p.setBrush(Qt::NoBrush);
             setPen(p, Green, 1.8);
             // drawArc takes sixteenths of a degree. Each arc spans 150 degrees, the first from 30
             // and the second from 210, leaving two 30-degree gaps between them.
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(Green);
             p.drawPolygon(QPolygonF({QPointF(14.5, 2.5), QPointF(14.5, 7.5), QPointF(10, 6.5)}));
             p.drawPolygon(QPolygonF({QPointF(1.5, 13.5), QPointF(1.5, 8.5), QPointF(6, 9.5)}));
         }},
        {40,
         [](QPainter& p) { // keep-alive ping: waves from a point
             p.setPen(Qt::NoPen);
             p.setBrush(Blue);
             // All three arcs centre on this dot at (3,13): each rectangle is that point plus or
             // minus r. The 0 to 90 degree span keeps only the quarter toward the upper right.
             p.drawEllipse(QRectF(1.5, 11.5, 3, 3));
             p.setBrush(Qt::NoBrush);
             setPen(p, Blue, 1.6);
             for (const qreal r : {5.0, 8.5, 12.0})
                 p.drawArc(QRectF(3 - r, 13 - r, 2 * r, 2 * r), 0, 90 * 16);
         }},
        {41,
         [](QPainter& p) { // a server in the ping list
             setPen(p, Frame);
             p.setBrush(ScreenIdle);
             // Three stacked units, each with a green light near its right end.
             for (const qreal y : {2.5, 6.5, 10.5})
                 p.drawRect(QRectF(2.5, y, 11, 3.5));
             p.setPen(Qt::NoPen);
             p.setBrush(Green);
             for (const qreal y : {3.7, 7.7, 11.7})
                 p.drawEllipse(QRectF(10.5, y, 1.6, 1.6));
         }},
        {43,
         [](QPainter& p) { // fit the window to the remote desktop
             window(p);
             arrow(p, Blue, QPointF(5, 11), QPointF(14.5, 14.5), 1.4);
         }},
        {47,
         [](QPainter& p) { // a fixed work size
             setPen(p, Frame);
             p.setBrush(Paper);
             p.drawRect(QRectF(2.5, 4.5, 11, 8));
             // Two arrows run from the middle out to either side of the frame.
             arrow(p, Blue, QPointF(8, 8.5), QPointF(3.5, 8.5), 1.2);
             arrow(p, Blue, QPointF(8, 8.5), QPointF(12.5, 8.5), 1.2);
         }},
        {56, [](QPainter& p) { fullScreenCorners(p); }},

        // files in and out
        {44,
         [](QPainter& p) { // import
             // A tray with a green arrow pointing down into it; 51 uses the same tray with a blue
             // arrow pointing up out of it.
             setPen(p, Frame);
             p.setBrush(ScreenIdle);
             p.drawRect(QRectF(1.5, 9.5, 13, 5));
             arrow(p, Green, QPointF(8, 1), QPointF(8, 11), 2.0);
         }},
        {51,
         [](QPainter& p) { // export
             setPen(p, Frame);
             p.setBrush(ScreenIdle);
             p.drawRect(QRectF(1.5, 9.5, 13, 5));
             arrow(p, Blue, QPointF(8, 12), QPointF(8, 1.5), 2.0);
         }},
        {38,
         [](QPainter& p) { // save: a diskette
             setPen(p, Frame);
             p.setBrush(Blue);
             p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
             p.setPen(Qt::NoPen);
             p.setBrush(Paper);
             p.drawRect(QRectF(4, 2, 8, 5));
             // The dark block at the bottom sits over the blue body and below the paper label at
             // the top.
             p.setBrush(Frame);
             p.drawRect(QRectF(4.5, 10, 7, 4.5));
         }},

        // closing, folding, moving
        {50,
         [](QPainter& p) { // close
             window(p);
             setPen(p, Red, 1.8);
             p.drawLine(QPointF(5, 8), QPointF(9, 12));
             p.drawLine(QPointF(9, 8), QPointF(5, 12));
         }},
        {52,
         [](QPainter& p) { // folded: open it
             setPen(p, Frame, 1.6);
             p.setBrush(Qt::NoBrush);
             // Two stacked chevrons; they point down here and up in 53.
             p.drawPolyline(QPolygonF({QPointF(4, 4), QPointF(8, 8), QPointF(12, 4)}));
             p.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(8, 12.5), QPointF(12, 8.5)}));
         }},
        {53,
         [](QPainter& p) { // open: fold it
             setPen(p, Frame, 1.6);
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(8, 4), QPointF(12, 8)}));
             p.drawPolyline(QPolygonF({QPointF(4, 12.5), QPointF(8, 8.5), QPointF(12, 12.5)}));
         }},
        {54, [](QPainter& p) { arrow(p, Blue, QPointF(8, 14), QPointF(8, 2.5), 2.2); }},
        {55, [](QPainter& p) { arrow(p, Blue, QPointF(8, 2), QPointF(8, 13.5), 2.2); }},

        // tool buttons of the panels
        {36,
         [](QPainter& p) { // extras: a spanner
             // Turned 45 degrees about the centre: a rounded handle, a head circle at its end, and
             // a Paper rectangle cut into the head. restore() drops the rotation.
             p.setPen(Qt::NoPen);
             p.setBrush(Grey);
             p.save();
             p.translate(8, 8);
             p.rotate(45);
             p.drawRoundedRect(QRectF(-1.3, -2, 2.6, 9), 1, 1);
             p.drawEllipse(QRectF(-3.5, -7.5, 7, 7));
             p.setBrush(Paper);
             p.drawRect(QRectF(-1.2, -8, 2.4, 4));
             p.restore();
         }},
        {48,
         [](QPainter& p) { // look for
             // A translucent white lens (alpha 160) with a thicker handle from its edge to the
             // lower-right corner.
             p.setBrush(QColor(255, 255, 255, 160));
             setPen(p, Frame, 1.6);
             p.drawEllipse(QRectF(2, 2, 8, 8));
             setPen(p, Frame, 2.4);
             p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
         }},
        {49,
         [](QPainter& p) { // clear the search text
             setPen(p, Grey, 1.6);
             p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
             p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
         }},
        {57,
         [](QPainter& p) { // choose a folder
             folder(p, false, false);
             p.setPen(Qt::NoPen);
             p.setBrush(Frame);
             for (const qreal x : {4.5, 7.5, 10.5})
                 p.drawEllipse(QRectF(x, 9.5, 1.6, 1.6));
         }},
        {58,
         [](QPainter& p) { // back to the default
             p.setBrush(Qt::NoBrush);
             setPen(p, Blue, 1.8);
             // The arc starts at the bottom (-90 degrees) and runs 240 degrees counter-clockwise
             // to 150 degrees, upper left. The filled triangle sits there as its head.
             p.drawArc(QRectF(3, 3.5, 10, 10), -90 * 16, 240 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(Blue);
             p.drawPolygon(QPolygonF({QPointF(1.5, 4), QPointF(6.5, 2), QPointF(6, 7.5)}));
         }},
        {60,
         [](QPainter& p) { // the home page: a globe
             // A narrow meridian ellipse, an equator and a vertical axis drawn in white over a
             // blue disc.
             circle(p, ScreenBlue);
             setPen(p, Qt::white, 0.9);
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(5, 1.5, 6, 13));
             p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
             p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
         }},
        {61,
         [](QPainter& p) { // check for updates: a download
             setPen(p, Frame, 1.6);
             p.drawLine(QPointF(2.5, 14), QPointF(13.5, 14));
             arrow(p, Green, QPointF(8, 1.5), QPointF(8, 11.5), 2.2);
         }},
        {62,
         [](QPainter& p) { // the disclaimer: a sheet with a seal
             page(p);
             setPen(p, Grey, 0.9);
             for (const qreal y : {4.5, 6.5, 8.5})
                 p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
             // The small red seal sits in the sheet's lower right, below the three lines.
             circle(p, Red, QRectF(7, 9.5, 5, 5));
         }},
    };
    return table;
}

// The state picture list: the marks a row of the ping window carries in front of its picture.
const QHash<int, Draw>& statePictures()
{
    // A separate index space from pictures(): key 7 here is a clock, while key 7 there is a
    // selected folder. The two are therefore cached apart in Caches::states.
    static const QHash<int, Draw> table{
        {7, [](QPainter& p) { clock(p); }}, // under way
        {8,
         [](QPainter& p) { // answered
             circle(p, Green);
             setPen(p, Qt::white, 1.8);
             p.drawPolyline(QPolygonF({QPointF(4.5, 8.3), QPointF(7, 10.8), QPointF(11.5, 5.5)}));
         }},
        {9,
         [](QPainter& p) { // not answered
             circle(p, Red);
             setPen(p, Qt::white, 1.8);
             p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
             p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
         }},
    };
    return table;
}

QPixmap render(Draw draw, int size)
{
    // Starts transparent so any canvas left undrawn stays see-through. It then scales by size/16
    // so the 16-unit drawing fills the pixmap: at size 24 the factor is 1.5, and the centre (8,8)
    // lands on pixel (12,12).
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    return pixmap;
}

// Each picture is rendered natively at the menu and toolbar sizes and their double for dense
// screens, so the 16- and 24-pixel lists are one set of icons.
QIcon makeIcon(Draw draw)
{
    QIcon icon;
    // 16 and 24 for the two lists, 32 and 48 as their doubles. QIcon picks among these for the
    // size a caller asks.
    for (const int size : {16, 24, 32, 48})
        icon.addPixmap(render(draw, size));
    return icon;
}

// The tray icon's cycle: the program's mark with a growing row of activity lights.
void trayPicture(QPainter& p, int frame)
{
    // Index 46 must stay in pictures(): value() would return a null pointer, and this call would
    // go through it. The frame argument counts how many dots are lit bright green, the rest
    // staying faint white. Example: frame 2 lights the dots at x 4.6 and 7.2 and leaves the one at
    // 9.8 faint; frame 0 lights none.
    pictures().value(46)(p);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(i < frame ? QColor(118, 255, 3) : QColor(255, 255, 255, 70));
        p.drawEllipse(QRectF(4.6 + i * 2.6, 6, 1.8, 1.8));
    }
}

// Icons are built once per index; the caches are emptied while the application object still
// exists, since pixmaps must not outlive it.
struct Caches
{
    // Each kind has its own hash because tray frames 0 to 2 and state keys 7 to 9 reuse numbers
    // that the main table also uses.
    QHash<int, QIcon> pictures;
    QHash<int, QIcon> tray;
    QHash<int, QIcon> states;
};

Caches& caches()
{
    // Created on first use and never deleted, so caches() still returns a live object when the
    // post routine runs. Registration happens once, inside the static's initialiser. The routine
    // runs as the QCoreApplication is destroyed and empties all three hashes.
    static Caches* instance = [] {
        auto* created = new Caches;
        qAddPostRoutine([] {
            caches().pictures.clear();
            caches().tray.clear();
            caches().states.clear();
        });
        return created;
    }();
    return *instance;
}

// Frames 0 to 3: frame 0 lights no dot and frame 3 lights all three of trayPicture's dots.
constexpr int TrayFrames = 4;

} // namespace

namespace ImageLists {

QIcon icon16(int index)
{
    QHash<int, QIcon>& cache = caches().pictures;
    // Every lookup ends in the cache, so each index is drawn at most once. An index without a
    // drawing stores a null icon and skips the table from then on.
    if (const auto found = cache.constFind(index); found != cache.constEnd())
        return *found;
    const Draw draw = pictures().value(index);
    const QIcon icon = draw ? makeIcon(draw) : QIcon(); // an index without artwork shows nothing
    cache.insert(index, icon);
    return icon;
}

QIcon stateIcon(int index)
{
    // Follows the same lookup, draw and store path as icon16, against the state table and its own
    // cache.
    QHash<int, QIcon>& cache = caches().states;
    if (const auto found = cache.constFind(index); found != cache.constEnd())
        return *found;
    const Draw draw = statePictures().value(index);
    const QIcon icon = draw ? makeIcon(draw) : QIcon();
    cache.insert(index, icon);
    return icon;
}

QIcon icon24(int index)
{
    // Both sizes come from one multi-size icon, so the 24-pixel list shares icon16's cache entry.
    // The caller asks the QIcon for the pixel size it needs, as DialogFrame does with pixmap(32,
    // 32).
    return icon16(index);
}

QIcon trayIcon(int index)
{
    // An out-of-range frame returns a null icon without touching the cache.
    if (index < 0 || index >= TrayFrames)
        return {};
    QHash<int, QIcon>& cache = caches().tray;
    if (const auto found = cache.constFind(index); found != cache.constEnd())
        return *found;
    QIcon icon;
    // Drawn here rather than through makeIcon because trayPicture takes the frame as a second
    // argument and does not fit Draw. The size set also differs, with 22 in place of 24.
    for (const int size : {16, 22, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        trayPicture(painter, index);
        // Finishes painting before addPixmap takes the pixmap; otherwise the painter would stay
        // active on it until the end of the loop body.
        painter.end();
        icon.addPixmap(pixmap);
    }
    cache.insert(index, icon);
    return icon;
}

int trayIconCount()
{
    // Valid trayIcon indexes run from 0 to this value minus one.
    return TrayFrames;
}

QImage programPicture(int size)
{
    // Frame 0 of the tray picture, with all three dots faint, drawn afresh into a QImage of any
    // size on each call. Nothing is cached.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    trayPicture(painter, 0);
    return image;
}

} // namespace ImageLists
