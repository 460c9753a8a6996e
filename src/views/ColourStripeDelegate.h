#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

// Draws a row's colour tag as a stripe at the left edge of its cell, in a few pixels the cell
// gives up for it; a row without a colour looks as before. The colour is asked at paint time, so
// a list of any length costs only its visible rows.
class ColourStripeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int StripeWidth = 4;

    using ColourOf = std::function<QColor(const QModelIndex& index)>;
    ColourStripeDelegate(ColourOf colourOf, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ColourOf m_colourOf;
};
