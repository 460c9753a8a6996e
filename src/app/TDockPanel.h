#pragma once

#include <QColor>
#include <QWidget>

// One page of a tab container: a caption and a picture index that the container shows on its tab,
// and for a session's page the colour tag of its server (invalid for none).
class TDockPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TDockPanel(const QString& caption = {}, int imageIndex = -1, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);
    QColor tagColour() const { return m_tagColour; }
    void setTagColour(const QColor& colour);

signals:
    // The caption, the picture or the colour changed.
    void captionChanged();

private:
    QString m_caption;
    int m_imageIndex;
    QColor m_tagColour;
};
