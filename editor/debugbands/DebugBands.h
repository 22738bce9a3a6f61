#pragma once

#include "DebugSession.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The bands that show the game where it stopped: its variables, its call
// stack and the author's watch expressions. They show what they are given
// and say what the author did; the debug session is the main window's.

// 変数: every variable of each of the engine's scopes with its value; a
// value that changed since the stop before stands out. A value is changed
// in place (double click or F2).
class VariablesPane : public QWidget
{
    Q_OBJECT
public:
    explicit VariablesPane(QWidget *parent = nullptr);
    void show(const QList<debugging::Scope> &scopes);
    // The game runs: the values are no longer those of the game.
    void setRunning();
    void clear();
    // Puts a value back after the engine took or refused a change.
    void setValue(int scopeReference, const QString &name, const QString &value);
    QTreeWidget *tree() const { return m_tree; }
    // Whether the variable of this name stands out as changed.
    bool isChanged(const QString &name) const;

signals:
    void valueEdited(int scopeReference, const QString &name, const QString &value);

private:
    QTreeWidget *m_tree;
    QHash<QString, QString> m_previous;   // scope and name -> value at the stop before
    QHash<QString, QString> m_current;
    bool m_filling = false;
};

// 呼び出し履歴: the frames of the call stack, innermost first; a click on
// one asks for its place.
class CallStackPane : public QWidget
{
    Q_OBJECT
public:
    explicit CallStackPane(QWidget *parent = nullptr);
    void show(const QList<debugging::Frame> &frames);
    void clear();
    QListWidget *list() const { return m_list; }

signals:
    void frameChosen(const debugging::Frame &frame);

private:
    QListWidget *m_list;
    QList<debugging::Frame> m_frames;
};

// ウォッチ: expressions the author adds (typed in the line above the list,
// Enter adds; Delete removes the selected one), evaluated at each stop.
class WatchPane : public QWidget
{
    Q_OBJECT
public:
    explicit WatchPane(QWidget *parent = nullptr);
    QStringList expressions() const;
    void addExpression(const QString &expression);
    // Shows the value on every row of the expression (a row deleted while
    // its value was asked for takes none).
    void setValue(const QString &expression, const QString &value);
    void setRunning();
    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *entry() const { return m_entry; }

signals:
    // An expression was added and wants its value.
    void expressionAdded(const QString &expression);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_entry;
    QTreeWidget *m_tree;
};
