/*
 * Lists "None" with empty data, then each ColourTag::Names entry with a swatch of its
 * ColourTag::Rgb colour, a capitalised caption and the name itself as data.
 */
#include "editing/ColourTagBox.h"

#include "core/ColourTag.h"

#include <QPixmap>

ColourTagBox::ColourTagBox(QWidget* parent) : QComboBox(parent)
{
    addItem(QStringLiteral("None"), QString());
    for (const QString& name : ColourTag::Names()) {
        QPixmap swatch(12, 12);
        swatch.fill(QColor::fromRgb(ColourTag::Rgb(name)));
        addItem(QIcon(swatch), name.at(0).toUpper() + name.mid(1), name);
    }
    setCurrentIndex(0);
}

QString ColourTagBox::tag() const
{
    return currentData().toString();
}

void ColourTagBox::setTag(const QString& name)
{
    // An unknown name makes findData give -1, which is raised to 0, "None".
    setCurrentIndex(std::max(0, findData(ColourTag::Normalised(name))));
}
