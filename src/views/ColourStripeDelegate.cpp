#include "views/ColourStripeDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {
constexpr int Gap = 2; // between the stripe and the picture
}

ColourStripeDelegate::ColourStripeDelegate(ColourOf colourOf, QObject* parent)
    : QStyledItemDelegate(parent), m_colourOf(std::move(colourOf))
{}

void ColourStripeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // The row's background (a selection's highlight) spans the whole cell; its picture and text
    // move right by the stripe's room in every row, so rows with and without a colour line up.
    QStyleOptionViewItem whole(option);
    initStyleOption(&whole, index);
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &whole, painter, view);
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
