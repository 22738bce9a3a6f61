/*
 * Builds a find dialog and a replace dialog from one layout routine. `ReplaceDialog` passes true
 * to the protected constructor, so `build` adds the replacement row and its two buttons before the
 * subclass connects them to its own signals. Both dialogs are modeless, and Cancel only hides
 * them. The same instance therefore keeps its text and options for the next `showPreset`. When
 * `findNext` or a replace signal fires, the owner reads the current state through the getters.
 */
#include "SearchDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget *parent)
    : FindDialog(parent, false)
{
}

// The window gets only a close button and a fixed-size hint. Resizing is blocked by the layout's
// size constraint.
FindDialog::FindDialog(QWidget *parent, bool withReplaceRow)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setModal(false);
    build(withReplaceRow);
}

void FindDialog::build(bool withReplaceRow)
{
    setWindowTitle(withReplaceRow ? QStringLiteral("置換") : QStringLiteral("検索"));

    FindEdit = new QLineEdit(this);
    auto *findLabel = new QLabel(QStringLiteral("検索する文字列(&N):"), this);
    findLabel->setBuddy(FindEdit);

    FindNextButton = new QPushButton(QStringLiteral("次を検索(&F)"), this);
    // As the default button, Find Next is pressed by Enter while the find text has focus.
    FindNextButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("キャンセル"), this);

    WholeWordBox = new QCheckBox(QStringLiteral("単語単位で探す(&W)"), this);
    MatchCaseBox = new QCheckBox(QStringLiteral("大文字と小文字を区別する(&C)"), this);

    DirectionBox = new QGroupBox(QStringLiteral("方向"), this);
    UpButton = new QRadioButton(QStringLiteral("上へ(&U)"), DirectionBox);
    DownButton = new QRadioButton(QStringLiteral("下へ(&D)"), DirectionBox);
    // Downward is the starting direction, and `showPreset` sets it again on every showing.
    DownButton->setChecked(true);
    auto *directions = new QHBoxLayout(DirectionBox);
    directions->addWidget(UpButton);
    directions->addWidget(DownButton);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(FindNextButton);

    auto *texts = new QGridLayout;
    texts->addWidget(findLabel, 0, 0);
    texts->addWidget(FindEdit, 0, 1);
    // Without the replace row, the three `m_replace` pointers stay null. The enabling lambda
    // relies on that check.
    if (withReplaceRow) {
        m_replaceEdit = new QLineEdit(this);
        auto *replaceLabel = new QLabel(QStringLiteral("置換後の文字列(&P):"), this);
        replaceLabel->setBuddy(m_replaceEdit);
        texts->addWidget(replaceLabel, 1, 0);
        texts->addWidget(m_replaceEdit, 1, 1);
        m_replaceButton = new QPushButton(QStringLiteral("置換して次に(&R)"), this);
        m_replaceAllButton = new QPushButton(QStringLiteral("すべて置換(&A)"), this);
        buttons->addWidget(m_replaceButton);
        buttons->addWidget(m_replaceAllButton);
    }
    // Cancel stays below any replace buttons, and the stretch keeps the column pressed to the top.
    buttons->addWidget(CancelButton);
    buttons->addStretch();

    auto *options = new QVBoxLayout;
    options->addStretch();
    options->addWidget(WholeWordBox);
    options->addWidget(MatchCaseBox);
    auto *lower = new QHBoxLayout;
    lower->addLayout(options);
    lower->addStretch();
    lower->addWidget(DirectionBox);

    auto *left = new QVBoxLayout;
    left->addLayout(texts);
    left->addLayout(lower);
    auto *whole = new QHBoxLayout(this);
    whole->addLayout(left, 1);
    whole->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized. The minimum width below
    // sets how wide the text column is.
    whole->setSizeConstraint(QLayout::SetFixedSize);
    FindEdit->setMinimumWidth(200);

    // As in the platform's dialog, nothing can be looked for until there is
    // something to look for.
    auto enableButtons = [this] {
        // Only an empty text disables the buttons. A text of spaces still counts as something to
        // look for.
        const bool any = !FindEdit->text().isEmpty();
        FindNextButton->setEnabled(any);
        if (m_replaceButton) {
            m_replaceButton->setEnabled(any);
            m_replaceAllButton->setEnabled(any);
        }
    };
    // The lambda runs once now, because a new dialog starts with an empty text and its buttons
    // must start disabled.
    enableButtons();
    connect(FindEdit, &QLineEdit::textChanged, this, enableButtons);
    connect(FindNextButton, &QPushButton::clicked, this, &FindDialog::findNext);
    // Hiding rather than closing keeps the text, the options and the replacement for the next
    // showing.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::hide);
}

QString FindDialog::findText() const
{
    return FindEdit->text();
}

void FindDialog::setFindText(const QString &text)
{
    FindEdit->setText(text);
}

bool FindDialog::matchCase() const
{
    return MatchCaseBox->isChecked();
}

bool FindDialog::wholeWord() const
{
    return WholeWordBox->isChecked();
}

bool FindDialog::searchDown() const
{
    return DownButton->isChecked();
}

void FindDialog::showPreset()
{
    // Only the direction is reset. Match case, whole word and the text itself carry over from the
    // last use.
    DownButton->setChecked(true);
    // Selecting the old text lets the user type over it straight away.
    FindEdit->selectAll();
    show();
    raise();
    activateWindow();
    FindEdit->setFocus();
}

ReplaceDialog::ReplaceDialog(QWidget *parent)
    : FindDialog(parent, true)
{
    // These pointers are never null here, because the base constructor ran `build(true)`.
    connect(m_replaceButton, &QPushButton::clicked, this, &ReplaceDialog::replaceOne);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &ReplaceDialog::replaceAll);
}

QString ReplaceDialog::replaceText() const
{
    return m_replaceEdit->text();
}

void ReplaceDialog::setReplaceText(const QString &text)
{
    m_replaceEdit->setText(text);
}
