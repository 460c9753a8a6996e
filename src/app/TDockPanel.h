#pragma once

#include <QWidget>

// One page of a tab container: a caption and a picture index that the container shows on its tab.
class TDockPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TDockPanel(const QString& caption = {}, int imageIndex = -1, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

signals:
    void captionChanged();

private:
    QString m_caption;
    int m_imageIndex;
};
