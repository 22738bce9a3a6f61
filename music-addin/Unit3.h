#pragma once

#include "HistoryWindow.h"

// The history window of the music add-in.
class TForm3 : public HistoryWindow
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
};
