#pragma once

#include <QDialog>
#include <QSpinBox>
#include <QString>
#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// A whole-number input over the full signed 32-bit range, step 1. Text that
// does not read as a whole number counts as 0 and shows 0 again once the
// input is left.
class TCSpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    explicit TCSpinEdit(int tag, QWidget *parent = nullptr);
    int Tag;
    // The value its text stands for (0 for text that is no whole number).
    int textValue() const;
    // The text field, whose every change (typed or stepped) counts.
    QLineEdit *editor() const { return lineEdit(); }

protected:
    void fixup(QString &input) const override;
    // Plain decimal: no group separators, whatever the locale.
    QString textFromValue(int value) const override;
};

// The insertion dialog: one group per parameter of the current command, each
// a choice between a constant and free text. It assembles the command text;
// the caller inserts it.
class TCommandForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TCommandForm1(QWidget *parent = nullptr);

    static constexpr int GroupCount = 10;

    // Hides all groups.
    void hideGroups();
    // Shows groups 1 to paramCount captioned with the descriptions, and the
    // caption "コマンドエクスプローラー(mnemonic)".
    void prepare(const QString &mnemonic, const std::array<QString, GroupCount> &descriptions,
                 int paramCount, bool insertNewline);
    // Resets the inputs (FormShow) and shows the dialog modally through the
    // ui seam; returns QDialog::Accepted when "挿入" was pressed.
    int showPrepared();
    // The text "挿入" assembled; empty until it was pressed for this showing.
    QString commandText() const { return m_commandText; }

    // Item k-1 is the decimal text of spin edit k.
    std::array<QString, GroupCount> ParamValues;

    // Widgets of group k at index k-1. ConstantButtons are RadioButton1, 3,
    // …, 19; TextButtons RadioButton2, 4, …, 20.
    std::array<QGroupBox *, GroupCount> GroupBoxes{};
    std::array<QRadioButton *, GroupCount> ConstantButtons{};
    std::array<TCSpinEdit *, GroupCount> CSpinEdits{};
    std::array<QRadioButton *, GroupCount> TextButtons{};
    std::array<QLineEdit *, GroupCount> Edits{};
    QPushButton *BitBtn1 = nullptr;   // "挿入"
    QPushButton *BitBtn2 = nullptr;   // "ｷｬﾝｾﾙ"
    QPushButton *BitBtn3 = nullptr;   // "ﾍﾙﾌﾟ(&H)"

    void FormShow();
    void CSpinEditChange(TCSpinEdit *edit);
    void BitBtn1Click();

private:
    void buildGroup(int index);
    void buildButtons();
    void chainTabOrder();

    QString m_mnemonic;
    int m_paramCount = 0;
    bool m_insertNewline = false;
    QString m_commandText;
};
