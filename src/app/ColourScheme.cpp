#include "app/ColourScheme.h"

#include <QApplication>
#include <QWidget>
#include <QStyle>
#include <QStyleFactory>

namespace {

// The few colours a scheme chooses; the palette's other roles are derived from them.
struct SchemeColours
{
    QColor window;     // panels, pages, dialogs
    QColor windowText; // labels and headings on them
    QColor button;
    QColor highlight;
    QColor highlightedText;
    QColor statusBar;
    QColor statusBarText;
};

SchemeColours coloursOf(ColourScheme scheme)
{
    switch (scheme) {
    case ColourScheme::Blue:
        return {QColor(0xD5, 0xE3, 0xF4),
                QColor(0x15, 0x42, 0x8B),
                QColor(0xC2, 0xD7, 0xF0),
                QColor(0x3D, 0x7B, 0xC7),
                Qt::white,
                QColor(0xA9, 0xC6, 0xEB),
                QColor(0x15, 0x42, 0x8B)};
    case ColourScheme::Silver:
        return {QColor(0xE8, 0xEA, 0xEE),
                QColor(0x2B, 0x2E, 0x33),
                QColor(0xDC, 0xDF, 0xE5),
                QColor(0x6E, 0x86, 0xA3),
                Qt::white,
                QColor(0xC6, 0xCB, 0xD4),
                QColor(0x2B, 0x2E, 0x33)};
    case ColourScheme::Black:
        break;
    }
    return {QColor(0x4B, 0x4B, 0x4B),
            QColor(0xF2, 0xF2, 0xF2),
            QColor(0x5C, 0x5C, 0x5C),
            QColor(0xF0, 0xA8, 0x3C),
            Qt::black,
            QColor(0x26, 0x26, 0x26),
            QColor(0xE6, 0xE6, 0xE6)};
}

// Text on a background: dark on a light one, light on a dark one.
QColor readableOn(const QColor& background)
{
    return background.lightness() > 128 ? QColor(0x1A, 0x1A, 0x1A) : QColor(0xF2, 0xF2, 0xF2);
}

} // namespace

QPalette ColourSchemes::palette(ColourScheme scheme)
{
    const SchemeColours colours = coloursOf(scheme);
    // Edit fields and lists stay light in every scheme: their text must stay readable where a
    // field is tinted (the settings frame marks fields yellow).
    QPalette palette(colours.windowText, colours.button, colours.button.lighter(130),
                     colours.button.darker(160), colours.button.darker(130), Qt::black, Qt::white, Qt::white,
                     colours.window);
    palette.setColor(QPalette::ButtonText, readableOn(colours.button));
    // Every other row of a list: a hint of the panels' colour on the light ground, never dark.
    const QColor window = colours.window.lightness() > 128 ? colours.window : QColor(0xC8, 0xC8, 0xC8);
    palette.setColor(
        QPalette::AlternateBase,
        QColor((window.red() + 3 * 255) / 4, (window.green() + 3 * 255) / 4, (window.blue() + 3 * 255) / 4));
    palette.setColor(QPalette::Highlight, colours.highlight);
    palette.setColor(QPalette::HighlightedText, colours.highlightedText);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Link, colours.highlight.darker(120));
    const QColor faint =
        colours.window.lightness() > 128 ? QColor(0x90, 0x90, 0x90) : QColor(0xA8, 0xA8, 0xA8);
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faint);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    return palette;
}

QPalette ColourSchemes::statusBarPalette(ColourScheme scheme)
{
    const SchemeColours colours = coloursOf(scheme);
    QPalette palette = ColourSchemes::palette(scheme);
    palette.setColor(QPalette::Window, colours.statusBar);
    palette.setColor(QPalette::WindowText, colours.statusBarText);
    return palette;
}

QPalette ColourSchemes::lightGroundPalette(ColourScheme scheme)
{
    QPalette palette = ColourSchemes::palette(scheme);
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, palette.color(group, QPalette::Text));
    return palette;
}

void ColourSchemes::apply(ColourScheme scheme)
{
    // A palette is drawn as chosen only by a style that takes all its colours from it.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    QApplication::setPalette(palette(scheme));
    const QPalette lightGround = lightGroundPalette(scheme);
    for (const char* className : {"QAbstractItemView", "QMenu"})
        QApplication::setPalette(lightGround, className);
    // Windows take the application palette when they are made and do not all follow a later
    // change: each one without a palette of its own is told to take the new one.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->palette().resolveMask() == 0 || !window->testAttribute(Qt::WA_SetPalette))
            window->setPalette(QPalette());
}
