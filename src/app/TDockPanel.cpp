/*
 * Keeps a tab page's caption, picture index and colour tag; each setter returns early on an equal
 * value, so the one shared captionChanged fires only on a real change.
 */
#include "app/TDockPanel.h"

TDockPanel::TDockPanel(const QString& caption, int imageIndex, QWidget* parent)
    : QWidget(parent), m_caption(caption), m_imageIndex(imageIndex)
{}

void TDockPanel::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged();
}

void TDockPanel::setImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    emit captionChanged();
}

void TDockPanel::setTagColour(const QColor& colour)
{
    if (colour == m_tagColour)
        return;
    m_tagColour = colour;
    emit captionChanged();
}
