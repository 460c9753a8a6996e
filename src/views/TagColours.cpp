/*
 * Hands out tag colours through a ColourTag::Resolver created on first use with the root folder
 * the callback gives at that moment. reload drops the resolver, so the next call asks for the root
 * again, and then emits changed.
 */
#include "views/TagColours.h"

#include "model/TQVRDElement.h"

namespace {

QColor colourOf(const QString& tag)
{
    // An empty tag gives an invalid QColor, which is read as no colour.
    return tag.isEmpty() ? QColor() : QColor::fromRgb(ColourTag::Rgb(tag));
}

} // namespace

TagColours::TagColours(std::function<QString()> rootFolder, QObject* parent)
    : QObject(parent), m_rootFolder(std::move(rootFolder))
{}

ColourTag::Resolver& TagColours::resolver()
{
    if (!m_resolver) {
        // Without a callback the root is empty.
        m_root = m_rootFolder ? m_rootFolder() : QString();
        m_resolver.emplace(m_root);
    }
    return *m_resolver;
}

QString TagColours::rootFolder()
{
    resolver();
    return m_root;
}

QColor TagColours::ofServer(const TQVRDElement* element)
{
    if (!element)
        return {};
    return colourOf(resolver().Effective(element->FileName, element->Summary().ColourTag));
}

QColor TagColours::ofFolder(const QString& folder)
{
    return colourOf(resolver().OfFolderCached(folder));
}

void TagColours::reload()
{
    m_resolver.reset();
    emit changed();
}
