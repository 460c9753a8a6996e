#include "views/ColourStripeDelegate.h"

#include <QPainter>

namespace {
constexpr int Gap = 2; // between the stripe and the picture
}

ColourStripeDelegate::ColourStripeDelegate(ColourOf colourOf, QObject* parent)
    : QStyledItemDelegate(parent), m_colourOf(std::move(colourOf))
{}

void ColourStripeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // Every row gives up the stripe's room, so the pictures of rows with and without a colour
    // stand in one line.
    QStyleOptionViewItem rest(option);
    rest.rect.setLeft(option.rect.left() + StripeWidth + Gap);
    QStyledItemDelegate::paint(painter, rest, index);
    if (const QColor colour = m_colourOf ? m_colourOf(index) : QColor(); colour.isValid())
        painter->fillRect(
            QRect(option.rect.left(), option.rect.top() + 1, StripeWidth, option.rect.height() - 2), colour);
}

QSize ColourStripeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(StripeWidth + Gap, 0);
}
