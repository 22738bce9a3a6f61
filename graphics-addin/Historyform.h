#pragma once

#include "HistoryWindow.h"

// PIXA's history window: "History.txt" of the program's folder.
class THistoryForm1 : public HistoryWindow
{
    Q_OBJECT
public:
    explicit THistoryForm1(QWidget *parent = nullptr) : HistoryWindow(QSize(400, 271), parent)
    {
        setObjectName(QStringLiteral("HistoryForm1"));
    }
};
