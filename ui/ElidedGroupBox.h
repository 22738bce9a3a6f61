#pragma once

#include <QGroupBox>

// A group box whose title, when longer than the box is wide, ends in "…"
// instead of running off at its edge. title() stays the whole text.
class ElidedGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

    // The title as it is drawn.
    QString shownTitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
