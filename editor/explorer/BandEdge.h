#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

// The right edge of a band at a window's left: dragging it sets the band's
// width within minimum and maximum; dropped is told the width chosen once the
// mouse is let go. It lies in the band's right margin, which it sets aside.
class BandEdge : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Thickness = 4;

    BandEdge(QWidget &band, int minimum, int maximum, std::function<void(int)> dropped);

    // The band's width for a wanted one, kept within the bounds.
    int bounded(int width) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followBand();

    QWidget &m_band;
    int m_minimum;
    int m_maximum;
    std::function<void(int)> m_dropped;
    // Where the drag began: the pointer's x on the screen and the band's width.
    std::optional<std::pair<double, int>> m_dragFrom;
};
