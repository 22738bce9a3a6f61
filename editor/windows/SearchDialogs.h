#pragma once

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The modeless find dialog, laid out like the platform's standard one: the
// text with Find Next and Cancel beside it, below them whole word (hidden by
// the editor), match case and the direction. Find Next emits findNext(); the
// dialog stays open.
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FindDialog(QWidget *parent = nullptr);

    QString findText() const;
    void setFindText(const QString &text);
    bool matchCase() const;
    bool wholeWord() const;
    bool searchDown() const;
    // Shows the dialog, brought to the front, with the downward direction
    // preset and the find text selected.
    void showPreset();

    QLineEdit *FindEdit = nullptr;
    QCheckBox *WholeWordBox = nullptr;
    QCheckBox *MatchCaseBox = nullptr;
    QGroupBox *DirectionBox = nullptr;
    QRadioButton *UpButton = nullptr;
    QRadioButton *DownButton = nullptr;
    QPushButton *FindNextButton = nullptr;
    QPushButton *CancelButton = nullptr;

signals:
    void findNext();

protected:
    // For the replace dialog: the same rows with the replacement row and its
    // two buttons added.
    FindDialog(QWidget *parent, bool withReplaceRow);

    QLineEdit *m_replaceEdit = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;

private:
    void build(bool withReplaceRow);
};

// The modeless replace dialog: the find dialog plus the replacement text and
// the Replace and Replace All buttons.
class ReplaceDialog : public FindDialog
{
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget *parent = nullptr);

    QString replaceText() const;
    void setReplaceText(const QString &text);
    QLineEdit *ReplaceEdit() const { return m_replaceEdit; }
    QPushButton *ReplaceButton() const { return m_replaceButton; }
    QPushButton *ReplaceAllButton() const { return m_replaceAllButton; }

signals:
    void replaceOne();
    void replaceAll();
};
